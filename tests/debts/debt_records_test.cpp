/*
 * Drives the debt commands by name with JSON arguments and checks both the replies and the rows
 * they leave in the database. Tests create debts and accounts through the fixture helpers, then
 * expect a result through ok or an exact error text through err. Where a test needs a state of its
 * own making, it writes SQL through app.db(), in an inner block so that the handle is gone before
 * the next command runs. Each test, and each case of the update table, starts a fresh TestApp, so
 * row counts and ids start anew. The test for repeated keys goes through a Dispatcher instead,
 * because it has to send raw text.
 */
#include <future>

#include "debts/debt_fixture.h"
#include "app/dispatcher.h"
#include "app/commands.h"

namespace tavrine::testing {
namespace {

// The balance of 40 differs from the principal of 100, so a stored edit can be told apart from a
// debt that was just created.
Json update_payload(const std::string& name = "Loan") {
    return {{"name", name}, {"principal", 100}, {"current_balance", 40}, {"interest_rate", 9}, {"is_active", 1}};
}

// Active debts first, the newest first within each group; stored NULLs read as their defaults and a row
// that cannot be read is left out.
TEST(DebtRecords, ListOrderDefaultsAndUnreadableRows) {
    TestApp app;
    {
        auto db = app.db();
        // Insertion order gives the ids: settled 1, old 2, broken 3, new 4. The principal 'abc'
        // stays text in the row and cannot be read as a number. The row 'old' names its columns
        // just to store NULLs in them, where leaving them out would let column defaults apply.
        ASSERT_TRUE(db->exec("INSERT INTO debts (name, principal, current_balance, is_active) VALUES ('settled', 1, 0, 0);"
                             "INSERT INTO debts (name, principal, current_balance, total_borrowed, total_paid,"
                             " debt_type, min_payment) VALUES ('old', 2, 2, NULL, NULL, NULL, NULL);"
                             "INSERT INTO debts (name, principal, current_balance) VALUES ('broken', 'abc', 3);"
                             "INSERT INTO debts (name, principal, current_balance) VALUES ('new', 4, 4);").ok());
    }
    const Json list = app.ok("get_debts");
    // Four rows are stored and three listed: 'broken' is dropped without failing the command.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["name"], "new");
    EXPECT_EQ(list[1]["name"], "old");
    EXPECT_EQ(list[2]["name"], "settled");
    // Comparing the dumped text also fixes the order of the keys and the form of the numbers, 2.0
    // and not 2. The four stored NULLs come back as 0.0, 0.0, "personal_loan" and 0.0, while
    // due_date, account_id and notes stay null.
    EXPECT_EQ(list[1].dump(), R"({"id":2,"name":"old","principal":2.0,"current_balance":2.0,"total_borrowed":0.0,)"
                              R"("total_paid":0.0,"debt_type":"personal_loan","interest_rate":0.0,"due_date":null,)"
                              R"("min_payment":0.0,"account_id":null,"notes":null,"is_active":1})");
}

// A read that fails part-way through is an error, never a shorter list shown as the whole one.
TEST(DebtRecords, AListThatFailsPartWayIsAnError) {
    TestApp app;
    for (const char* name : {"first", "second"}) add_debt(app, debt_payload(name, 10));
    {
        // The oldest debt, listed last, cannot be produced: the statement fails once it reaches it.
        auto db = app.db();
        // The view takes over the name debts, so the command runs its usual query against it. The
        // CASE confines the failing json() call to id 1, which leaves the second debt readable.
        ASSERT_TRUE(db->exec("ALTER TABLE debts RENAME TO debts_stored;"
                             "CREATE VIEW debts AS SELECT id, name, CASE WHEN id = 1 THEN json('not json')"
                             " ELSE principal END AS principal, current_balance, total_borrowed, total_paid,"
                             " debt_type, interest_rate, due_date, min_payment, account_id, notes, is_active"
                             " FROM debts_stored;").ok());
    }
    EXPECT_EQ(app.err("get_debts"), "malformed JSON");
}

// The three rows come from three commands: creating the debt with a deposit account writes the
// draw, spending writes the expense, and repaying writes the payment. The payment is recorded last
// but dated 1 May, so it must sort last: the transaction date counts before the order of writing.
TEST(DebtRecords, HistoryIsNewestFirstWithNames) {
    // The frozen day gives the draw the same date as the spending below, which is what puts the
    // tie between them to the test.
    FrozenClock clock(kNoonMay15);
    TestApp app;
    const auto bank = add_account(app, "Bank");
    Json p = debt_payload("Card", 100);
    p["deposit_account_id"] = bank;
    const auto debt = add_debt(app, p);
    Json spend = movement(debt, 10, "2024-05-15");
    spend["category_id"] = category_id(app, "Food");
    app.ok("spend_from_debt", {{"payload", spend}});
    app.ok("record_debt_payment", {{"payload", movement(debt, 5, "2024-05-01")}});
    const Json history = app.ok("get_debt_transactions", {{"debtId", debt}});
    ASSERT_EQ(history.size(), 3u);
    // Same date: the later row first.
    EXPECT_EQ(history[0]["txn_type"], "expense");
    EXPECT_EQ(history[0]["category_name"], "Food");
    EXPECT_TRUE(history[0]["account_name"].is_null());
    EXPECT_EQ(history[1]["txn_type"], "draw");
    EXPECT_EQ(history[1]["account_name"], "Bank");
    EXPECT_TRUE(history[1]["category_name"].is_null());
    EXPECT_EQ(history[2]["txn_type"], "payment");
    EXPECT_FALSE(history[2]["created_at"].get<std::string>().empty());
    {
        auto db = app.db();
        // With no WHERE clause this clears the time on each history row, so whichever row comes
        // first below has a NULL to read. It is returned as empty text, not as null.
        ASSERT_TRUE(db->run("UPDATE debt_transactions SET created_at = NULL").ok());
    }
    EXPECT_EQ(app.ok("get_debt_transactions", {{"debtId", debt}})[0]["created_at"], "");
    // An unknown debt id has an empty history; it is not an error here, unlike in update_debt and
    // delete_debt.
    EXPECT_EQ(app.ok("get_debt_transactions", {{"debtId", 999}}), Json::array());
}

// One edit and the row it must leave: changes is laid over update_payload(), and stored is the
// whole row joined with '|'.
struct UpdateCase {
    const char* label;
    Json changes;
    const char* stored;  // name|principal|current|borrowed|paid|type|rate|due|min|account|notes|active
};

TEST(DebtRecords, UpdateStoresTheFiguresAsSent) {
    // Fields left out of the payload take defaults, not the old values: total_borrowed becomes the
    // principal sent, 100, though the debt was created with 500. Principal and balance are rounded
    // to cents (10.125 to 10.13, 12.344 to 12.34), but total_borrowed keeps 99.999. Name and notes
    // lose their outer blanks while debt_type keeps them, a blank due date becomes empty text and
    // not NULL, and is_active is stored as the number sent.
    const UpdateCase cases[] = {
        {"defaults", Json::object(), "Loan|100.0|40.0|100.0|0.0|personal_loan|9.0|NULL|0.0|NULL|NULL|1"},
        {"rounding", {{"principal", 10.125}, {"current_balance", 12.344}, {"total_borrowed", 99.999}},
         "Loan|10.13|12.34|99.999|0.0|personal_loan|9.0|NULL|0.0|NULL|NULL|1"},
        {"texts", {{"name", " Car "}, {"debt_type", " other "}, {"due_date", "  "}, {"notes", " n "},
                   {"total_paid", 60}, {"min_payment", 5}, {"is_active", 7}},
         "Car|100.0|40.0|100.0|60.0| other |9.0|''|5.0|NULL|'n'|7"},
    };
    for (const auto& c : cases) {
        TestApp app;
        const auto bank = add_account(app, "Bank", "INR", 10);
        Json created = debt_payload("Loan", 500);
        created["deposit_account_id"] = bank;
        const auto debt = add_debt(app, created);
        Json p = update_payload();
        p.update(c.changes);
        app.ok("update_debt", {{"id", debt}, {"payload", p}});
        // In SQLite joining a NULL with || makes the whole result NULL, so the columns that may be
        // NULL go through quote(). It also tells NULL from empty text, which shows as ''.
        EXPECT_EQ(app.scalar("SELECT name || '|' || principal || '|' || current_balance || '|' || total_borrowed ||"
                             " '|' || total_paid || '|' || debt_type || '|' || interest_rate || '|' || quote(due_date)"
                             " || '|' || min_payment || '|' || quote(account_id) || '|' || quote(notes) || '|' ||"
                             " is_active FROM debts"),
                  c.stored) << c.label;
        // An edit writes no history and moves no money.
        EXPECT_EQ(debt_history(app, debt).size(), 1u) << c.label;
        // The opening 10 plus the 500 drawn at creation; lowering the principal to 100 takes
        // nothing back.
        EXPECT_EQ(balance(app, bank), 510.0) << c.label;
    }
}

TEST(DebtRecords, UpdateRefusalsAndUnknownIds) {
    TestApp app;
    const auto debt = add_debt(app, debt_payload("Loan", 100));
    // A name made of blanks and tabs counts as missing.
    EXPECT_EQ(app.err("update_debt", {{"id", debt}, {"payload", update_payload(" \t")}}), "Debt name is required");
    Json bad_account = update_payload();
    bad_account["account_id"] = 999;
    // This is the database's own message, passed on unchanged: the foreign key refuses the
    // account.
    EXPECT_EQ(app.err("update_debt", {{"id", debt}, {"payload", bad_account}}), "FOREIGN KEY constraint failed");
    Json huge = update_payload();
    // 1e308 is still a finite double, so it is refused for its size and not as an unreadable
    // number.
    huge["current_balance"] = 1e308;
    EXPECT_EQ(app.err("update_debt", {{"id", debt}, {"payload", huge}}), "Debt amount is too large");
    EXPECT_EQ(app.err("update_debt", {{"id", 999}, {"payload", update_payload()}}), "Debt not found");
    EXPECT_EQ(app.err("delete_debt", {{"id", 999}}), "Debt not found");
    // The figures are still those of creation, so no refused edit left a part of itself behind.
    EXPECT_EQ(debt_figures(app, debt), "100.0 100.0 0.0 1");
}

// The page's call arrives as text; update_debt alone refuses a payload that names a key twice.
TEST(DebtRecords, UpdateRefusesAKeyGivenTwice) {
    TestApp app;
    const auto debt = add_debt(app, debt_payload("Loan", 100));
    // A parsed Json object can hold a key just once, so a repeated key would be lost before
    // app.err could send it. Going through the dispatcher keeps the argument text as written.
    CommandTable table;
    register_all_commands(table);
    Dispatcher dispatcher(table);
    dispatcher.set_context(CommandContext{&app.state(), &app.app()});
    // Turns the callback into a plain return value. The callback refers to the promise on this
    // stack frame, and get() holds the frame until the reply has been set.
    const auto send = [&](const std::string& command, const std::string& args) {
        std::promise<std::string> answer;
        dispatcher.dispatch(command, args, [&](bool ok, PrewrittenJson reply) {
            answer.set_value((ok ? "ok " : "err ") + reply.text);
        });
        return answer.get_future().get();
    };
    const std::string id = std::to_string(debt);
    EXPECT_EQ(send("update_debt", R"({"id":)" + id + R"(,"payload":{"name":"A","principal":1,"current_balance":1,)"
                                  R"("interest_rate":0,"is_active":1,"name":"B"}})"),
              "err \"invalid args `payload` for command `update_debt`: duplicate field `name`\"");
    EXPECT_EQ(app.scalar("SELECT name FROM debts"), "Loan");
    // Here the repeated key sits inside notes, so the check reaches nested objects and names the
    // inner key, while the error still speaks of the payload argument.
    EXPECT_EQ(send("update_debt", R"({"id":)" + id + R"(,"payload":{"name":"A","principal":1,"current_balance":1,)"
                                  R"("interest_rate":0,"is_active":1,"notes":{"x":1,"x":2}}})"),
              "err \"invalid args `payload` for command `update_debt`: duplicate field `x`\"");
    // The same payload without a repeated key is accepted, so the two refusals above come from the
    // repetition alone.
    EXPECT_EQ(send("update_debt", R"({"id":)" + id + R"(,"payload":{"name":"A","principal":1,"current_balance":1,)"
                                  R"("interest_rate":0,"is_active":1}})"),
              "ok null");
    EXPECT_EQ(app.scalar("SELECT name FROM debts"), "A");
    // Elsewhere the reader's general rule stands: the last of two equal keys counts.
    EXPECT_EQ(send("create_debt", R"({"payload":{"name":"X","principal":1,"interest_rate":0,"name":"Y"}})").rfind("ok ", 0),
              0u);
    EXPECT_EQ(app.scalar("SELECT name FROM debts ORDER BY id DESC LIMIT 1"), "Y");
}

// Deleting a debt removes its history but not what its draws and repayments posted to accounts.
TEST(DebtRecords, DeleteKeepsTheAccountsAndFailsWhole) {
    TestApp app;
    const auto bank = add_account(app, "Bank", "INR", 100);
    Json p = debt_payload("Loan", 300);
    p["deposit_account_id"] = bank;
    const auto debt = add_debt(app, p);
    Json repay = movement(debt, 50);
    repay["account_id"] = bank;
    app.ok("record_debt_payment", {{"payload", repay}});
    {
        // The trigger makes the removal of the debt row fail. Both history rows, the draw and the
        // repayment, must still be there afterwards.
        FailingStep fail(app, "BEFORE DELETE ON debts");
        EXPECT_EQ(app.err("delete_debt", {{"id", debt}}), "boom");
    }
    EXPECT_EQ(debt_history(app, debt).size(), 2u);

    app.ok("delete_debt", {{"id", debt}});
    EXPECT_EQ(app.ok("get_debts"), Json::array());
    EXPECT_EQ(app.ok("get_debt_transactions", {{"debtId", debt}}), Json::array());
    EXPECT_EQ(app.ok("get_transactions", {{"filter", Json::object()}}).size(), 2u);
    // 100 at the start, plus the draw of 300, minus the repayment of 50. Both postings outlive the
    // debt, so the balance stays where they left it.
    EXPECT_EQ(balance(app, bank), 350.0);
}

}  // namespace
}  // namespace tavrine::testing
