// Confirmed spending per category in the base currency, with each category's share of the whole.
// Grouping, summing and counting happen in one aggregate query; only rounding and shares are done here.
#include <string>
#include <vector>

#include "commands/investments/percentage.h"
#include "commands/reports/register.h"
#include "commands/reports/report_filter.h"
#include "db/row_reader.h"
#include "lib/money.h"

namespace tavrine {

namespace {

// Expenses without a category, or whose category row is gone, fall into one "Uncategorized" group.
constexpr const char* kBase =
    "SELECT t.category_id, COALESCE(c.name, 'Uncategorized'), c.icon, c.color, SUM(t.base_amount) AS total_spent,"
    " COUNT(t.id) FROM transactions t LEFT JOIN categories c ON c.id = t.category_id"
    " WHERE t.type = 'expense' AND t.is_confirmed = 1";
constexpr const char* kGroup = " GROUP BY t.category_id, c.name, c.icon, c.color ORDER BY total_spent DESC";

Status read_item(const Stmt& stmt, CategorySpendingReportItem& item) {
    double sum = 0;
    RowReader r(stmt);
    r.opt_int64(0, item.category_id).text(1, item.category_name).opt_text(2, item.icon).opt_text(3, item.color);
    r.number(4, sum).int64(5, item.transaction_count);
    item.total_spent = round2_figure(sum);
    return r.status();
}

Result<std::vector<CategorySpendingReportItem>> get_category_spending_report(Db& db, const ReportDateFilter& filter) {
    const ReportConditions conditions(filter);
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kBase) + conditions.sql() + kGroup));
    conditions.bind(stmt);
    std::vector<CategorySpendingReportItem> items;
    double total = 0;  // of the rounded group totals, so the shares follow the figures shown
    while (true) {
        auto row = stmt.step();
        if (!row || !*row) break;
        CategorySpendingReportItem item;
        if (!read_item(stmt, item)) continue;
        total += item.total_spent;
        items.push_back(std::move(item));
    }
    for (CategorySpendingReportItem& item : items) item.percentage = percent_of(item.total_spent, total);
    return items;
}

}  // namespace

void register_category_spending_report(CommandTable& table) {
    table.sync("get_category_spending_report", needs_db, Arg<ReportDateFilter>{"filter"},
               get_category_spending_report);
}

}  // namespace tavrine
