// Confirmed spending per category in the base currency, with each category's share of the whole.
// The expenses are read in one pass and summed per category here: SQLite would group them by sorting
// every row first, which on a large book costs several times the reading itself. Names, icons and
// colours are then looked up once per category, not once per row.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/investments/percentage.h"
#include "commands/reports/register.h"
#include "commands/reports/report_filter.h"
#include "db/row_reader.h"
#include "lib/money.h"

namespace tavrine {

namespace {

// `+t.type` keeps the type from choosing an index: most rows are expenses, so reading the table in order
// beats looking each one up; a date range or an account still picks its own index.
constexpr const char* kExpenses =
    "SELECT t.category_id, t.base_amount FROM transactions t WHERE +t.type = 'expense' AND t.is_confirmed = 1";

// One category's expenses, as SQL's SUM and COUNT would give them: amounts that are null are counted but
// not summed, and a group with no amount at all has no total.
struct CategorySum {
    double total = 0;
    bool has_total = false;
    std::int64_t count = 0;
};

// Keyed by category id; expenses without one come first, under no key.
using CategorySums = std::map<std::optional<std::int64_t>, CategorySum>;

Result<CategorySums> sum_expenses(Db& db, const ReportConditions& conditions) {
    TAV_ASSIGN(Stmt stmt, db.prepare_once(std::string(kExpenses) + conditions.sql()));
    conditions.bind(stmt);
    CategorySums sums;
    // Rows of one category often come together: keep the last group at hand.
    std::optional<std::int64_t> last_key;
    CategorySum* last = nullptr;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        std::optional<std::int64_t> key;
        // A category id that is not an integer cannot be read back: its group would be left out.
        if (!RowReader(stmt).opt_int64(0, key).status()) continue;
        if (last == nullptr || key != last_key) {
            last = &sums[key];
            last_key = key;
        }
        ++last->count;
        if (stmt.is_null(1)) continue;
        last->total += stmt.real(1);
        last->has_total = true;
    }
    return sums;
}

// The category row of `id`, or the "Uncategorized" group's name when there is none (no id, or its row
// is gone). Empty when the row cannot be read.
Result<std::optional<CategorySpendingReportItem>> describe(Db& db, const std::optional<std::int64_t>& id) {
    CategorySpendingReportItem item;
    item.category_id = id;
    item.category_name = "Uncategorized";
    if (!id) return std::optional(item);
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT COALESCE(name, 'Uncategorized'), icon, color FROM categories WHERE id = ?"));
    stmt.bind(1, *id);
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return std::optional(item);
    RowReader r(stmt);
    r.text(0, item.category_name).opt_text(1, item.icon).opt_text(2, item.color);
    if (!r.status()) return std::optional<CategorySpendingReportItem>();
    return std::optional(item);
}

Result<std::vector<CategorySpendingReportItem>> get_category_spending_report(Db& db, const ReportDateFilter& filter) {
    const ReportConditions conditions(filter);
    TAV_ASSIGN(CategorySums sums, sum_expenses(db, conditions));
    std::vector<std::pair<double, CategorySpendingReportItem>> groups;  // with the unrounded sum to order by
    for (const auto& [id, sum] : sums) {
        if (!sum.has_total) continue;
        TAV_ASSIGN(std::optional<CategorySpendingReportItem> item, describe(db, id));
        if (!item) continue;
        item->total_spent = round2_figure(sum.total);
        item->transaction_count = sum.count;
        groups.emplace_back(sum.total, std::move(*item));
    }
    // Largest first; equal sums keep the order of their ids.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<CategorySpendingReportItem> items;
    items.reserve(groups.size());
    double total = 0;  // of the rounded group totals, so the shares follow the figures shown
    for (auto& group : groups) {
        total += group.second.total_spent;
        items.push_back(std::move(group.second));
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
