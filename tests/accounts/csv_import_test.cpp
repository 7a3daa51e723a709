/*
 * Feeds rows to import_csv_transactions, in one call or with earlier parts staged under a token,
 * and checks the reply together with the transactions, ledger, categories and balance left behind.
 * Two kinds of failure are kept apart: a bad row is skipped and reported as "Row n: reason" while
 * the others land, whereas a failure of the call itself returns an error and must leave the row
 * counts as they were. Staging only holds rows; they are judged and written by the import call
 * that names the token. SQL triggers are used to make a chosen write fail at a chosen point.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "lib/clock.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using testing::TestApp;

// The currency decides whether amounts are converted: the tests with a USD account set the rate
// they rely on, those with an INR account need none.
std::int64_t add_account_in(TestApp& app, const char* currency) {
    auto db = app.db();
    EXPECT_TRUE(db->run("INSERT INTO accounts (name, type, currency) VALUES ('Card', 'bank', ?1)", currency).ok());
    return db->last_insert_rowid();
}

// Category and payment type default to null, which is a different input from an empty string; the
// tests pass "" explicitly where that difference matters.
Json row(Json date, double amount, const char* type, Json category = nullptr, Json payment = nullptr) {
    return {{"date", date}, {"amount", amount}, {"txn_type", type}, {"category_name", category},
            {"note", "n"},  {"payment_type", payment}};
}

// A fingerprint such as "12/3/3", compared before and after a call. It catches rows added or
// removed, not rows changed in place, so balances need their own check.
std::string counts(TestApp& app) {
    return app.scalar("SELECT (SELECT COUNT(*) FROM categories) || '/' || (SELECT COUNT(*) FROM transactions) || '/' || "
                      "(SELECT COUNT(*) FROM account_ledger)");
}

// Holds the time still for one scope. The hook is shared by the whole process, so the destructor
// clears it even when a failed ASSERT leaves the test early; otherwise later tests would run at
// this time.
class FixedClock {
public:
    explicit FixedClock(clock::TimePoint t) {
        clock::set_now_for_tests([t] { return t; });
    }
    ~FixedClock() { clock::set_now_for_tests({}); }
};

TEST(CsvImport, GoodRowsLandBadRowsAreReportedInOrder) {
    TestApp app;
    const auto account = add_account_in(app, "USD");
    {
        auto db = app.db();
        // A fixed rate makes the expected base amounts computable by hand: 20 * 83 = 1660 and 1.23
        // * 83 = 102.09.
        ASSERT_TRUE(db->exec("UPDATE exchange_rates SET rate = 83 WHERE from_currency = 'USD' AND to_currency = 'INR'").ok());
    }
    // Only the row with an empty date uses the clock: it is stored under this moment's local
    // timestamp.
    const auto now = clock::TimePoint{} + std::chrono::seconds(1788000000);
    FixedClock fixed(now);
    // Type ignores case but not spaces, so "EXPENSE" passes and " income" does not, while dates
    // and category names are trimmed. Row 7 is wrong in both amount and type and is reported for
    // its amount, which fixes the order of those checks.
    const Json rows = Json::array({
        row("2026-09-01", 10.005, "Income", "Coffee"),
        row("2026-09-02", 0, "expense"),
        row("2026-09-03", -5, "expense"),
        row("2026-09-04", 12.5, " income"),
        row("", 20, "EXPENSE", " coffee ", nullptr),
        row("  2026-09-06 ", 1.234, "income", "food", ""),
        row("2026-09-07", -0.25, "Bogus"),
        row("2026-09-08", 3, "salary"),
    });
    const Json result = app.ok("import_csv_transactions", {{"payload", {{"target_account_id", account}, {"rows", rows}}}});
    EXPECT_EQ(result.dump(), Json({{"imported_count", 3},
                                   {"failed_rows",
                                    {"Row 2: Amount must be greater than 0 (got 0)",
                                     "Row 3: Amount must be greater than 0 (got -5)",
                                     "Row 4: Invalid transaction type ' income' (must be 'income' or 'expense')",
                                     "Row 7: Amount must be greater than 0 (got -0.25)",
                                     "Row 8: Invalid transaction type 'salary' (must be 'income' or 'expense')"}}})
                                 .dump());

    // One "Coffee" of the first row's kind serves both spellings; "food" finds the expense category Food.
    EXPECT_EQ(app.scalar("SELECT COUNT(*) || ' ' || kind || ' ' || icon || ' ' || color FROM categories "
                         "WHERE LOWER(name) = 'coffee'"),
              "1 income Tag #10b981");
    const std::string coffee = app.scalar("SELECT id FROM categories WHERE name = 'Coffee'");
    const std::string food = app.scalar("SELECT id FROM categories WHERE name = 'Food'");
    const std::string stamp = clock::local_timestamp(now);
    // `offset` counts imported rows, not input rows: offset 1 is input row 5, because rows 2 to 4
    // were refused. No account is filtered on, so the query relies on the book holding no other
    // transactions. A null in a joined column would turn the entire text null and fail the
    // comparison.
    auto stored = [&](int offset) {
        return app.scalar(
            "SELECT t.type || '|' || t.amount || '|' || t.base_amount || '|' || t.exchange_rate_used || '|' || "
            "t.category_id || '|' || t.payment_type || '|' || t.txn_date || '|' || t.note || '|' || t.is_confirmed || "
            "'|' || l.txn_type || '|' || l.amount || '|' || l.reference_type || '|' || l.txn_date "
            "FROM transactions t JOIN account_ledger l ON l.reference_id = t.id AND l.reference_type = 'transaction' "
            "ORDER BY t.id LIMIT 1 OFFSET " + std::to_string(offset));
    };
    // The double nearest 10.005 lies just above it, so it rounds to 10.01; the base amount is round2(10.01 * 83).
    EXPECT_EQ(stored(0), "income|10.01|830.83|83.0|" + coffee + "|other|2026-09-01|n|1|income|10.01|transaction|2026-09-01");
    // The transaction keeps a positive amount beside its type, while the ledger carries the sign:
    // 20.0 against -20.0. This expense also reuses the income category Coffee, as the lookup goes
    // by name and not by kind.
    EXPECT_EQ(stored(1), "expense|20.0|1660.0|83.0|" + coffee + "|other|" + stamp + "|n|1|expense|-20.0|transaction|" + stamp);
    // An empty payment type is stored empty, hence the two bars side by side; the null of the
    // other rows became "other".
    EXPECT_EQ(stored(2), "income|1.23|102.09|83.0|" + food + "||2026-09-06|n|1|income|1.23|transaction|2026-09-06");

    // One rebuild at the end leaves the running balances and the account's balance consistent.
    EXPECT_EQ(app.scalar("SELECT group_concat(balance_after, ',') FROM (SELECT balance_after FROM account_ledger "
                         "WHERE account_id = " + std::to_string(account) + " ORDER BY id)"),
              "10.01,-9.99,-8.76");
    // From zero: 10.01 - 20 = -9.99, then + 1.23 = -8.76. The account must agree with the last
    // running balance of the ledger.
    EXPECT_EQ(app.scalar("SELECT current_balance FROM accounts WHERE id = " + std::to_string(account)), "-8.76");
}

TEST(CsvImport, WholeCallFailuresLeaveNothingBehind) {
    TestApp app;
    const auto account = add_account_in(app, "INR");
    const std::string before = counts(app);
    struct Case {
        const char* setup;  // SQL run first ("" = none)
        std::int64_t account;
        const char* error;
    };
    // The trigger stays on the connection once created, so its case must come last; a case after
    // it would meet the locked balance too.
    const Case cases[] = {
        {"", 999, "Target account not found"},
        // A failed balance rebuild rolls back the rows and the categories created for them.
        {"CREATE TEMP TRIGGER stop_balance BEFORE UPDATE OF current_balance ON accounts "
         "BEGIN SELECT RAISE(ABORT, 'balance is locked'); END",
         account, "balance is locked"},
    };
    for (const auto& c : cases) {
        if (*c.setup) {
            auto db = app.db();
            ASSERT_TRUE(db->exec(c.setup).ok());
        }
        // Both rows are valid and one names a new category, so the error can only come from the
        // call as a whole, and a category left behind would change the first of the counts.
        const Json payload = {{"target_account_id", c.account},
                              {"rows", {row("2026-01-01", 5, "expense", "Brand New"), row("2026-01-02", 7, "income")}}};
        EXPECT_EQ(app.err("import_csv_transactions", {{"payload", payload}}), c.error);
        EXPECT_EQ(counts(app), before) << c.error;
    }
    // The connection is usable again afterwards (no transaction left open).
    EXPECT_TRUE(app.call("get_categories").ok());
}

TEST(CsvImport, RowFailuresSkipTheRowOnly) {
    TestApp app;
    const auto account = add_account_in(app, "INR");
    // Read before anything is imported, so the final check can demand exactly one more
    // transaction.
    const std::string opening = app.scalar("SELECT COUNT(*) FROM transactions");

    // An empty list imports nothing and writes nothing.
    const std::string before = counts(app);
    EXPECT_EQ(app.ok("import_csv_transactions", {{"payload", {{"target_account_id", account}, {"rows", Json::array()}}}})
                  .dump(),
              R"({"imported_count":0,"failed_rows":[]})");
    EXPECT_EQ(counts(app), before);

    // A default category that does not exist fails the insert of the rows that rely on it.
    {
        auto db = app.db();
        // Ledger amounts are signed, so the expense of 500 arrives as -500 and trips the trigger,
        // while the income of 7 passes. The failure comes after the row's transaction was
        // inserted, which is the step that has to be undone.
        ASSERT_TRUE(db->exec("CREATE TEMP TRIGGER no_big BEFORE INSERT ON account_ledger WHEN NEW.amount < -100 "
                             "BEGIN SELECT RAISE(ABORT, 'too big'); END")
                        .ok());
    }
    // Row 1 names no category and falls back to the missing id 4242. Row 2 is spared because it
    // names its own, and row 3 gets past the category step only to fail at the ledger.
    const Json payload = {{"target_account_id", account},
                          {"default_category_id", 4242},
                          {"rows",
                           {row("2026-01-01", 5, "expense"), row("2026-01-02", 7, "income", "Bonus"),
                            row("2026-01-03", 500, "expense", "Deposit")}}};
    const Json result = app.ok("import_csv_transactions", {{"payload", payload}});
    EXPECT_EQ(result["imported_count"], 1);
    EXPECT_EQ(result["failed_rows"], Json({"Row 1: Database insert failed: FOREIGN KEY constraint failed",
                                           "Row 3: Ledger insertion failed: too big"}));
    // The row whose ledger insert failed leaves no transaction behind; the category made for it stays.
    EXPECT_EQ(app.scalar("SELECT kind FROM categories WHERE name = 'Deposit'"), "expense");
    // Row 2 alone adds a transaction. A count of two more would mean that row 3 kept its
    // transaction without a ledger entry.
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM transactions"), std::to_string(std::stoi(opening) + 1));
    EXPECT_EQ(app.scalar("SELECT current_balance FROM accounts WHERE id = " + std::to_string(account)), "7.0");
}

// A row without a category name, or with one of white space only, takes the import's default category;
// a named one finds or makes its own.
TEST(CsvImport, RowsWithoutACategoryNameTakeTheDefault) {
    TestApp app;
    const auto account = add_account_in(app, "INR");
    const std::string food = app.scalar("SELECT id FROM categories WHERE name = 'Food'");
    const std::string categories = app.scalar("SELECT COUNT(*) FROM categories");
    // Null, white space and an empty string are the three ways to name nothing; "food" reaches the
    // same category by a lookup that ignores case, so four equal ids are expected.
    const Json rows = Json::array({row("2026-02-01", 1, "expense"), row("2026-02-02", 2, "expense", " \t "),
                                   row("2026-02-03", 3, "expense", ""), row("2026-02-04", 4, "expense", "food")});
    const Json result = app.ok("import_csv_transactions",
                               {{"payload", {{"target_account_id", account}, {"default_category_id", std::stoll(food)},
                                             {"rows", rows}}}});
    EXPECT_EQ(result["imported_count"], 4);
    EXPECT_EQ(app.scalar("SELECT group_concat(category_id, ',') FROM (SELECT category_id FROM transactions "
                         "WHERE account_id = " + std::to_string(account) + " ORDER BY id)"),
              food + "," + food + "," + food + "," + food);
    // An unchanged count shows that the blank names did not create a blank category and that
    // "food" did not create a second Food.
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM categories"), categories);
    EXPECT_EQ(app.scalar("SELECT current_balance FROM accounts WHERE id = " + std::to_string(account)), "-10.0");
}

// A row's amount can fit while its amount in the base currency does not: that row is refused with the
// amount as sent, and a row whose conversion lands just within the bound is imported.
TEST(CsvImport, ARowWhoseBaseAmountPassesTheBoundIsRefused) {
    TestApp app;
    const auto account = add_account_in(app, "USD");
    {
        auto db = app.db();
        // Replacing works whether or not a rate for the pair is already there. At a rate of 2 the
        // bound is crossed between two amounts that are themselves only half of it.
        ASSERT_TRUE(db->exec("INSERT OR REPLACE INTO exchange_rates (from_currency, to_currency, rate) "
                             "VALUES ('USD', 'INR', 2)").ok());
    }
    // Doubled, the first amount gives 90071992547409.92, one cent past the bound, and the second
    // gives 90071992547409.88, just inside it. The refused row names a category so that the last
    // check can tell whether refusal came before the category was made.
    const Json rows = Json::array({row("2026-01-01", 45035996273704.96, "income", "Windfall"),
                                   row("2026-01-02", 45035996273704.94, "income")});
    const Json result = app.ok("import_csv_transactions", {{"payload", {{"target_account_id", account}, {"rows", rows}}}});
    EXPECT_EQ(result.dump(), Json({{"imported_count", 1},
                                   {"failed_rows", {"Row 1: Amount is too large (got 45035996273704.96)"}}})
                                 .dump());
    // The amounts are compared inside SQL because SQLite's conversion to text keeps fewer digits
    // than they have. The result is "1" only for exactly one matching row; two matches would give
    // "1,1".
    EXPECT_EQ(app.scalar("SELECT group_concat(amount = 45035996273704.94 AND base_amount = 90071992547409.88 AND "
                         "txn_date = '2026-01-02') FROM transactions WHERE account_id = " + std::to_string(account)),
              "1");
    // The refused row made no category.
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM categories WHERE name = 'Windfall'"), "0");
}

TEST(CsvImport, OnlyDatesTheQueriesCanReadAreStored) {
    TestApp app;
    const auto account = add_account_in(app, "INR");
    struct Case {
        const char* date;
        const char* stored;  // nullptr: the row is refused
    };
    // Accepted dates are stored as written apart from the outer spaces: the "T" and the fraction
    // stay. The two 29 February rows differ only in the year, 2024 being a leap year and 2023 not,
    // so the day is checked against the calendar and not just the pattern.
    const Case cases[] = {
        {"2024-02-29", "2024-02-29"},
        {" 2024-03-15 10:30 ", "2024-03-15 10:30"},
        {"2024-03-15 10:30:05", "2024-03-15 10:30:05"},
        {"2024-03-15T10:30:05.250", "2024-03-15T10:30:05.250"},
        {"3/15/2016", nullptr},
        {"15/01/2024", nullptr},
        {"12-Dec-2019", nullptr},
        {"Pending", nullptr},
        {"2023-02-29", nullptr},
        {"2024-1-5", nullptr},
        {"2024/03/15", nullptr},
        {"2024-03-15 25:00", nullptr},
        // Each field of a time at its last value, then one past it.
        {"2024-03-15 23:59:59", "2024-03-15 23:59:59"},
        {"2024-03-15 24:00", nullptr},
        {"2024-03-15 10:60", nullptr},
        {"2024-03-15 10:30:60", nullptr},
        {"2024-03-15 10:30:05.", nullptr},
        {"2024-03-15 10:30 PM", nullptr},
        {"2024-03-15x", nullptr},
    };
    Json rows = Json::array();
    std::vector<std::string> stored, refused;
    for (const auto& c : cases) {
        // A refused row must not create the category it names.
        rows.push_back(row(c.date, 5, "expense", c.stored ? "Dated" : "Undated"));
        // The row has already been appended, so rows.size() is its number counted from 1, as in
        // the messages. The message repeats the date as it was sent.
        if (c.stored)
            stored.push_back(c.stored);
        else
            refused.push_back("Row " + std::to_string(rows.size()) + ": Invalid date '" + c.date +
                              "' (must be YYYY-MM-DD)");
    }
    const Json result = app.ok("import_csv_transactions", {{"payload", {{"target_account_id", account}, {"rows", rows}}}});
    // Five of the nineteen cases have a stored form, and the other fourteen must appear as
    // failures in input order.
    EXPECT_EQ(result["imported_count"], stored.size());
    EXPECT_EQ(result["failed_rows"], Json(refused));

    // Built in input order and compared with the dates ordered by id, so it checks the order of
    // insertion as well as the values.
    std::string joined;
    for (const auto& date : stored) joined += (joined.empty() ? "" : "|") + date;
    EXPECT_EQ(app.scalar("SELECT group_concat(txn_date, '|') FROM (SELECT txn_date FROM transactions WHERE account_id = " +
                         std::to_string(account) + " ORDER BY id)"),
              joined);
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM categories WHERE name = 'Undated'"), "0");
}

// A file too large for one call arrives in parts; the import call that names their token imports them
// all, with the rows numbered across the parts, and the parts are used once.
TEST(CsvImportInParts, ThePartsAndTheLastCallLandAsOneImport) {
    TestApp app;
    const auto account = add_account_in(app, "INR");
    // A null token with part 1 opens a new staging and returns its token. The zero amount in the
    // second row is accepted here and counted in staged_rows, since rows are not validated until
    // the import.
    const Json first = app.ok("stage_csv_import_rows",
                              {{"part", {{"staging_token", nullptr}, {"part", 1},
                                         {"rows", {row("2026-03-01", 10, "income", "Parted"), row("2026-03-02", 0, "expense")}}}}});
    const std::string token = first["staging_token"];
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(first["staged_rows"], 2);
    // staged_rows is the running total over the parts: 2 from the first and 1 from this one.
    EXPECT_EQ(app.ok("stage_csv_import_rows",
                     {{"part", {{"staging_token", token}, {"part", 2}, {"rows", {row("2026-03-03", 4, "expense")}}}}})["staged_rows"],
              3);
    // The rows of this call follow the staged ones. Part 1 holds rows 1 and 2, part 2 holds row 3,
    // and these are rows 4 and 5, so the bogus type is reported as row 4.
    const Json result = app.ok("import_csv_transactions",
                               {{"payload", {{"target_account_id", account}, {"staging_token", token},
                                             {"rows", {row("2026-03-04", 1, "bogus"), row("2026-03-05", 2.5, "expense")}}}}});
    EXPECT_EQ(result.dump(), Json({{"imported_count", 3},
                                   {"failed_rows",
                                    {"Row 2: Amount must be greater than 0 (got 0)",
                                     "Row 4: Invalid transaction type 'bogus' (must be 'income' or 'expense')"}}})
                                 .dump());
    EXPECT_EQ(app.scalar("SELECT group_concat(txn_date, ',') FROM (SELECT txn_date FROM transactions WHERE account_id = " +
                         std::to_string(account) + " ORDER BY id)"),
              "2026-03-01,2026-03-03,2026-03-05");
    // 10 - 4 - 2.5 = 3.5: the income of part 1, the expense of part 2 and the expense of the last
    // call in one balance.
    EXPECT_EQ(app.scalar("SELECT current_balance FROM accounts WHERE id = " + std::to_string(account)), "3.5");

    // Used once: the same token again imports nothing more.
    const std::string after = counts(app);
    // An empty row list is normally a successful import of nothing, so the error here comes from
    // the spent token alone.
    EXPECT_EQ(app.err("import_csv_transactions",
                      {{"payload", {{"target_account_id", account}, {"staging_token", token}, {"rows", Json::array()}}}}),
              "The earlier parts of this import are no longer held (a part failed or another import started): "
              "nothing was imported");
    EXPECT_EQ(counts(app), after);
}

// Whatever goes wrong in any part, or in the last call, nothing of the file is in the book, and no later
// part or import can finish it.
TEST(CsvImportInParts, AFailureInALaterPartLeavesNothing) {
    const char* const gone =
        "The earlier parts of this import are no longer held (a part failed or another import started): nothing was imported";
    struct Case {
        const char* name;
        const char* setup;       // SQL run after part 1 is staged ("" = none)
        std::int64_t part2;      // the number part 2 is sent with
        bool other_import;       // another import starts after part 1
        const char* part2_error;  // nullptr: part 2 is taken
        const char* import_error;
    };
    // The second case sends number 3 while 2 is due. In the first three cases part 2 itself is
    // refused and the import then finds the token gone; in the fourth both parts are held and the
    // failure comes at the very end, after the rows were written.
    const Case cases[] = {
        {"a row of part 2 cannot be stored",
         "CREATE TEMP TRIGGER poison BEFORE INSERT ON csv_import_staged_rows WHEN NEW.note = 'poison' "
         "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END",
         2, false, "disk trouble", gone},
        {"part 2 is sent twice as part 1's successor", "", 3, false,
         "Part 3 of this import came out of order (part 2 was expected): nothing was imported", gone},
        {"another import started", "", 2, true, gone, gone},
        {"the balance rebuild of the last call fails",
         "CREATE TEMP TRIGGER stop_balance BEFORE UPDATE OF current_balance ON accounts "
         "BEGIN SELECT RAISE(ABORT, 'balance is locked'); END",
         2, false, nullptr, "balance is locked"},
    };
    // Each case needs a new application, because temporary triggers and staged rows would
    // otherwise carry over into the next one.
    for (const auto& c : cases) {
        TestApp app;
        const auto account = add_account_in(app, "INR");
        const std::string before = counts(app);
        // The new category name matters: had part 1 been written to the book ahead of the import,
        // the counts would differ.
        const std::string token = app.ok("stage_csv_import_rows",
                                         {{"part", {{"staging_token", nullptr}, {"part", 1},
                                                    {"rows", {row("2026-04-01", 5, "expense", "Made For Part One")}}}}})["staging_token"];
        if (*c.setup) {
            auto db = app.db();
            ASSERT_TRUE(db->exec(c.setup).ok()) << c.name;
        }
        // Opening a second staging drops the first, so the old token is dead before part 2 is
        // sent.
        if (c.other_import)
            app.ok("stage_csv_import_rows", {{"part", {{"staging_token", nullptr}, {"part", 1}, {"rows", {row("2026-05-01", 9, "income")}}}}});
        Json part2 = {{"staging_token", token}, {"part", c.part2},
                      {"rows", {row("2026-04-02", 6, "expense"), row("2026-04-03", 7, "income")}}};
        // Only the trigger of the first case reacts to this note. It sits on the second row, so
        // the part fails after its first row was stored and both that row and part 1 have to go.
        part2["rows"][1]["note"] = "poison";
        if (c.part2_error)
            EXPECT_EQ(app.err("stage_csv_import_rows", {{"part", part2}}), c.part2_error) << c.name;
        else
            app.ok("stage_csv_import_rows", {{"part", part2}});
        // Sent even when part 2 was refused, as a client that ignored the error would do; these
        // valid rows must not be imported on their own.
        const Json last = {{"target_account_id", account}, {"staging_token", token}, {"rows", {row("2026-04-04", 8, "income")}}};
        EXPECT_EQ(app.err("import_csv_transactions", {{"payload", last}}), c.import_error) << c.name;
        EXPECT_EQ(counts(app), before) << c.name;
        // Nor can the rest of the file be sent on under the old token.
        EXPECT_EQ(app.err("stage_csv_import_rows", {{"part", {{"staging_token", token}, {"part", 3}, {"rows", Json::array()}}}}),
                  gone)
            << c.name;
        // With another import open, its single row must survive the errors raised under the old
        // token. In the other cases nothing may stay staged, even after the failed rebuild.
        EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM temp.csv_import_staged_rows"), c.other_import ? "1" : "0") << c.name;
    }
}

TEST(CsvImportInParts, DiscardingDropsOnlyItsOwnStaging) {
    TestApp app;
    // A null token every time, so a second call begins a new import and does not extend the first.
    const auto stage = [&] {
        return app.ok("stage_csv_import_rows",
                      {{"part", {{"staging_token", nullptr}, {"part", 1}, {"rows", {row("2026-06-01", 1, "income")}}}}})
            ["staging_token"]
                .get<std::string>();
    };
    const std::string old_token = stage();
    const std::string token = stage();
    EXPECT_NE(old_token, token);
    // Refused for lack of a part 1. The staging already open must survive it, which the next count
    // confirms.
    EXPECT_EQ(app.err("stage_csv_import_rows", {{"part", {{"staging_token", nullptr}, {"part", 2}, {"rows", Json::array()}}}}),
              "The first part of an import must be part 1 (got 2)");
    // Discarding a token that was replaced succeeds without effect. The count stays 1, the row of
    // the newer staging; it would be 2 if the older row were still held, and 0 if any token could
    // discard.
    app.ok("discard_csv_import", {{"stagingToken", old_token}});
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM temp.csv_import_staged_rows"), "1");
    app.ok("discard_csv_import", {{"stagingToken", token}});
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM temp.csv_import_staged_rows"), "0");
}

}  // namespace
}  // namespace tavrine
