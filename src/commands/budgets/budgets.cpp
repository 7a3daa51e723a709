// Budgets: a spending limit over one or more expense categories, per week, per month anchored on the
// start date, or over one custom span. Only the definition is stored; every listing computes the
// current window, what was spent in it and the figures derived from that afresh.
#include <string>
#include <vector>

#include "commands/budgets/budget_progress.h"
#include "models/budget.h"
#include "commands/budgets/date_steps.h"
#include "commands/budgets/register.h"
#include "lib/text_case.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "lib/money.h"
#include "db/row_found.h"

namespace tavrine {

namespace {

struct StoredBudget {
    std::int64_t id = 0;
    std::string name;
    double amount = 0;
    std::string period;
    std::string start_date;
    std::optional<std::string> end_date;
    std::int64_t rollover = 0;
    std::int64_t is_active = 1;
};

Result<std::vector<StoredBudget>> read_budgets(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, name, amount, period, start_date, end_date, rollover, is_active"
                                     " FROM budgets ORDER BY id ASC"));
    std::vector<StoredBudget> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        StoredBudget b;
        RowReader r(stmt);
        r.int64(0, b.id).text(1, b.name).number(2, b.amount).text(3, b.period).text(4, b.start_date);
        r.opt_text(5, b.end_date).int64(6, b.rollover).int64(7, b.is_active);
        TAV_TRY(r.status());
        out.push_back(std::move(b));
    }
    return out;
}

Status read_categories(Db& db, std::int64_t budget_id, BudgetProgress& out) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT c.id, c.name FROM categories c"
                                     " JOIN budget_categories bc ON bc.category_id = c.id WHERE bc.budget_id = ?1"));
    stmt.bind_all(budget_id);
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        std::int64_t id = 0;
        std::string name;
        RowReader r(stmt);
        r.int64(0, id).text(1, name);
        TAV_TRY(r.status());
        out.category_ids.push_back(id);
        out.category_names.push_back(std::move(name));
    }
    return {};
}

// "?1,?2,...,?n": the categories are bound as integers, never written into the text. The date is compared
// through DATE(), so no date index serves it; the rows come through the category index ("+type" keeps the
// planner off the type index, which would visit every expense).
std::string spent_sql(std::size_t categories) {
    std::string sql =
        "SELECT ROUND(COALESCE(SUM(base_amount), 0), 2) FROM transactions"
        " WHERE +type = 'expense' AND is_confirmed = 1 AND category_id IN (";
    for (std::size_t i = 1; i <= categories; ++i) {
        if (i > 1) sql += ',';
        sql += '?' + std::to_string(i);
    }
    const std::string first = '?' + std::to_string(categories + 1);
    const std::string last = '?' + std::to_string(categories + 2);
    sql += ") AND DATE(txn_date) >= " + first + " AND DATE(txn_date) <= " + last;
    return sql;
}

// Confirmed expenses of exactly the linked categories in the window. Only a statement that cannot be
// prepared fails the listing; one that fails while running counts as nothing spent.
Result<double> spent_in(Db& db, const std::vector<std::int64_t>& categories, const DateWindow& window) {
    if (categories.empty()) return 0.0;
    TAV_ASSIGN(Stmt stmt, db.prepare(spent_sql(categories.size())));
    int index = 0;
    for (std::int64_t id : categories) stmt.bind(++index, id);
    stmt.bind(++index, clock::format_date(window.first));
    stmt.bind(++index, clock::format_date(window.last));
    auto row = stmt.step();
    if (!row || !*row) return 0.0;
    auto sum = column_number(stmt, 0);
    return sum ? held_finite(*sum) : 0.0;
}

Result<BudgetProgress> progress_of(Db& db, const StoredBudget& b, Date today) {
    const BudgetPeriod period = calculate_budget_period(b.period, b.start_date, b.end_date, today);
    BudgetProgress p;
    p.id = b.id;
    p.name = b.name;
    p.amount = b.amount;
    p.period = b.period;
    p.start_date = b.start_date;
    p.end_date = b.end_date;
    p.period_start = clock::format_date(period.current.first);
    p.period_end = clock::format_date(period.current.last);
    p.rollover = b.rollover == 1;
    p.is_active = b.is_active == 1;
    TAV_TRY(read_categories(db, b.id, p));

    std::optional<double> previous_spent;
    if (p.rollover && period.previous) {
        TAV_ASSIGN(previous_spent, spent_in(db, p.category_ids, *period.previous));
    }
    TAV_ASSIGN(p.spent, spent_in(db, p.category_ids, period.current));

    const BudgetFigures f = budget_figures(b.amount, p.spent, previous_spent, period.current, today);
    p.effective_amount = f.effective_amount;
    p.remaining = f.remaining;
    p.progress_percent = f.progress_percent;
    p.days_remaining = f.days_remaining;
    p.total_days = f.total_days;
    p.projected_spent = f.projected_spent;
    p.is_pace_warning = f.is_pace_warning;
    return p;
}

Date local_today() {
    const std::string text = clock::today();
    return *clock::parse_date(text);
}

Result<std::vector<BudgetProgress>> get_budgets(Db& db) {
    const Date today = local_today();
    TAV_ASSIGN(std::vector<StoredBudget> budgets, read_budgets(db));
    std::vector<BudgetProgress> out;
    out.reserve(budgets.size());
    for (const StoredBudget& b : budgets) {
        TAV_ASSIGN(BudgetProgress p, progress_of(db, b, today));
        out.push_back(std::move(p));
    }
    return out;
}

Result<BudgetProgress> listed_budget(Db& db, std::int64_t id, const char* missing) {
    TAV_ASSIGN(std::vector<BudgetProgress> all, get_budgets(db));
    for (BudgetProgress& p : all)
        if (p.id == id) return std::move(p);
    return Error{missing};
}

// The checks made before anything is written, in this order.
Result<std::string> checked_budget(const std::string& name, double amount,
                                   const std::vector<std::int64_t>& category_ids) {
    std::string trimmed(trim_white_space(name));
    if (trimmed.empty()) return Error{"Budget name cannot be empty"};
    if (!(amount > 0)) return Error{"Budget amount must be greater than zero"};
    // With rollover the limit reaches up to twice the amount, which a double still holds as a number.
    if (!fits_in_money(amount)) return Error{"Budget amount is too large"};
    if (category_ids.empty()) return Error{"Please select at least one category for this budget"};
    return trimmed;
}

// A repeated id links once; an unknown category is refused by the foreign key.
Status link_categories(Db& db, std::int64_t budget_id, const std::vector<std::int64_t>& category_ids) {
    for (std::int64_t category : category_ids)
        TAV_TRY(db.run("INSERT OR IGNORE INTO budget_categories (budget_id, category_id) VALUES (?1, ?2)", budget_id,
                       category));
    return {};
}

Result<BudgetProgress> create_budget(Db& db, const CreateBudgetPayload& payload) {
    TAV_ASSIGN(std::string name, checked_budget(payload.name, payload.amount, payload.category_ids));
    std::int64_t id = 0;
    {
        TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
        if (auto s = db.run("INSERT INTO budgets (name, amount, period, start_date, end_date, rollover, is_active)"
                            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1)",
                            name, payload.amount, payload.period, payload.start_date, payload.end_date,
                            payload.rollover);
            !s)
            return with_lead("Failed to create budget: ", s.error());
        id = db.last_insert_rowid();
        TAV_TRY(link_categories(db, id, payload.category_ids));
        TAV_TRY(txn.commit());
    }
    return listed_budget(db, id, "Failed to load created budget");
}

Result<BudgetProgress> update_budget(Db& db, std::int64_t id, const UpdateBudgetPayload& payload) {
    TAV_ASSIGN(std::string name, checked_budget(payload.name, payload.amount, payload.category_ids));
    {
        TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
        if (auto s = db.run("UPDATE budgets SET name = ?1, amount = ?2, period = ?3, start_date = ?4, end_date = ?5,"
                            " rollover = ?6, is_active = ?7 WHERE id = ?8",
                            name, payload.amount, payload.period, payload.start_date, payload.end_date,
                            payload.rollover, payload.is_active, id);
            !s)
            return with_lead("Failed to update budget: ", s.error());
        TAV_TRY(row_was_there(db, "Budget"));
        TAV_TRY(db.run("DELETE FROM budget_categories WHERE budget_id = ?1", id));
        // For an id that names no budget the first link is refused by the foreign key: nothing changes.
        TAV_TRY(link_categories(db, id, payload.category_ids));
        TAV_TRY(txn.commit());
    }
    return listed_budget(db, id, "Failed to load updated budget");
}

// The links go with the budget through their cascade; transactions are never touched.
Status delete_budget(Db& db, std::int64_t id) {
    if (auto s = db.run("DELETE FROM budgets WHERE id = ?1", id); !s)
        return with_lead("Failed to delete budget: ", s.error());
    return row_was_there(db, "Budget");
}

}  // namespace

void register_budgets(CommandTable& table) {
    table.sync("get_budgets", needs_db, get_budgets);
    table.sync("create_budget", needs_db, Arg<CreateBudgetPayload>{"payload"}, create_budget);
    table.sync("update_budget", needs_db, Arg<std::int64_t>{"id"}, Arg<UpdateBudgetPayload>{"payload"}, update_budget);
    table.sync("delete_budget", needs_db, Arg<std::int64_t>{"id"}, delete_budget);
}

}  // namespace tavrine
