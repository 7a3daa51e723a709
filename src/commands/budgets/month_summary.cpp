// The month summary: confirmed income and expenses of one month, their difference, and what is still
// unconfirmed. Computed at every call; a query that fails counts as 0, so the answer never fails.
#include <optional>
#include <string>

#include "commands/budgets/register.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "lib/money.h"
#include "models/record.h"

namespace tavrine {

struct MonthSummary {
    std::string month;
    double total_income = 0;
    double total_expense = 0;
    double net_cashflow = 0;
    std::int64_t pending_count = 0;
    double pending_expense_total = 0;
};

template <>
struct RecordFields<MonthSummary> {
    using M = MonthSummary;
    static constexpr auto fields = std::make_tuple(
        field("month", &M::month), field("total_income", &M::total_income), field("total_expense", &M::total_expense),
        field("net_cashflow", &M::net_cashflow), field("pending_count", &M::pending_count),
        field("pending_expense_total", &M::pending_expense_total));
};

namespace {

// The month matches every txn_date that begins with its text (LIKE 'month%'). For a month of the form
// YYYY-MM that prefix holds no letter and no wildcard, so the same rows are exactly the texts in
// [month, month with its last byte raised by one), which the date indexes answer without a scan.
struct MonthMatch {
    std::string condition;  // over txn_date, with ?1 (and ?2)
    std::string low;
    std::optional<std::string> high;
};

bool is_year_month(const std::string& m) {
    if (m.size() != 7 || m[4] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6})
        if (m[i] < '0' || m[i] > '9') return false;
    return true;
}

MonthMatch month_match(const std::string& month) {
    if (is_year_month(month)) {
        std::string high = month;
        ++high.back();
        return {"txn_date >= ?1 AND txn_date < ?2", month, std::move(high)};
    }
    return {"txn_date LIKE ?1", month + "%", std::nullopt};
}

// The four figures in one pass over the month's rows; each is what its own query over the same rows gives.
constexpr const char* kSummarySelect =
    "SELECT ROUND(COALESCE(SUM(CASE WHEN type = 'income' AND is_confirmed = 1 THEN base_amount END), 0), 2),"
    " ROUND(COALESCE(SUM(CASE WHEN type = 'expense' AND is_confirmed = 1 THEN base_amount END), 0), 2),"
    " COUNT(CASE WHEN is_confirmed = 0 THEN 1 END),"
    " ROUND(COALESCE(SUM(CASE WHEN type = 'expense' AND is_confirmed = 0 THEN base_amount END), 0), 2)"
    " FROM transactions WHERE ";

// A figure that cannot be computed counts as 0; the summary itself never fails.
void read_figures(Db& db, const MonthMatch& match, MonthSummary& s) {
    auto stmt = db.prepare(std::string(kSummarySelect) + match.condition);
    if (!stmt) return;
    stmt->bind(1, match.low);
    if (match.high) stmt->bind(2, *match.high);
    auto row = stmt->step();
    if (!row || !*row) return;
    const auto number = [&](int col) {
        auto v = column_number(*stmt, col);
        return v ? held_finite(*v) : 0.0;
    };
    s.total_income = number(0);
    s.total_expense = number(1);
    auto pending = column_int64(*stmt, 2);
    s.pending_count = pending ? *pending : 0;
    s.pending_expense_total = number(3);
}

Result<MonthSummary> get_month_summary(Db& db, const std::optional<std::string>& month) {
    MonthSummary s;
    s.month = month ? *month : clock::today().substr(0, 7);
    read_figures(db, month_match(s.month), s);
    s.net_cashflow = round2_figure(s.total_income - s.total_expense);
    return s;
}

}  // namespace

void register_month_summary(CommandTable& table) {
    table.sync("get_month_summary", needs_db, Arg<std::optional<std::string>>{"month"}, get_month_summary);
}

}  // namespace tavrine
