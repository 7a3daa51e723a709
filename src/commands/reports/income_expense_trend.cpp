// Confirmed income against expense per month (or per day) in the base currency, oldest period first;
// periods without any counted transaction have no item. The rows are read in one pass and summed per
// period here: SQLite would group them by sorting every row first, which on a large book costs several
// times the reading itself.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/reports/register.h"
#include "commands/reports/report_filter.h"
#include "db/row_reader.h"
#include "lib/money.h"

namespace tavrine {

namespace {

// Exactly "day" (case and blanks matter) groups by day; anything else by month.
const char* period_expression(const ReportDateFilter& filter) {
    return filter.group_by && *filter.group_by == "day" ? "substr(t.txn_date, 1, 10)" : "substr(t.txn_date, 1, 7)";
}

// `+t.type` keeps the type from choosing an index: nearly every row is an income or an expense, so reading
// the table in order beats looking each one up; a date range or an account still picks its own index.
std::string trend_sql(const ReportDateFilter& filter, const std::string& conditions) {
    return std::string("SELECT ") + period_expression(filter) +
           " AS period, t.type = 'income', t.base_amount FROM transactions t"
           " WHERE t.is_confirmed = 1 AND +t.type IN ('income', 'expense')" +
           conditions;
}

struct PeriodSums {
    double income = 0;
    double expense = 0;
};

Result<std::vector<IncomeExpenseTrendItem>> get_income_expense_trend(Db& db, const ReportDateFilter& filter) {
    const ReportConditions conditions(filter);
    TAV_ASSIGN(Stmt stmt, db.prepare(trend_sql(filter, conditions.sql())));
    conditions.bind(stmt);
    std::map<std::string, PeriodSums, std::less<>> periods;  // ordered as text, as SQL orders them
    // The rows come in date order within each type: keep the last period at hand.
    PeriodSums* last = nullptr;
    std::string last_period;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        // A date that is not text gives no period that could be read back: it is left out.
        if (sqlite3_column_type(stmt.raw(), 0) != SQLITE_TEXT) continue;
        const std::string_view period = stmt.text_view(0);
        if (last == nullptr || period != last_period) {
            last_period.assign(period);
            last = &periods.try_emplace(last_period).first->second;
        }
        if (stmt.is_null(2)) continue;  // as SQL's SUM: a null amount adds nothing
        (stmt.int64(1) != 0 ? last->income : last->expense) += stmt.real(2);
    }
    std::vector<IncomeExpenseTrendItem> items;
    items.reserve(periods.size());
    for (const auto& [period, sums] : periods) {
        IncomeExpenseTrendItem item;
        item.period = period;
        item.income = round2_figure(sums.income);
        item.expense = round2_figure(sums.expense);
        item.net = round2_figure(item.income - item.expense);
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

void register_income_expense_trend(CommandTable& table) {
    table.sync("get_income_expense_trend", needs_db, Arg<ReportDateFilter>{"filter"}, get_income_expense_trend);
}

}  // namespace tavrine
