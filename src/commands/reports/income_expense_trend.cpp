// Confirmed income against expense per month (or per day) in the base currency, oldest period first;
// periods without any counted transaction have no item.
#include <string>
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

std::string trend_sql(const ReportDateFilter& filter, const std::string& conditions) {
    const std::string period = period_expression(filter);
    return "SELECT " + period +
           " AS period, COALESCE(SUM(CASE WHEN t.type = 'income' THEN t.base_amount ELSE 0 END), 0),"
           " COALESCE(SUM(CASE WHEN t.type = 'expense' THEN t.base_amount ELSE 0 END), 0)"
           " FROM transactions t WHERE t.is_confirmed = 1 AND t.type IN ('income', 'expense')" +
           conditions + " GROUP BY " + period + " ORDER BY period ASC";
}

Result<std::vector<IncomeExpenseTrendItem>> get_income_expense_trend(Db& db, const ReportDateFilter& filter) {
    const ReportConditions conditions(filter);
    TAV_ASSIGN(Stmt stmt, db.prepare(trend_sql(filter, conditions.sql())));
    conditions.bind(stmt);
    std::vector<IncomeExpenseTrendItem> items;
    while (true) {
        auto row = stmt.step();
        if (!row || !*row) break;
        IncomeExpenseTrendItem item;
        RowReader r(stmt);
        r.text(0, item.period).number(1, item.income).number(2, item.expense);
        if (!r.status()) continue;
        item.income = round2_figure(item.income);
        item.expense = round2_figure(item.expense);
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
