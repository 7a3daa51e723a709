/*
 * These tests edit and delete stored transactions and check what that does to the ledger, the
 * account balances and the linked tags and warranties. An edit can change the type and the
 * accounts, so the tests read the ledgers of the accounts it left as well as those it reached,
 * including later rows whose running balance depends on the changed one. Refused edits and
 * failures forced by SQLite triggers must leave the earlier state in place. Setup that bypasses
 * the commands writes to the database directly, in a block of its own that ends the handle's life
 * before the next command runs.
 */
#include <gtest/gtest.h>

#include "accounts/money_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

Json update(TestApp& app, std::int64_t id, const Json& p) { return app.ok("update_transaction", {{"id", id}, {"payload", p}}); }

TEST(UpdateTransaction, RewritesRowsAndRebuildsOldAndNewAccounts) {
    TestApp app;
    const auto a = add_account(app, "A", "INR", 100);
    const auto b = add_account(app, "B", "INR", 100);
    const auto c = add_account(app, "C", "INR", 100);
    // A's running balances start as 100, 50 and 40. Once this row leaves for B, the later expense
    // must read 90.
    const auto moved = add_transaction(app, payload(a, "expense", 50));
    add_transaction(app, payload(a, "expense", 10));  // a later row whose balance depends on the first

    // Expense on A -> income on B: A loses its row, B gains one, the later row of A is rewritten.
    Json r = update(app, moved, payload(b, "income", 50));
    EXPECT_EQ(r["type"], "income");
    EXPECT_EQ(r["account_name"], "B");
    EXPECT_EQ(ledger_rows(app, a), (Rows{"opening 100.0 100.0 account", "expense -10.0 90.0 transaction"}));
    EXPECT_EQ(ledger_rows(app, b), (Rows{"opening 100.0 100.0 account", "income 50.0 150.0 transaction"}));

    // Income -> transfer B->C: C is rebuilt as the new destination.
    update(app, moved, transfer(b, c, 30));
    // The balance is 100 - 30 = 70 and not 150 - 30, so the income that B held before has been
    // taken out first.
    EXPECT_EQ(ledger_rows(app, b), (Rows{"opening 100.0 100.0 account", "transfer_out -30.0 70.0 transaction"}));
    EXPECT_EQ(balance(app, c), 130.0);

    // Transfer -> expense on B: the old destination C is rebuilt from its remaining rows.
    Json back = update(app, moved, payload(b, "expense", 19.999));
    // The amount is rounded to two decimals before it is stored, so 19.999 becomes 20.0 and B ends
    // at 80.
    EXPECT_EQ(back["amount"], 20.0);
    EXPECT_TRUE(back["transfer_to_account_id"].is_null());
    EXPECT_EQ(ledger_rows(app, c), Rows{"opening 100.0 100.0 account"});
    EXPECT_EQ(balance(app, b), 80.0);
    // After three edits exactly one ledger row may belong to the transaction. The reference type
    // is part of the condition because opening rows keep an account id in the same column.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM account_ledger WHERE reference_type = 'transaction' AND reference_id = " + std::to_string(moved)), "1");
}

TEST(UpdateTransaction, KeepsIdentityAndReplacesTagsAndWarranty) {
    TestApp app;
    const auto a = add_account(app, "A");
    Json p = payload(a, "expense", 5);
    p["tags"] = {"x", "y"};
    Json created = app.ok("create_transaction", {{"payload", p}});
    const auto id = created["id"].get<std::int64_t>();
    {
        auto db = app.db();
        ASSERT_TRUE(db->run("INSERT INTO recurring_rules (name, account_id, type, amount, frequency, next_due_date)"
                            " VALUES ('R', ?1, 'expense', 5, 'monthly', '2024-01-01')", a).ok());
        // The rule is the first row of its table, hence id 1. The link is set behind the commands'
        // back to show that an edit keeps it.
        ASSERT_TRUE(db->run("UPDATE transactions SET recurring_rule_id = 1 WHERE id = ?1", id).ok());
    }
    Json q = payload(a, "expense", 6);
    // No category has this id. The edit is still accepted, and the reply shows a null category.
    q["category_id"] = 9999;
    q["warranty"] = {{"item_name", "Kettle"}};
    // One tag is dropped, one kept and one added: the old set x, y becomes y, z.
    q["tags"] = {"z", "y"};
    Json r = update(app, id, q);
    EXPECT_EQ(r["tags"], Json::array({"y", "z"}));
    EXPECT_EQ(r["recurring_rule_id"], 1);
    EXPECT_EQ(r["created_at"], created["created_at"]);
    EXPECT_TRUE(r["category_id"].is_null());
    EXPECT_EQ(app.scalar("SELECT count(*) FROM tags WHERE name IN ('x', 'y')"), "2");  // the tags stay
    // The id is remembered to show that the next edit changes this same warranty row and doesn't
    // replace it with a new one.
    const std::string warranty = app.scalar("SELECT id FROM warranties");
    // The payload gave no purchase date, yet the stored warranty has one.
    EXPECT_EQ(app.scalar("SELECT item_name || '|' || purchase_date FROM warranties"), "Kettle|2024-03-10");

    q["warranty"] = {{"item_name", "Kettle 2"}, {"purchase_date", "2024-01-02"}, {"notes", "boxed"},
                     {"expires_on", "2026-01-02"}};
    update(app, id, q);
    EXPECT_EQ(app.scalar("SELECT id || '|' || item_name || '|' || purchase_date || '|' || notes || '|' || expires_on"
                         " FROM warranties"),
              warranty + "|Kettle 2|2024-01-02|boxed|2026-01-02");
    // Neither a blank item name nor a missing warranty key removes or changes the stored warranty;
    // both edits succeed and leave Kettle 2 in place.
    q["warranty"] = {{"item_name", " "}};
    update(app, id, q);
    q.erase("warranty");
    update(app, id, q);
    EXPECT_EQ(app.scalar("SELECT count(*) || '|' || item_name FROM warranties"), "1|Kettle 2");
    q["tags"] = Json::array();
    EXPECT_EQ(update(app, id, q)["tags"], Json::array());
}

// One refused edit with the exact error it must give. The id stands apart from the payload so that
// an unknown transaction can be paired with a valid or an invalid payload.
struct UpdateRefusal {
    std::int64_t id;
    Json payload;
    const char* error;
};

TEST(UpdateTransaction, RefusalsRestoreTheStoredTransaction) {
    TestApp app;
    const auto a = add_account(app, "A", "INR", 100);
    const auto b = add_account(app, "B");
    const auto id = add_transaction(app, transfer(a, b, 40));
    // The transfer leaves A at 60 and B at 40; these rows are the state that each refusal and
    // forced failure must preserve.
    const Rows before_a = ledger_rows(app, a), before_b = ledger_rows(app, b);
    // Apart from the two unknown ids, each case breaks one rule. The type is case-sensitive, so
    // "Income" is refused.
    const UpdateRefusal cases[] = {
        {999, payload(a, "expense", 1), "Transaction not found"},
        {999, payload(999, "expense", 1), "Transaction not found"},  // named first, whatever the payload
        {id, payload(a, "expense", 0), "Transaction amount must be greater than zero"},
        {id, payload(a, "Income", 1), "Invalid transaction type: Income"},
        {id, payload(999, "expense", 1), "Source account not found"},
        {id, payload(a, "transfer", 1), "Destination account is required for a transfer"},
        {id, transfer(a, a, 1), "Source and destination accounts cannot be the same"},
        {id, transfer(a, 999, 1), "Destination account not found"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app.err("update_transaction", {{"id", c.id}, {"payload", c.payload}}), c.error);
        EXPECT_EQ(ledger_rows(app, a), before_a) << c.error;
        EXPECT_EQ(ledger_rows(app, b), before_b) << c.error;
    }
    // Forced failures after the old rows were deleted: everything comes back.
    {
        auto db = app.db();
        // With a warranty already linked, an edit that carries one takes the update path, and the
        // name Lamp later shows whether that update was undone.
        ASSERT_TRUE(db->run("INSERT INTO warranties (item_name, transaction_id) VALUES ('Lamp', ?1)", id).ok());
    }
    Json with_warranty = transfer(a, b, 10);
    with_warranty["warranty"] = {{"item_name", "Lamp 2"}};
    // The trigger text is the part between the trigger's name and its body; the payload is chosen
    // so that the edit reaches the statement it blocks.
    struct Forced {
        const char* trigger;
        Json payload;
        const char* error;
    };
    // The WHEN clause lets other ledger rows through, so that case fails only on the incoming side
    // of the transfer.
    const Forced forced[] = {
        {"BEFORE UPDATE ON transactions", transfer(a, b, 10), "Failed to update transaction: boom"},
        {"BEFORE INSERT ON account_ledger", payload(a, "expense", 10), "Failed to insert ledger row: boom"},
        {"BEFORE INSERT ON account_ledger WHEN new.txn_type = 'transfer_in'", transfer(a, b, 10), "boom"},
        {"BEFORE UPDATE OF current_balance ON accounts", transfer(a, b, 10), "boom"},
        {"BEFORE UPDATE ON warranties", with_warranty, "Failed to update warranty: boom"},
    };
    for (const auto& f : forced) {
        {
            auto db = app.db();
            // RAISE(ABORT) undoes just the failing statement and leaves an open database
            // transaction with its earlier changes. Getting the deleted rows back therefore
            // depends on the command rolling back the whole edit.
            ASSERT_TRUE(db->exec(("CREATE TRIGGER fail " + std::string(f.trigger) +
                                  " BEGIN SELECT RAISE(ABORT, 'boom'); END;").c_str()).ok());
        }
        EXPECT_EQ(app.err("update_transaction", {{"id", id}, {"payload", f.payload}}), f.error);
        {
            auto db = app.db();
            // Every round reuses the trigger name, so the next CREATE TRIGGER would fail without
            // this drop.
            ASSERT_TRUE(db->exec("DROP TRIGGER fail").ok());
        }
        EXPECT_EQ(ledger_rows(app, a), before_a) << f.trigger;
        EXPECT_EQ(ledger_rows(app, b), before_b) << f.trigger;
        EXPECT_EQ(app.scalar("SELECT amount FROM transactions WHERE id = " + std::to_string(id)), "40.0");
        EXPECT_EQ(app.scalar("SELECT item_name FROM warranties"), "Lamp");
    }
    {
        auto db = app.db();
        // Removing the warranty sends the same payload down the insert path, which the new trigger
        // blocks.
        ASSERT_TRUE(db->exec("DELETE FROM warranties; CREATE TRIGGER fail BEFORE INSERT ON warranties"
                             " BEGIN SELECT RAISE(ABORT, 'boom'); END;").ok());
    }
    EXPECT_EQ(app.err("update_transaction", {{"id", id}, {"payload", with_warranty}}), "Failed to insert warranty: boom");
    EXPECT_EQ(balance(app, a), 60.0);
    EXPECT_EQ(balance(app, b), 40.0);
}

TEST(DeleteTransaction, RemovesRowsLinksAndRebuildsBothSides) {
    TestApp app;
    const auto a = add_account(app, "A", "INR", 100);
    const auto b = add_account(app, "B");
    Json p = transfer(a, b, 40);
    p["tags"] = {"gift"};
    p["warranty"] = {{"item_name", "Watch"}};
    const auto id = add_transaction(app, p);
    // This later row shows the rebuild: its running balance is 100 - 40 - 1 = 59 now and must be
    // 99 once the transfer is deleted.
    add_transaction(app, payload(a, "expense", 1));
    app.ok("delete_transaction", {{"id", id}});
    EXPECT_EQ(ledger_rows(app, a), (Rows{"opening 100.0 100.0 account", "expense -1.0 99.0 transaction"}));
    EXPECT_EQ(balance(app, b), 0.0);
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transaction_tags"), "0");
    // The warranty outlives its transaction and only loses the link. The coalesce is needed
    // because joining text with NULL would make the whole result NULL.
    EXPECT_EQ(app.scalar("SELECT item_name || '|' || coalesce(transaction_id, 'none') FROM warranties"), "Watch|none");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM tags WHERE name = 'gift'"), "1");
    EXPECT_EQ(app.err("delete_transaction", {{"id", id}}), "Transaction not found");
}

// Transactions posted by the debt commands carry ledger rows of reference type debt_draw or
// debt_payment; editing one must not count it twice nor lose that trace, deleting one must not leave its
// money behind.
TEST(DeleteTransaction, DebtPostedRowsGoWithTheirTransaction) {
    TestApp app;
    const auto a = add_account(app, "A", "INR", 100);
    std::int64_t draw = 0, repayment = 0;
    {
        auto db = app.db();
        // The amounts are signed as the ledger wants them, while the transactions table gets the
        // absolute value. Each pointer receives the new row's id for the steps below.
        for (auto [type, ref, amount, out] : {std::tuple{"income", "debt_draw", 30.0, &draw},
                                             std::tuple{"expense", "debt_payment", -20.0, &repayment}}) {
            ASSERT_TRUE(db->run("INSERT INTO transactions (account_id, type, amount, base_amount, txn_date)"
                                " VALUES (?1, ?2, ?3, ?3, '2024-01-01')", a, type, std::abs(amount)).ok());
            *out = db->last_insert_rowid();
            // The running balance of 0 is a placeholder; the edit below must recompute it for both
            // rows.
            ASSERT_TRUE(db->run("INSERT INTO account_ledger (account_id, txn_type, amount, balance_after,"
                                " reference_type, reference_id, txn_date) VALUES (?1, ?2, ?3, 0, ?4, ?5, '2024-01-01')",
                                a, type, amount, ref, *out).ok());
        }
    }
    update(app, draw, payload(a, "income", 35));
    // The edited row moves behind the repayment: 100 - 20 = 80, then 80 + 35 = 115. It keeps the
    // type debt_draw, and the old 30 is no longer counted.
    EXPECT_EQ(ledger_rows(app, a), (Rows{"opening 100.0 100.0 account", "expense -20.0 80.0 debt_payment",
                                         "income 35.0 115.0 debt_draw"}));
    app.ok("delete_transaction", {{"id", repayment}});
    // Without the repayment the draw's balance is 100 + 35 = 135.
    EXPECT_EQ(ledger_rows(app, a), (Rows{"opening 100.0 100.0 account", "income 35.0 135.0 debt_draw"}));
    EXPECT_EQ(balance(app, a), 135.0);
}

}  // namespace
}  // namespace tavrine
