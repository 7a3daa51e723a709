/*
 * Checks the budget commands end to end: transactions are recorded first, then a budget is created
 * or listed and the figures in the reply are compared. The frozen clock decides which window of a
 * budget is current, so it has to be in place before the budget is created or listed. The figures
 * are computed from stored transactions for that window and, with rollover, the one before it.
 * Later tests write to the tables directly to reach states the commands refuse, and make a step
 * fail midway to show that nothing is half stored.
 */
#include <gtest/gtest.h>

#include <limits>

#include "budgets/budget_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

// An app with one account and the Food category that the budgets here are linked to. The app must
// stay the first member: members are initialized in order, and the two ids are read through it.
struct BudgetBook {
    TestApp app;
    std::int64_t account = add_account(app, "Bank");
    std::int64_t food = category_id(app, "Food");

    // Records one transaction, by default a confirmed expense from the book's own account. A from
    // of 0 means no account was given; otherwise the amount is in that account's currency.
    void spend(double amount, const std::string& date, std::int64_t category, bool confirmed = true,
               const std::string& type = "expense", std::int64_t from = 0) {
        Json p = payload(from ? from : account, type, amount, date);
        p["category_id"] = category;
        p["is_confirmed"] = confirmed;
        add_transaction(app, p);
    }
    // Creates a budget on Food alone and returns the reply of create_budget. Its figures are those
    // of that moment, so spending has to be recorded beforehand to be counted.
    Json budget(const std::string& period, const std::string& start, bool rollover = false,
                std::optional<std::string> end = std::nullopt, double amount = 100) {
        Json p = {{"name", "Groceries"},  {"amount", amount},     {"period", period},
                  {"start_date", start}, {"rollover", rollover}, {"category_ids", {food}}};
        // The key is left out rather than sent as null when there is no end.
        if (end) p["end_date"] = *end;
        return app.ok("create_budget", {{"payload", p}});
    }
};

TEST(Budgets, RolloverAddsOnlyTheUnspentRestOfThePreviousWindow) {
    FrozenClock clock(local_time(2025, 2, 10));
    struct Case {
        double previous_spent;
        bool rollover;
        double effective;
    };
    // With a limit of 100, January spending of 30 leaves 70 to carry, giving 170. Spending 120
    // leaves nothing and the overrun is not taken off, so the limit stays 100 rather than 80. An
    // untouched January carries the full 100.
    const Case cases[] = {{30, true, 170}, {120, true, 100}, {30, false, 100}, {0, true, 200}};
    for (const Case& c : cases) {
        // A new book for each case, or the January spending of earlier cases would add up.
        BudgetBook b;
        if (c.previous_spent > 0) b.spend(c.previous_spent, "2025-01-20", b.food);
        b.spend(500, "2024-12-20", b.food);  // two windows back: never counts
        // The budget starts on 1 January and today is 10 February, so February is the current
        // window and January the previous one.
        Json r = b.budget("monthly", "2025-01-01", c.rollover);
        EXPECT_EQ(r["effective_amount"], c.effective) << c.previous_spent;
        EXPECT_EQ(r["spent"], 0.0);
    }
    // In the first window there is no previous one.
    BudgetBook first;
    // This spending lies before the budget's start on 1 February. Were January taken as a previous
    // window, the limit would come out as 170.
    first.spend(30, "2025-01-31", first.food);
    EXPECT_EQ(first.budget("monthly", "2025-02-01", true)["effective_amount"], 100.0);
}

TEST(Budgets, ProgressProjectionAndPace) {
    struct Case {
        const char* what;
        int today_day;  // in March 2025 for the monthly budget starting 2025-03-01 (31 days)
        double spent;
        double remaining, percent, projected;
        std::int64_t days_remaining;
        bool pace;
    };
    // The projection is the spending per day passed times the days of the window: 40 in 10 days
    // gives 4 x 31 = 124, above 100, so the pace warns. At 110 the limit is already passed and the
    // warning is off, although 341 is projected. On day 31 the projection equals the spending, 99.
    const Case cases[] = {
        {"on the 10th day", 10, 40, 60, 40, 124, 21, true},
        {"already over", 10, 110, -10, 110, 341, 21, false},
        {"last day", 31, 99, 1, 99, 99, 0, false},
        {"slow pace", 10, 20, 80, 20, 62, 21, false},
    };
    for (const Case& c : cases) {
        BudgetBook b;
        // One minute before midnight the day still counts as one whole day: on the 10th, 10 days
        // have passed and 31 - 10 = 21 remain.
        FrozenClock clock(local_time(2025, 3, c.today_day, 23, 59));
        b.spend(c.spent, "2025-03-01 08:00:00", b.food);
        Json r = b.budget("monthly", "2025-03-01");
        EXPECT_EQ(r["period_start"], "2025-03-01") << c.what;
        EXPECT_EQ(r["period_end"], "2025-03-31") << c.what;
        EXPECT_EQ(r["total_days"], 31) << c.what;
        EXPECT_EQ(r["spent"], c.spent) << c.what;
        EXPECT_EQ(r["remaining"], c.remaining) << c.what;
        EXPECT_EQ(r["progress_percent"], c.percent) << c.what;
        EXPECT_EQ(r["projected_spent"], c.projected) << c.what;
        EXPECT_EQ(r["days_remaining"], c.days_remaining) << c.what;
        EXPECT_EQ(r["is_pace_warning"], c.pace) << c.what;
    }
}

TEST(Budgets, WeeklyCustomAndFutureWindows) {
    BudgetBook b;
    // Counted in weeks from 6 January, the 22nd falls in the third one, 20 to 26 January.
    FrozenClock clock(local_time(2025, 1, 22));
    b.spend(14, "2025-01-21", b.food);
    // One day before the weekly budget starts, so it enters none of its windows, but it is inside
    // the custom span further down.
    b.spend(50, "2025-01-05", b.food);
    Json weekly = b.budget("weekly", "2025-01-06", true);
    EXPECT_EQ(weekly["period_start"], "2025-01-20");
    EXPECT_EQ(weekly["period_end"], "2025-01-26");
    EXPECT_EQ(weekly["effective_amount"], 200.0);  // nothing spent in 13..19 January
    EXPECT_EQ(weekly["projected_spent"], 32.67);   // 7 x 14 / 3
    // From the 22nd to the 26th; today is counted among the days passed, not those remaining.
    EXPECT_EQ(weekly["days_remaining"], 4);

    // A custom span that has ended projects what was spent.
    Json ended = b.budget("custom", "2025-01-01", false, "2025-01-10");
    // Both ends are included: 1 to 10 January is ten days. The 14 spent on the 21st falls outside.
    EXPECT_EQ(ended["total_days"], 10);
    EXPECT_EQ(ended["spent"], 50.0);
    EXPECT_EQ(ended["projected_spent"], 50.0);
    EXPECT_EQ(ended["days_remaining"], 0);

    // A budget that starts later: its first window, one day elapsed, days counted from today.
    Json future = b.budget("monthly", "2025-02-15");
    EXPECT_EQ(future["period_start"], "2025-02-15");
    // A monthly window starting mid-month runs to the day before the same day of the next month.
    EXPECT_EQ(future["period_end"], "2025-03-14");
    // From 22 January to 14 March: 9 days left in January, 28 in February and 14 in March.
    EXPECT_EQ(future["days_remaining"], 51);
    EXPECT_EQ(future["projected_spent"], 0.0);

    // An end before the start: no day in the window, every figure finite, no warning.
    Json reversed = b.budget("custom", "2025-01-30", false, "2025-01-01");
    EXPECT_EQ(reversed["period_start"], "2025-01-30");
    EXPECT_EQ(reversed["period_end"], "2025-01-01");
    EXPECT_EQ(reversed["total_days"], 0);
    EXPECT_EQ(reversed["spent"], 0.0);
    EXPECT_EQ(reversed["projected_spent"], 0.0);
    // The end is already behind today, and the count stops at zero instead of going negative.
    EXPECT_EQ(reversed["days_remaining"], 0);
    EXPECT_EQ(reversed["is_pace_warning"], false);
    Json far = b.budget("custom", "2025-06-30", false, "2025-06-01");
    EXPECT_EQ(far["total_days"], 0);
    // The days remaining run from today to the end date even when the window holds no day: 22
    // January to 1 June is 130.
    EXPECT_EQ(far["days_remaining"], 130);
    EXPECT_EQ(far["is_pace_warning"], false);
}

TEST(Budgets, CountOnlyConfirmedExpensesOfTheLinkedCategoriesInBase) {
    BudgetBook b;
    FrozenClock clock(local_time(2025, 3, 15));
    // Makes one USD worth 80 in the base currency, so 1.5 USD counts as 120.
    set_rate(b.app, "USD", "INR", 80);
    const auto usd = add_account(b.app, "Dollars", "USD");
    const auto other = add_account(b.app, "Other");
    const auto transport = category_id(b.app, "Transport");
    const auto salary = category_id(b.app, "Salary");
    // Inserted straight into the table as a child of Food, so that its spending can be shown not
    // to count for the parent.
    sql(b.app, "INSERT INTO categories (name, kind, parent_id) VALUES ('Snacks', 'expense', " + std::to_string(b.food) + ")");
    const auto snacks = category_id(b.app, "Snacks");
    b.spend(10, "2025-03-02", b.food);
    // The last second of 31 March still belongs to the window, so the end day is included whole.
    b.spend(1.5, "2025-03-31 23:59:59", b.food, true, "expense", usd);  // 120 in the base currency
    b.spend(7, "2025-03-03", b.food, false);                           // pending
    // Income filed under Food is neither added to the spending nor set off against it.
    b.spend(9, "2025-03-03", b.food, true, "income");
    add_transaction(b.app, transfer(b.account, other, 11, "2025-03-04"));
    b.spend(13, "2025-03-05", snacks);    // a sub-category is not its parent
    b.spend(17, "2025-03-05", transport);  // not linked
    b.spend(19, "2025-04-01", b.food);     // next window
    (void)salary;
    Json r = b.budget("monthly", "2025-03-01");
    // Only the 10 and the converted 120 qualify.
    EXPECT_EQ(r["spent"], 130.0);

    // Two categories, both counted; names in the order of the ids.
    Json p = {{"name", "  Mixed "}, {"amount", 500}, {"period", "monthly"}, {"start_date", "2025-03-01"},
              {"rollover", false}, {"category_ids", {b.food, transport, b.food}}};
    // Food is sent twice in this payload. It must be linked once, or its 130 would be counted
    // double.
    Json mixed = b.app.ok("create_budget", {{"payload", p}});
    EXPECT_EQ(mixed["name"], "Mixed");
    // The 130 of Food plus the 17 of Transport, which was outside the first budget.
    EXPECT_EQ(mixed["spent"], 147.0);
    EXPECT_EQ(mixed["category_ids"], Json({b.food, transport}));
    EXPECT_EQ(mixed["category_names"], Json({"Food", "Transport"}));
    // Counts the stored links, since the reply alone could hide a repeated row.
    EXPECT_EQ(b.app.scalar("SELECT count(*) FROM budget_categories WHERE budget_id = " + mixed["id"].dump()), "2");
}

TEST(Budgets, ListUpdateAndDelete) {
    BudgetBook b;
    FrozenClock clock(local_time(2025, 3, 15));
    const auto transport = category_id(b.app, "Transport");
    Json first = b.budget("monthly", "2025-03-01");
    Json second = b.budget("weekly", "2025-03-10");
    // Changes every field at once, including the linked categories, and serves again below for an
    // id that does not exist.
    const Json update = {{"name", "Travel"}, {"amount", 80.5},  {"period", "custom"},  {"start_date", "2025-03-01"},
                         {"end_date", "2025-03-20"}, {"rollover", true}, {"is_active", false},
                         {"category_ids", {transport}}};
    Json updated = b.app.ok("update_budget", {{"id", first["id"]}, {"payload", update}});
    EXPECT_EQ(updated["name"], "Travel");
    EXPECT_EQ(updated["amount"], 80.5);
    EXPECT_EQ(updated["end_date"], "2025-03-20");
    EXPECT_EQ(updated["is_active"], false);
    EXPECT_EQ(updated["rollover"], true);
    // The new list replaces the old links rather than adding to them, so Food is gone.
    EXPECT_EQ(updated["category_ids"], Json({transport}));

    Json list = b.app.ok("get_budgets");
    // Stops the test before the entries are read by index.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], first["id"]);  // inactive budgets are listed and computed too
    EXPECT_EQ(list[1]["id"], second["id"]);
    std::vector<std::string> keys;
    for (auto it = list[0].begin(); it != list[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "amount", "effective_amount", "spent", "remaining",
                                              "progress_percent", "period", "start_date", "end_date", "period_start",
                                              "period_end", "rollover", "is_active", "category_ids", "category_names",
                                              "days_remaining", "total_days", "projected_spent", "is_pace_warning"}));

    EXPECT_EQ(b.app.err("update_budget", {{"id", 999}, {"payload", update}}), "Budget not found");
    // A successful delete answers with JSON null.
    EXPECT_EQ(b.app.ok("delete_budget", {{"id", first["id"]}}), Json());
    EXPECT_EQ(b.app.err("delete_budget", {{"id", 999}}), "Budget not found");
    EXPECT_EQ(b.app.scalar("SELECT count(*) FROM budgets"), "1");
    // The links must go with their budget, leaving no rows that point to a missing id.
    EXPECT_EQ(b.app.scalar("SELECT count(*) FROM budget_categories WHERE budget_id = " + first["id"].dump()), "0");
    EXPECT_EQ(b.app.scalar("SELECT count(*) FROM transactions"), "0");
}

// A stored flag is on only at 1: any other value reads as off, and a rollover read as off carries nothing.
TEST(Budgets, StoredFlagsAreOnOnlyAtOne) {
    FrozenClock clock(local_time(2025, 2, 10));
    BudgetBook b;
    b.spend(30, "2025-01-20", b.food);
    const Json made = b.budget("monthly", "2025-01-01", true);
    EXPECT_EQ(made["effective_amount"], 170.0);
    struct Case {
        int stored;
        bool on;
        double effective;
    };
    // The row with 1 comes last, so the carried 70 has to return once the flag reads as on; the
    // other values must not have altered anything else.
    for (const Case c : {Case{2, false, 100}, Case{-1, false, 100}, Case{1, true, 170}}) {
        // Written directly because the command takes only booleans for these fields. With a single
        // budget in the book, no WHERE is needed.
        sql(b.app, "UPDATE budgets SET rollover = " + std::to_string(c.stored) + ", is_active = " + std::to_string(c.stored));
        const Json listed = b.app.ok("get_budgets")[0];
        EXPECT_EQ(listed["rollover"], c.on) << c.stored;
        EXPECT_EQ(listed["is_active"], c.on) << c.stored;
        EXPECT_EQ(listed["effective_amount"], c.effective) << c.stored;
    }
}

// Spending far beyond anything real still gives numbers, never a null: figures a double cannot hold in
// cents keep their whole value, and those beyond the largest double are held at it.
TEST(Budgets, FiguresOfHugeAmountsStayNumbers) {
    FrozenClock clock(local_time(2025, 3, 10));
    BudgetBook b;
    b.spend(1, "2025-03-02", b.food);
    b.spend(1, "2025-03-03", b.food);
    // Amounts no command takes any more, as a file of an older release can hold them.
    sql(b.app, "UPDATE transactions SET amount = 1.7e306, base_amount = 1.7e306");
    // A limit of 1 with an unspent February behind it gives 2, which vanishes beside the 3.4e306
    // spent in March. The remaining amount is therefore exactly the negated spending.
    const Json small = b.budget("monthly", "2025-02-01", true, std::nullopt, 1);
    EXPECT_EQ(small["effective_amount"], 2.0);
    EXPECT_EQ(small["spent"], 3.4e306);
    EXPECT_EQ(small["remaining"], -3.4e306);
    EXPECT_EQ(small["progress_percent"], std::numeric_limits<double>::max());
    // Ten of March's 31 days have passed. Both sides must be the same double, so the expected
    // value divides before it multiplies.
    EXPECT_EQ(small["projected_spent"], 31 * (3.4e306 / 10));  // whole, past what cents can scale
    // Created with a small limit and raised in the table afterwards, since the command refuses
    // amounts of that size.
    const Json large = b.budget("monthly", "2025-01-01", true, std::nullopt, 8);
    sql(b.app, "UPDATE budgets SET amount = 8e305 WHERE id = " + large["id"].dump());
    Json listed;
    for (const Json& budget : b.app.ok("get_budgets"))
        if (budget["id"] == large["id"]) listed = budget;
    EXPECT_EQ(listed["effective_amount"], 1.6e306);  // February, unspent, doubles it
    // JSON has no form for infinity or NaN, so each figure of both budgets has to be a finite
    // number to reach the caller as one.
    for (const Json& budget : b.app.ok("get_budgets"))
        for (const char* key : {"amount", "effective_amount", "spent", "remaining", "progress_percent", "projected_spent"})
            EXPECT_TRUE(budget[key].is_number()) << key << " " << budget.dump();
}

TEST(Budgets, RefusalsAndFailuresStoreNothing) {
    BudgetBook b;
    // Takes id 1 and is the only budget that may remain at the end, with its single link to Food.
    b.budget("monthly", "2025-03-01");
    // Builds a valid payload with one key replaced or added, so a refusal can only come from that
    // key.
    const auto base = [&](const char* key, Json value) {
        Json p = {{"name", "B"}, {"amount", 10}, {"period", "monthly"}, {"start_date", "2025-03-01"},
                  {"rollover", false}, {"category_ids", {b.food}}};
        p[key] = std::move(value);
        return p;
    };
    struct Case {
        Json payload;
        const char* error;  // a prefix
    };
    // A name of blanks is empty once trimmed. The unknown category 9999 and the period "yearly"
    // are stopped by the database's own constraints, while a rollover of 1 fails earlier, when the
    // payload is read as a boolean.
    const Case cases[] = {
        {base("name", " \t "), "Budget name cannot be empty"},
        {base("amount", 0), "Budget amount must be greater than zero"},
        {base("amount", -5), "Budget amount must be greater than zero"},
        {base("amount", 1e308), "Budget amount is too large"},
        {base("amount", 90071992547409.92), "Budget amount is too large"},  // past what a double keeps to the cent
        {base("category_ids", Json::array()), "Please select at least one category for this budget"},
        {base("category_ids", {b.food, 9999}), "FOREIGN KEY constraint failed"},
        {base("period", "yearly"), "Failed to create budget: CHECK constraint failed"},
        {base("rollover", 1), "invalid args `payload` for command `create_budget`"},
    };
    for (const Case& c : cases) {
        const std::string e = b.app.err("create_budget", {{"payload", c.payload}});
        EXPECT_EQ(e.rfind(c.error, 0), 0u) << e;
    }
    Json too_large = base("amount", 1e308);
    // The payload of an update carries is_active as well, which the create payloads here do not.
    too_large["is_active"] = true;
    EXPECT_EQ(b.app.err("update_budget", {{"id", 1}, {"payload", too_large}}), "Budget amount is too large");
    {
        // Makes the storing of the category links fail after the command's own checks have passed.
        // The trigger lives only in this block and is dropped before the tables are counted.
        FailingStep fail(b.app, "BEFORE INSERT ON budget_categories");
        EXPECT_EQ(b.app.err("create_budget", {{"payload", base("name", "X")}}), "boom");
        Json u = base("name", "Changed");
        u["is_active"] = true;
        // An update writes its links anew even when the categories are the same, so it reaches the
        // trigger too.
        EXPECT_EQ(b.app.err("update_budget", {{"id", 1}, {"payload", u}}), "boom");
    }
    // Neither "X" nor "Changed" may appear: the budget row is undone together with the failed
    // links.
    EXPECT_EQ(b.app.scalar("SELECT group_concat(name) FROM budgets"), "Groceries");
    // The failed update must also leave the original link in place, or the first budget would be
    // left without a category.
    EXPECT_EQ(b.app.scalar("SELECT count(*) FROM budget_categories"), "1");
}

}  // namespace
}  // namespace tavrine
