#include "commands/reports/report_filter.h"

#include "lib/clock.h"
#include "lib/text_case.h"

namespace tavrine {

namespace {

std::optional<std::string> non_blank(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string trimmed(trim_white_space(*text));
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

}  // namespace

ReportConditions::ReportConditions(const ReportDateFilter& filter)
    : start_(non_blank(filter.start_date)), end_(non_blank(filter.end_date)), account_(filter.account_id) {
    // Dates compare as text: a bare date and a date with a time on the end day both count.
    if (start_) sql_ += " AND t.txn_date >= ?";
    if (end_) {
        sql_ += " AND t.txn_date < ?";
        *end_ = clock::end_of_day_bound(*end_);
    }
    if (account_) sql_ += " AND t.account_id = ?";
}

void ReportConditions::bind(Stmt& stmt) const {
    int index = 0;
    if (start_) stmt.bind(++index, *start_);
    if (end_) stmt.bind(++index, *end_);
    if (account_) stmt.bind(++index, *account_);
}

}  // namespace tavrine
