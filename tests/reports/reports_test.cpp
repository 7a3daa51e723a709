/*
 * Checks the category spending report and the income and expense trend by writing transaction rows
 * straight into the database, asking for each report by its command name and comparing the answer.
 * ReportBook supplies the accounts, the categories and the rows; spending() and trend() flatten an
 * answer into one line of text per item, so a single comparison covers order, figures and number
 * format. Most tests use hand-computed figures, while one runs the same filters through SQL
 * aggregates and compares the results. Each test builds its own TestApp first and a ReportBook on
 * top of it.
 */
#include <gtest/gtest.h>

#include "investments/invest_fixture.h"
#include "lib/money.h"

namespace tavrine {
namespace {

using namespace testing;

// Transactions written as rows: the base amounts are kept unrounded where the commands would round.
class ReportBook {
public:
    // A new TestApp must already hold a category named Food, since its id is looked up here. The
    // row for Gone is the newest when max(id) is read, so nothing may be inserted between those
    // two steps.
    explicit ReportBook(TestApp& app) : app_(app) {
        main_ = add_account(app, "Main");
        other_ = add_account(app, "Other");
        food_ = std::stoll(app.scalar("SELECT id FROM categories WHERE name = 'Food'"));
        exec(app, "INSERT INTO categories (name, kind, icon, color) VALUES ('Gone', 'expense', 'x', 'y')");
        gone_ = std::stoll(app.scalar("SELECT max(id) FROM categories"));
    }

    // Amount and base amount share one bound value at rate 1, so a test states a single figure. A
    // category of nullopt is stored as NULL, and the date goes in as the text given, with or
    // without a time.
    void add(const std::string& type, std::optional<std::int64_t> category, double base_amount,
             const std::string& date, bool confirmed = true, bool on_other = false) {
        auto db = app_.db();
        auto s = db->run("INSERT INTO transactions (account_id, type, category_id, amount, base_amount,"
                         " exchange_rate_used, txn_date, is_confirmed) VALUES (?1, ?2, ?3, ?4, ?4, 1, ?5, ?6)",
                         on_other ? other_ : main_, type, category, base_amount, date, confirmed ? 1 : 0);
        // ASSERT needs a void function and leaves just this one: after a failed insert the calling
        // test is marked as failed but carries on.
        ASSERT_TRUE(s.ok()) << s.error();
    }

    // Ids that tests put into filters and expected rows. gone_ keeps its number after a test
    // deletes the category, which is how rows pointing at a missing category are checked.
    std::int64_t main_ = 0, other_ = 0, food_ = 0, gone_ = 0;

private:
    // Held by reference, so the app has to outlive the book; declaring the app first in each test
    // ensures that.
    TestApp& app_;
};

// Gives lines such as "Food 33.33 100.0 1": name, total, share, count. dump() keeps the JSON
// number type visible, so a total sent as 10 instead of 10.0 would fail.
std::vector<std::string> spending(TestApp& app, const Json& filter) {
    std::vector<std::string> out;
    for (const Json& i : app.ok("get_category_spending_report", {{"filter", filter}}))
        out.push_back(i["category_name"].get<std::string>() + " " + i["total_spent"].dump() + " " +
                      i["percentage"].dump() + " " + i["transaction_count"].dump());
    return out;
}

// Gives lines such as "2025-03 100.13 0.3 99.83": period, income, expense, net. Leftover binary
// digits, as in 0.30000000000000004, would show up in the text.
std::vector<std::string> trend(TestApp& app, const Json& filter) {
    std::vector<std::string> out;
    for (const Json& i : app.ok("get_income_expense_trend", {{"filter", filter}}))
        out.push_back(i["period"].get<std::string>() + " " + i["income"].dump() + " " + i["expense"].dump() + " " +
                      i["net"].dump());
    return out;
}

TEST(Reports, EmptyBooksGiveEmptyLists) {
    TestApp app;
    ReportBook book(app);
    // Rows exist here, but one is pending and the other is a transfer. Both reports must then
    // answer an empty list, not a group or period of zeros.
    book.add("income", std::nullopt, 10, "2025-01-01", false);
    book.add("transfer", std::nullopt, 10, "2025-01-01");
    EXPECT_EQ(app.ok("get_category_spending_report", {{"filter", Json::object()}}), Json::array());
    EXPECT_EQ(app.ok("get_income_expense_trend", {{"filter", Json::object()}}), Json::array());
    // The filter argument itself is required, even though an empty object is accepted. An account
    // id sent as text is refused with the field named, not converted to a number.
    EXPECT_NE(app.err("get_income_expense_trend").find("invalid args `filter`"), std::string::npos);
    EXPECT_NE(app.err("get_category_spending_report", {{"filter", {{"account_id", "1"}}}}).find("(field `account_id`)"),
              std::string::npos);
}

TEST(Reports, SpendingByCategoryWithShares) {
    TestApp app;
    ReportBook book(app);
    // The three groups come to 66.667, 17.833 + 15.5 = 33.333 and 10 + 5.5 = 15.5, shown as 66.67,
    // 33.33 and 15.5. They add up to 115.5, so Food's share is 66.67 / 115.5 = 57.72 percent.
    book.add("expense", book.food_, 66.667, "2025-01-10");
    book.add("expense", std::nullopt, 10, "2025-01-11");
    book.add("expense", std::nullopt, 5.5, "2025-01-12");
    book.add("expense", book.gone_, 17.833, "2025-01-12");
    book.add("expense", book.gone_, 15.5, "2025-01-13");
    // Never counted: income, transfers, pending expenses.
    book.add("income", book.food_, 500, "2025-01-10");
    book.add("transfer", book.food_, 500, "2025-01-10");
    book.add("expense", book.food_, 500, "2025-01-10", false);

    // Enforcement is switched off around the delete so that the expenses keep an id with no
    // category behind it. With it on, the delete could be refused or could alter those expenses.
    exec(app, "PRAGMA foreign_keys = OFF; DELETE FROM categories WHERE name = 'Gone'; PRAGMA foreign_keys = ON;");
    // group_by belongs to the trend; passing it here shows that the spending report still groups
    // by category.
    const Json items = app.ok("get_category_spending_report", {{"filter", {{"group_by", "day"}}}});
    // ASSERT rather than EXPECT, because the lines below index three items.
    ASSERT_EQ(items.size(), 3u);
    // Expenses whose category row is gone form a group of their own, named like the uncategorised ones.
    const std::string food = std::to_string(book.food_);
    // Icon and colour are read from the database, so the test does not depend on their seeded
    // values. They are spliced into JSON text and must not contain quotes or backslashes.
    EXPECT_EQ(items[0], Json::parse(R"({"category_id":)" + food + R"(,"category_name":"Food","icon":")" +
                                    app.scalar("SELECT icon FROM categories WHERE id = " + food) + R"(","color":")" +
                                    app.scalar("SELECT color FROM categories WHERE id = " + food) +
                                    R"(","total_spent":66.67,"percentage":57.72,"transaction_count":1})"));
    // The old id is still reported although its name falls back to the default, which tells this
    // group apart from the one with a null id.
    EXPECT_EQ(items[1]["category_id"], book.gone_);
    EXPECT_EQ(items[1]["category_name"], "Uncategorized");
    EXPECT_EQ(items[1]["total_spent"], 33.33);
    EXPECT_EQ(items[1]["transaction_count"], 2);
    EXPECT_EQ(items[2], Json::parse(R"({"category_id":null,"category_name":"Uncategorized","icon":null,"color":null,
                                        "total_spent":15.5,"percentage":13.42,"transaction_count":2})"));
}

TEST(Reports, SharesOfRoundedTotals) {
    TestApp app;
    ReportBook book(app);
    book.add("expense", book.food_, 33.333, "2025-01-10");
    // Part and whole must be rounded alike: 33.33 over an unrounded 33.333 would show 99.99
    // instead of 100.0.
    EXPECT_EQ(spending(app, Json::object()), Rows{"Food 33.33 100.0 1"});
    book.add("expense", std::nullopt, 66.667, "2025-01-10");
    EXPECT_EQ(spending(app, Json::object()), (Rows{"Uncategorized 66.67 66.67 1", "Food 33.33 33.33 1"}));
}

// Groups come largest first by their unrounded sums; equal sums keep the order of their category ids, with
// the expenses without a category ahead of every id.
TEST(Reports, SpendingOrderFollowsTheUnroundedSumsThenTheIds) {
    TestApp app;
    ReportBook book(app);
    // Both show as 10.0; the later category spent more.
    exec(app, "INSERT INTO categories (name, kind) VALUES ('Later', 'expense')");
    const std::int64_t later = std::stoll(app.scalar("SELECT max(id) FROM categories"));
    // Sorting by the shown totals would make a tie and put Food first by its lower id. The shares
    // do come from the shown totals: 10.0 / 20.0 is 50.0, whereas 10.004 / 20.005 would show
    // 50.01.
    book.add("expense", book.food_, 10.001, "2025-01-10");
    book.add("expense", later, 10.004, "2025-01-10");
    EXPECT_EQ(spending(app, Json::object()), (Rows{"Later 10.0 50.0 1", "Food 10.0 50.0 1"}));

    // Twenty groups of one equal sum (more than a sort handles by plain insertion).
    exec(app, "DELETE FROM transactions");
    // With the uncategorised group there are 21 groups of 5, and 5 / 105 is 4.76 percent. The
    // shares add up to 99.96 and are not adjusted to reach 100.
    Rows expected = {"Uncategorized 5.0 4.76 1"};
    book.add("expense", std::nullopt, 5, "2025-01-10");
    for (int i = 1; i <= 20; ++i) {
        const std::string name = "Tie " + std::to_string(100 + i);
        exec(app, "INSERT INTO categories (name, kind) VALUES ('" + name + "', 'expense')");
        // Each category is created just before its expense, so ids rise with the loop and the
        // expected list is already in id order.
        book.add("expense", std::stoll(app.scalar("SELECT max(id) FROM categories")), 5, "2025-01-10");
        expected.push_back(name + " 5.0 4.76 1");
    }
    EXPECT_EQ(spending(app, Json::object()), expected);
}

// One filter with the lines both reports must give for it; name labels the case in a failure
// message.
struct ReportFilter {
    const char* name;
    Json filter;
    std::vector<std::string> spending;
    std::vector<std::string> trend;
};

TEST(Reports, RangeAndAccountFilters) {
    TestApp app;
    ReportBook book(app);
    // The amounts are powers of two, so a total tells which rows were counted: 23 is 1 + 2 + 4 +
    // 16, 6 is 2 + 4, and the 8 is the one income.
    book.add("expense", std::nullopt, 1, "2024-12-31 23:59:59");
    book.add("expense", std::nullopt, 2, "2025-01-01");             // on the start day
    // As text this sorts after "2025-01-31", so comparing the whole value with the end date would
    // drop it. The end bound has to look at the day alone.
    book.add("expense", std::nullopt, 4, "2025-01-31 18:30:00");   // on the end day, with a time
    book.add("income", std::nullopt, 8, "2025-01-31");
    book.add("expense", std::nullopt, 16, "2025-02-01", true, true);
    // Spaces and tabs around a date are ignored, and a blank or null bound means no bound. An
    // unknown account or a reversed range gives empty lists, not an error. In the quote case, the
    // apostrophe sorts before the hyphen, so every 2025 date passes the start and the 2024 row
    // does not: 2 + 4 + 16 = 22.
    const ReportFilter cases[] = {
        {"all", Json::object(), {"Uncategorized 23.0 100.0 4"},
         {"2024-12 0.0 1.0 -1.0", "2025-01 8.0 6.0 2.0", "2025-02 0.0 16.0 -16.0"}},
        {"range", {{"start_date", " 2025-01-01 "}, {"end_date", "2025-01-31\t"}}, {"Uncategorized 6.0 100.0 2"},
         {"2025-01 8.0 6.0 2.0"}},
        {"blank start, null end", {{"start_date", "   "}, {"end_date", nullptr}}, {"Uncategorized 23.0 100.0 4"},
         {"2024-12 0.0 1.0 -1.0", "2025-01 8.0 6.0 2.0", "2025-02 0.0 16.0 -16.0"}},
        {"end only", {{"end_date", "2024-12-31"}}, {"Uncategorized 1.0 100.0 1"}, {"2024-12 0.0 1.0 -1.0"}},
        {"blank end", {{"end_date", " \t"}}, {"Uncategorized 23.0 100.0 4"},
         {"2024-12 0.0 1.0 -1.0", "2025-01 8.0 6.0 2.0", "2025-02 0.0 16.0 -16.0"}},
        {"account", {{"account_id", book.other_}}, {"Uncategorized 16.0 100.0 1"}, {"2025-02 0.0 16.0 -16.0"}},
        {"account null", {{"account_id", nullptr}, {"start_date", "2025-02-01"}}, {"Uncategorized 16.0 100.0 1"},
         {"2025-02 0.0 16.0 -16.0"}},
        {"unknown account", {{"account_id", 999}}, {}, {}},
        {"start after end", {{"start_date", "2025-02-01"}, {"end_date", "2025-01-01"}}, {}, {}},
        // A value is only ever compared as text.
        {"a quote in a date", {{"start_date", "2025' OR '1'='1"}}, {"Uncategorized 22.0 100.0 3"},
         {"2025-01 8.0 6.0 2.0", "2025-02 0.0 16.0 -16.0"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spending(app, c.filter), c.spending) << c.name;
        EXPECT_EQ(trend(app, c.filter), c.trend) << c.name;
    }
}

TEST(Reports, TrendByMonthOrDay) {
    TestApp app;
    ReportBook book(app);
    // 100.125 is exact in binary and sits halfway between two cents; it must round up to 100.13.
    book.add("income", std::nullopt, 100.125, "2025-03-07");
    book.add("expense", std::nullopt, 0.1, "2025-03-07");
    book.add("expense", std::nullopt, 0.2, "2025-03-09");
    // Added after the March rows yet expected first: periods are sorted by date, not by insertion.
    book.add("income", std::nullopt, 50, "2025-02-28");
    book.add("expense", std::nullopt, 99, "2025-03-09", false);  // pending
    book.add("transfer", std::nullopt, 99, "2025-03-09");
    // March expenses are 0.1 + 0.2, shown as 0.3, and the net is 100.13 - 0.3 = 99.83. The pending
    // 99 and the transferred 99 on the 9th leave no trace in either list.
    const Rows monthly = {"2025-02 50.0 0.0 50.0", "2025-03 100.13 0.3 99.83"};
    const Rows daily = {"2025-02-28 50.0 0.0 50.0", "2025-03-07 100.13 0.1 100.03", "2025-03-09 0.0 0.2 -0.2"};
    EXPECT_EQ(trend(app, {{"group_by", "day"}}), daily);
    // The exact text "day" selects days. Another case, a plural, a leading space or null falls
    // back to months without an error.
    for (const Json& group_by : {Json("Day"), Json("days"), Json(" day"), Json("month"), Json(nullptr)})
        EXPECT_EQ(trend(app, {{"group_by", group_by}}), monthly) << group_by;
    EXPECT_EQ(app.ok("get_income_expense_trend", {{"filter", {{"start_date", "2025-03-01"}}}}),
              Json::parse(R"([{"period":"2025-03","income":100.13,"expense":0.3,"net":99.83}])"));
}

// A few thousand mixed rows (both types and transfers, pending ones, no category or a category whose row
// is gone, two accounts, dates with and without a time) give the figures SQL's own GROUP BY gives.
TEST(Reports, SameFiguresAsTheSqlAggregate) {
    TestApp app;
    ReportBook book(app);
    const std::string main = std::to_string(book.main_), other = std::to_string(book.other_),
                      gone = std::to_string(book.gone_);
    // Everything is computed from i, so a failure repeats exactly. Row 2, for example, is a
    // confirmed expense of 158.38 on the main account, dated 2023-03-16 without a time. The test
    // for 13 comes before the one for 17, so a row divisible by both has no category.
    exec(app,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000),"
         " kinds(k, id) AS (SELECT row_number() OVER (ORDER BY id) - 1, id FROM categories)"
         " INSERT INTO transactions (account_id, type, category_id, amount, base_amount, exchange_rate_used,"
         " txn_date, is_confirmed)"
         " SELECT CASE WHEN i % 7 = 0 THEN " + other + " ELSE " + main + " END,"
         " CASE i % 10 WHEN 0 THEN 'income' WHEN 1 THEN 'transfer' ELSE 'expense' END,"
         " CASE WHEN i % 13 = 0 THEN NULL WHEN i % 17 = 0 THEN " + gone +
         " ELSE (SELECT id FROM kinds WHERE k = i % 6) END,"
         " (i * 7919 % 100000) / 100.0, (i * 7919 % 100000) / 100.0, 1,"
         " date('2023-01-01', '+' || (i * 37 % 1100) || ' days') || CASE WHEN i % 3 = 0 THEN ' 10:00:00' ELSE '' END,"
         " i % 11 != 0 FROM n");
    // The last day of a range in the forms an import stores: a 'T' before the time, a fraction of a second.
    exec(app, "INSERT INTO transactions (account_id, type, category_id, amount, base_amount, exchange_rate_used, txn_date,"
              " is_confirmed) SELECT " + main + ", 'expense', (SELECT MIN(id) FROM categories), 55.5, 55.5, 1, d, 1 FROM"
              " (SELECT '2024-05-31T23:30:00' AS d UNION ALL SELECT '2024-05-31 23:59:59.750')");
    // This has to follow the inserts, which refer to the category while its row still exists.
    exec(app, "PRAGMA foreign_keys = OFF; DELETE FROM categories WHERE name = 'Gone'; PRAGMA foreign_keys = ON;");

    // Runs a query and writes its rows in the same text form as the report lines, so the two lists
    // can be compared directly.
    const auto sql_rows = [&](const std::string& sql) {
        Rows out;
        auto db = app.db();
        auto stmt = db->prepare(sql);
        EXPECT_TRUE(stmt.ok()) << stmt.error();
        while (stmt.ok() && *stmt->step()) {
            std::string row = stmt->text(0);
            // Column 0 is the name or period. The last column is read as an integer when the query
            // has a COUNT; a trend query has none, so its last column is money and gets rounded
            // like the others.
            for (int col = 1; col < stmt->column_count(); ++col)
                row += " " + (col == stmt->column_count() - 1 && sql.find("COUNT") != std::string::npos
                                  ? std::to_string(stmt->int64(col))
                                  : Json(round2_figure(stmt->real(col))).dump());
            out.push_back(row);
        }
        return out;
    };
    // The same restriction twice: as the command's filter, and as SQL added to a WHERE clause. The
    // SQL must therefore be empty or start with " AND", and use the alias t.
    struct Case {
        Json filter;
        std::string conditions;
    };
    // The end condition compares the first ten characters, so both rows late on 2024-05-31 count,
    // whichever separator precedes the time.
    const Case cases[] = {
        {Json::object(), ""},
        {{{"start_date", "2023-06-01"}, {"end_date", "2024-05-31"}},
         " AND t.txn_date >= '2023-06-01' AND substr(t.txn_date, 1, 10) <= '2024-05-31'"},
        {{{"account_id", book.other_}}, " AND t.account_id = " + other},
        {{{"start_date", "2025-01-01"}}, " AND t.txn_date >= '2025-01-01'"},
    };
    for (const Case& c : cases) {
        // Grouping by the stored id keeps expenses of the deleted category apart from those with
        // none, though both come out as Uncategorized.
        Rows expected = sql_rows(
            "SELECT COALESCE(c.name, 'Uncategorized'), SUM(t.base_amount) AS total, COUNT(t.id)"
            " FROM transactions t LEFT JOIN categories c ON c.id = t.category_id"
            " WHERE t.type = 'expense' AND t.is_confirmed = 1" + c.conditions +
            " GROUP BY t.category_id, c.name, c.icon, c.color ORDER BY total DESC");
        // Guards against a comparison of nearly empty lists that would pass without proving much.
        ASSERT_GE(expected.size(), 5u) << c.filter;
        Rows got;
        // The percentage is left out because the query does not compute one.
        for (const Json& i : app.ok("get_category_spending_report", {{"filter", c.filter}}))
            got.push_back(i["category_name"].get<std::string>() + " " + i["total_spent"].dump() + " " +
                          i["transaction_count"].dump());
        EXPECT_EQ(got, expected) << c.filter;

        // Seven characters of the date give the month, ten give the day; each filter is tried both
        // ways.
        for (const char* period : {"substr(t.txn_date, 1, 7)", "substr(t.txn_date, 1, 10)"}) {
            const Rows expected_trend = sql_rows(
                std::string("SELECT ") + period + " AS period,"
                " SUM(CASE WHEN t.type = 'income' THEN t.base_amount ELSE 0 END),"
                " SUM(CASE WHEN t.type = 'expense' THEN t.base_amount ELSE 0 END)"
                " FROM transactions t WHERE t.is_confirmed = 1 AND t.type IN ('income', 'expense')" +
                c.conditions + " GROUP BY period ORDER BY period");
            Json filter = c.filter;
            // The "10" in the expression marks the day variant. The filter was copied first, so
            // group_by does not leak into the month run.
            if (std::string(period).find("10") != std::string::npos) filter["group_by"] = "day";
            Rows got_trend;
            for (const Json& i : app.ok("get_income_expense_trend", {{"filter", filter}}))
                got_trend.push_back(i["period"].get<std::string>() + " " + i["income"].dump() + " " +
                                    i["expense"].dump());
            ASSERT_GE(expected_trend.size(), 5u) << filter;
            EXPECT_EQ(got_trend, expected_trend) << filter;
        }
    }
}

// The net is what the shown figures give: the shown income minus the shown expense, not the unrounded sums'
// difference (10.004 - 5.006 = 4.998 would show as 5.0).
TEST(Reports, TrendNetIsShownIncomeMinusShownExpense) {
    TestApp app;
    ReportBook book(app);
    book.add("income", std::nullopt, 10.004, "2025-03-07");
    book.add("expense", book.food_, 5.006, "2025-03-08");
    const Json items = app.ok("get_income_expense_trend", {{"filter", Json::object()}});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["income"], 10.0);
    EXPECT_EQ(items[0]["expense"], 5.01);
    // Compared as an exact double, so the net must equal 4.99 itself and carry no residue from
    // subtracting 5.01.
    EXPECT_EQ(items[0]["net"], 4.99);
}

// Amounts that each fit add up past what a double holds in cents: the figures keep their whole value
// (and a sum beyond the largest double is held at it), so no report answers null.
TEST(Reports, HugeTotalsStayNumbers) {
    TestApp app;
    ReportBook book(app);
    // A single amount times 100 is 1.7e308 and still fits a double, but the sum of two, 3.4e306,
    // would overflow when turned into cents. JSON has no infinity, so such a figure would be
    // written as null.
    book.add("expense", book.food_, 1.7e306, "2025-03-07");
    book.add("expense", book.food_, 1.7e306, "2025-03-08");
    book.add("income", std::nullopt, 1.7e306, "2025-03-08");
    // The share must also survive: multiplying the total by 100 before dividing would overflow,
    // while dividing first gives 1 and then 100.0.
    EXPECT_EQ(spending(app, Json::object()), Rows{"Food 3.4e+306 100.0 2"});
    EXPECT_EQ(trend(app, Json::object()), Rows{"2025-03 1.7e+306 3.4e+306 -1.7e+306"});
}

}  // namespace
}  // namespace tavrine
