/*
 * Drives the account commands through a TestApp and checks both their answers and the rows they
 * leave in the database. Each test makes its own app and adds its accounts first. Where no command
 * of these tests makes the needed state, such as a bill or a failing write, SQL is run directly
 * through app.db(). Expected texts are compared whole, so a changed error message or number format
 * shows up here.
 */
#include <gtest/gtest.h>

#include "accounts/money_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

// One create_account payload and what should come of it. Success and refusal share the one text
// field, so a single table covers both.
struct CreateCase {
    Json payload;
    const char* outcome;  // the stored name|currency|opening|current, or the error text
};

// Halves round away from zero: 0.125 gives 0.13 and -0.125 gives -0.13. 1.005 gives 1.0 because
// the nearest double lies just below it. The name loses outer white space, the no-break space
// included, while the currency is only upper-cased, so " inr" keeps its blank and "" is accepted.
// Types must match exactly, in case and spacing.
TEST(Accounts, CreationTrimsRoundsAndWritesTheOpeningRow) {
    TestApp app;
    const CreateCase cases[] = {
        {{{"name", "  Savings \u00a0"}, {"type", "bank"}, {"currency", "usd"}, {"opening_balance", 0.125}},
         "Savings|USD|0.13|0.13"},
        {{{"name", "Debt"}, {"type", "credit_card"}, {"currency", " inr"}, {"opening_balance", -0.125}},
         "Debt| INR|-0.13|-0.13"},
        {{{"name", "Coins"}, {"type", "cash"}, {"currency", ""}, {"opening_balance", 1.005}}, "Coins||1.0|1.0"},
        {{{"name", "Loan"}, {"type", "other"}, {"currency", "eur"}, {"opening_balance", -500}}, "Loan|EUR|-500.0|-500.0"},
        {{{"name", " \t "}, {"type", "Bank"}, {"currency", "INR"}, {"opening_balance", 1}}, "Account name cannot be empty"},
        {{{"name", "X"}, {"type", "Bank"}, {"currency", "INR"}, {"opening_balance", 1}}, "Invalid account type: Bank"},
        {{{"name", "X"}, {"type", " bank"}, {"currency", "INR"}, {"opening_balance", 1}}, "Invalid account type:  bank"},
    };
    for (const auto& c : cases) {
        auto r = app.call("create_account", {{"payload", c.payload}});
        // dump() keeps the way a number is written, so a balance that came back as the integer 1
        // would not equal the expected 1.0.
        const std::string got =
            r ? (*r)["name"].get<std::string>() + "|" + (*r)["currency"].get<std::string>() + "|" +
                    (*r)["opening_balance"].dump() + "|" + (*r)["current_balance"].dump()
              : r.error();
        EXPECT_EQ(got, c.outcome) << c.payload.dump();
        if (r) {
            const auto id = (*r)["id"].get<std::int64_t>();
            const std::string opening = (*r)["opening_balance"].dump();
            // The opening row carries the rounded amount, not the one sent, and its reference_id
            // is the account's own id.
            EXPECT_EQ(ledger_rows(app, id), Rows{"opening " + opening + " " + opening + " account"});
            EXPECT_EQ(app.scalar("SELECT reference_id FROM account_ledger WHERE account_id = " + std::to_string(id)),
                      std::to_string(id));
        }
    }
    // Four of the seven payloads are accepted; the three refused ones must leave no row in either
    // table.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM accounts"), "4");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM account_ledger"), "4");
}

TEST(Accounts, RecordKeysAndListingOrder) {
    TestApp app;
    const auto a = add_account(app, "A");
    const auto b = add_account(app, "B");
    const auto c = add_account(app, "A");  // names need not be unique
    app.ok("archive_account", {{"id", a}, {"archive", true}});
    // Archiving an account that is already archived succeeds; only an unknown id is an error.
    app.ok("archive_account", {{"id", a}, {"archive", true}});
    EXPECT_EQ(app.err("archive_account", {{"id", 999}, {"archive", true}}), "Account not found");
    const Json all = app.ok("get_accounts", {{"includeArchived", true}});
    ASSERT_EQ(all.size(), 3u);
    // The archived account goes last although it was made first. Among the others B stands before
    // the second A, so the order follows creation and not the name.
    EXPECT_EQ(all[0]["id"], b);
    EXPECT_EQ(all[1]["id"], c);
    EXPECT_EQ(all[2]["id"], a);
    // The flag is the number 1, not true.
    EXPECT_EQ(all[2]["is_archived"], 1);
    std::vector<std::string> keys;
    for (auto it = all[0].begin(); it != all[0].end(); ++it) keys.push_back(it.key());
    // Comparing vectors checks the order of the keys too, so moving, adding or dropping a field of
    // the record fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "type", "currency", "opening_balance", "current_balance",
                                              "icon", "color", "is_archived", "created_at"}));
    EXPECT_EQ(app.ok("get_accounts", {{"includeArchived", false}}).size(), 2u);
    app.ok("archive_account", {{"id", a}, {"archive", false}});
    // Once unarchived, the account takes its first place again.
    EXPECT_EQ(app.ok("get_accounts", {{"includeArchived", false}})[0]["id"], a);
}

// An edit replaces the labels as a whole: icon and color, left out of the payload, become null.
// The opening_balance of 5 is ignored, and changing INR to USD converts nothing, so 1000 stays
// 1000.
TEST(Accounts, EditingRelabelsWithoutTouchingMoney) {
    TestApp app;
    Json created = app.ok("create_account", {{"payload",
                                              {{"name", "Main"}, {"type", "bank"}, {"currency", "INR"},
                                               {"opening_balance", 1000}, {"icon", "bank"}, {"color", "#fff"}}}});
    const auto id = created["id"].get<std::int64_t>();
    Json edited = app.ok("update_account", {{"id", id},
                                            {"payload",
                                             {{"name", " Main USD "}, {"type", "cash"}, {"currency", "usd"},
                                              {"opening_balance", 5}}}});
    EXPECT_EQ(edited["name"], "Main USD");
    EXPECT_EQ(edited["currency"], "USD");
    EXPECT_EQ(edited["opening_balance"], 1000.0);
    EXPECT_EQ(edited["current_balance"], 1000.0);
    EXPECT_TRUE(edited["icon"].is_null());
    EXPECT_TRUE(edited["color"].is_null());
    EXPECT_EQ(edited["created_at"], created["created_at"]);
    const Json p = {{"name", "X"}, {"type", "bank"}, {"currency", "INR"}};
    EXPECT_EQ(app.err("update_account", {{"id", 999}, {"payload", p}}), "Account not found");
    // Both the name and the type are wrong here; the answer shows that the name is checked first.
    EXPECT_EQ(app.err("update_account", {{"id", id}, {"payload", {{"name", ""}, {"type", "x"}, {"currency", "INR"}}}}),
              "Account name cannot be empty");
}

// Sets up one account for each kind of reference that blocks deletion, plus one with none. An
// account with several references is refused for the first kind found, so the order of the guards
// is part of what is tested.
TEST(Accounts, DeletionGuardsNameTheFirstReferenceFound) {
    TestApp app;
    const auto used = add_account(app, "Used");
    const auto target = add_account(app, "Target only");
    const auto billed = add_account(app, "Billed");
    const auto ruled = add_account(app, "Ruled");
    const auto indebted = add_account(app, "Indebted");
    const auto held = add_account(app, "Held");
    const auto saved_for = add_account(app, "Saved for");
    const auto free = add_account(app, "Free", "INR", 10);
    // A transfer counts against both its ends: the account that only receives is refused with the
    // same text as the sender.
    add_transaction(app, transfer(used, target, 5));
    {
        auto db = app.db();
        // ruled gets a bill as well as its recurring rule, so that two guards apply to it at once.
        for (auto id : {billed, ruled})
            ASSERT_TRUE(db->run("INSERT INTO bills (name, amount, due_date, account_id) VALUES ('B', 1, '2024-01-01', ?1)",
                                id).ok());
        ASSERT_TRUE(db->run("INSERT INTO recurring_rules (name, account_id, type, amount, frequency, next_due_date)"
                            " VALUES ('R', ?1, 'expense', 1, 'monthly', '2024-01-01')",
                            ruled).ok());
        ASSERT_TRUE(db->run("INSERT INTO debts (name, principal, current_balance, account_id) VALUES ('D', 1, 1, ?1)",
                            indebted).ok());
        ASSERT_TRUE(db->run("INSERT INTO investment_holdings (account_id, asset_type, symbol, quantity, avg_buy_price,"
                            " last_price) VALUES (?1, 'stock', 'S', 1, 1, 1)",
                            held).ok());
        ASSERT_TRUE(db->run("INSERT INTO goals (name, target_amount, account_id) VALUES ('Trip', 100, ?1)", saved_for).ok());
    }
    const std::string transactions =
        "Cannot delete account with existing transactions. Please archive it instead to preserve financial history.";
    const std::pair<std::int64_t, std::string> cases[] = {
        {used, transactions},
        {target, transactions},
        {billed, "Cannot delete account associated with existing bills. Please reassign or delete those bills first."},
        {ruled, "Cannot delete account associated with existing bills. Please reassign or delete those bills first."},
        {indebted, "Cannot delete account associated with debt tracking. Please settle or delete those debts first."},
        {held, "Cannot delete account associated with investment holdings. Please move or delete those holdings first."},
        {saved_for, "Cannot delete account associated with savings goals. Please reassign or delete those goals first."},
    };
    // For ruled the bills text is expected, which puts the bills guard before the one for rules.
    for (const auto& [id, text] : cases) EXPECT_EQ(app.err("delete_account", {{"id", id}}), text) << id;
    {
        auto db = app.db();
        // With the bill gone only the rule is left, and the refusal changes to name it.
        ASSERT_TRUE(db->run("DELETE FROM bills WHERE account_id = ?1", ruled).ok());
    }
    EXPECT_EQ(app.err("delete_account", {{"id", ruled}}),
              "Cannot delete account associated with recurring rules. Please reassign or delete those rules first.");
    // The refused delete kept the opening row.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM account_ledger WHERE account_id = " + std::to_string(held)), "1");

    // An opening balance of 10 and its ledger row do not block deletion; the row goes with the
    // account.
    app.ok("delete_account", {{"id", free}});
    EXPECT_EQ(app.err("delete_account", {{"id", 999}}), "Account not found");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM accounts WHERE id = " + std::to_string(free)), "0");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM account_ledger WHERE account_id = " + std::to_string(free)), "0");
}

// One write made to fail, the command that runs into it and the error it should answer.
struct ForcedFailure {
    const char* trigger;  // makes one step fail
    const char* command;
    Json args;
    const char* error;
};

// Creation and deletion are all-or-nothing; editing and archiving report their own step.
TEST(Accounts, FailingStepsAreReportedAndRolledBack) {
    TestApp app;
    const auto kept = add_account(app, "Kept", "INR", 10);
    const Json create = {{"payload", {{"name", "New"}, {"type", "cash"}, {"currency", "INR"}, {"opening_balance", 5}}}};
    const Json edit = {{"id", kept}, {"payload", {{"name", "Renamed"}, {"type", "cash"}, {"currency", "INR"}}}};
    // The three create cases follow its writes: the account, its opening ledger row, then the
    // balance. The last of these passes the database's text on without a prefix. Deletion has two
    // writes, ledger first.
    const ForcedFailure cases[] = {
        {"BEFORE INSERT ON accounts", "create_account", create, "Failed to insert account: boom"},
        {"BEFORE INSERT ON account_ledger", "create_account", create, "Failed to insert opening ledger row: boom"},
        {"BEFORE UPDATE OF current_balance ON accounts", "create_account", create, "boom"},
        {"BEFORE UPDATE OF name ON accounts", "update_account", edit, "Failed to update account: boom"},
        {"BEFORE UPDATE OF is_archived ON accounts", "archive_account", {{"id", kept}, {"archive", true}},
         "Failed to archive account: boom"},
        {"BEFORE DELETE ON account_ledger", "delete_account", {{"id", kept}}, "Failed to clean account ledger: boom"},
        {"BEFORE DELETE ON accounts", "delete_account", {{"id", kept}}, "Failed to delete account: boom"},
    };
    for (const auto& c : cases) {
        {
            auto db = app.db();
            // RAISE(ABORT) undoes only the statement that fired the trigger. Earlier statements of
            // the same transaction stand until the command rolls them back, which is what the
            // checks after the call look for.
            ASSERT_TRUE(db->exec(("CREATE TRIGGER fail " + std::string(c.trigger) +
                                  " BEGIN SELECT RAISE(ABORT, 'boom'); END;").c_str()).ok());
        }
        EXPECT_EQ(app.err(c.command, c.args), c.error) << c.trigger;
        {
            auto db = app.db();
            // Dropped before the next round, which reuses the name, so that just one step fails at
            // a time.
            ASSERT_TRUE(db->exec("DROP TRIGGER fail").ok());
        }
        // One comparison catches both a leftover "New" and a name changed to "Renamed".
        EXPECT_EQ(app.scalar("SELECT group_concat(name) FROM accounts"), "Kept") << c.trigger;
        // Matters most for the last case, where the ledger row was already deleted when deleting
        // the account failed: it must be back.
        EXPECT_EQ(ledger_rows(app, kept), Rows{"opening 10.0 10.0 account"}) << c.trigger;
    }
    // A created row that cannot be read back is not kept either.
    {
        auto db = app.db();
        // Here the insert itself succeeds, and the trigger then blanks created_at, so the failure
        // comes only when the command reads the new row back.
        ASSERT_TRUE(db->exec("CREATE TRIGGER blank AFTER INSERT ON accounts BEGIN"
                             " UPDATE accounts SET created_at = NULL WHERE id = new.id; END;").ok());
    }
    EXPECT_EQ(app.err("create_account", create),
              "Failed to fetch created account: column `created_at` holds null where text was expected");
    // Only Kept and its opening row remain, so the failed read undid the finished writes as well.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM accounts"), "1");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM account_ledger"), "1");
}

}  // namespace
}  // namespace tavrine
