/*
 * Finds a conversion factor by trying the stored pair, then its reverse, then settling for 1.0. A
 * failed query, an absent row and an unusable rate all come back from stored_rate as empty, so
 * each simply leads to the next attempt.
 */
#include "commands/core/currency_conversion.h"

#include <optional>

#include "lib/text_case.h"
#include "db/row_reader.h"

namespace tavrine {

namespace {

// The stored rate of one ordered pair when it is usable (found, a number, above zero).
std::optional<double> stored_rate(Db& db, const std::string& from, const std::string& to) {
    auto stmt = db.prepare("SELECT rate FROM exchange_rates WHERE from_currency = ?1 AND to_currency = ?2");
    if (!stmt) return std::nullopt;
    stmt->bind_all(from, to);
    auto row = stmt->step();
    if (!row || !*row) return std::nullopt;
    auto rate = column_number(*stmt, 0);
    // Written as a negated comparison so that NaN is refused too; refusing zero also protects the
    // division for the reverse pair.
    if (!rate || !(*rate > 0)) return std::nullopt;
    return *rate;
}

}  // namespace

double get_exchange_rate(Db& db, std::string_view from, std::string_view to) {
    if (equal_ignoring_ascii_case(from, to)) return 1.0;
    const std::string from_code = to_upper(from);
    const std::string to_code = to_upper(to);
    if (auto direct = stored_rate(db, from_code, to_code)) return *direct;
    // A stored reverse rate of 0.8 gives 1.25.
    if (auto reverse = stored_rate(db, to_code, from_code)) return 1.0 / *reverse;
    return 1.0;
}

}  // namespace tavrine
