/*
 * Decides whether the date text of an imported row can be stored. csv_date_problem trims the text,
 * has the first ten characters parsed as a calendar day and passes whatever follows the separator
 * to is_time_of_day, which reads fixed positions. The result is a message for the row, or nothing
 * when the date is acceptable.
 */
#include "commands/accounts/csv_row_checks.h"

#include "lib/text_case.h"
#include "lib/clock.h"

namespace tavrine {
namespace {

// The length test comes first so that both digits exist. The limit is inclusive: with 23, "23"
// passes and "24" fails.
bool two_digits_at_most(std::string_view s, std::size_t at, int max) {
    if (at + 2 > s.size() || s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return false;
    return (s[at] - '0') * 10 + (s[at + 1] - '0') <= max;
}

// "HH:MM", "HH:MM:SS" or "HH:MM:SS.fff", the forms the database's date functions read.
bool is_time_of_day(std::string_view s) {
    if (s.size() < 5 || !two_digits_at_most(s, 0, 23) || s[2] != ':' || !two_digits_at_most(s, 3, 59)) return false;
    if (s.size() == 5) return true;
    if (s.size() < 8 || s[5] != ':' || !two_digits_at_most(s, 6, 59)) return false;
    if (s.size() == 8) return true;
    // A point needs at least one digit after it: "10:30:00." has 9 characters and is refused.
    if (s[8] != '.' || s.size() == 9) return false;
    for (char c : s.substr(9))
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::optional<std::string> csv_date_problem(std::string_view date) {
    const std::string_view text = trim_white_space(date);
    if (text.empty()) return std::nullopt;
    const bool day_ok = text.size() >= 10 && clock::parse_date(text.substr(0, 10)).has_value();
    // Ten characters are a bare day; eleven would be a day and a separator without a time, which
    // is refused.
    const bool rest_ok = text.size() == 10 || (text.size() > 11 && (text[10] == ' ' || text[10] == 'T') &&
                                              is_time_of_day(text.substr(11)));
    if (day_ok && rest_ok) return std::nullopt;
    return "Invalid date '" + std::string(date) + "' (must be YYYY-MM-DD)";
}

}  // namespace tavrine
