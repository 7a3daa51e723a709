#pragma once
// The range and account conditions both reports append to their query: fixed text with one bound
// parameter each, so the filter's values never become part of the statement.
#include <string>

#include "models/report.h"
#include "db/database.h"

namespace tavrine {

class ReportConditions {
public:
    explicit ReportConditions(const ReportDateFilter& filter);

    // " AND t.txn_date >= ?", " AND t.txn_date < ?" (the whole end day, clock::end_of_day_bound) and
    // " AND t.account_id = ?", each only when its value is given (dates: not blank after trimming).
    const std::string& sql() const { return sql_; }
    // Binds the values in the order of sql(), from the first parameter on.
    void bind(Stmt& stmt) const;

private:
    std::string sql_;
    std::optional<std::string> start_;
    std::optional<std::string> end_;
    std::optional<std::int64_t> account_;
};

}  // namespace tavrine
