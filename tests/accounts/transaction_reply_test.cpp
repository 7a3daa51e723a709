// The reply of a create or an edit is the stored transaction as the list shows it: every field, from the
// joined account, destination and category, exactly.
#include <gtest/gtest.h>

#include "accounts/money_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

// One transaction goes through three shapes: a USD expense, a transfer to the euro account, then
// an income on that account. After the first two steps the whole reply is compared, so a missing,
// extra or swapped field fails the test. The ledger rows are read after each step, which shows
// whether the previous shape left money behind.
TEST(TransactionReply, EveryFieldOfACreatedAndAnEditedTransaction) {
    TestApp app;
    // The expected base amounts are in INR: 10.01 USD at this rate gives 830.83. The EUR rate
    // serves the transfer, whose destination holds another currency.
    set_rate(app, "USD", "INR", 83);
    set_rate(app, "USD", "EUR", 0.9);
    // The destination first, so that the wallet's id differs from its transaction's.
    const auto euros = add_account(app, "Euro box", "EUR");
    const auto wallet = add_account(app, "Wallet", "USD", 100);
    // The id is kept as text because it is spliced into the next two queries; std::stoll turns it
    // into a number where JSON needs one.
    const std::string food = app.scalar("SELECT id FROM categories WHERE name = 'Food'");
    const std::string food_icon = app.scalar("SELECT icon FROM categories WHERE id = " + food);
    const std::string food_color = app.scalar("SELECT color FROM categories WHERE id = " + food);
    // If icon and color were equal, a reply with the two columns swapped would still pass.
    ASSERT_NE(food_icon, food_color);

    // The third decimal makes rounding visible: 10.005 is stored as 10.01. The base amount comes
    // from the rounded figure, 10.01 * 83 = 830.83, while the raw one would give 830.42.
    Json p = payload(wallet, "expense", 10.005, "2024-05-06");
    p["category_id"] = std::stoll(food);
    p["payment_type"] = "card";
    p["note"] = "lunch";
    p["is_confirmed"] = false;
    // Sent out of order on purpose; the reply lists the tags sorted, a before b.
    p["tags"] = {"b", "a"};
    const Json created = app.ok("create_transaction", {{"payload", p}});
    const std::int64_t id = created["id"].get<std::int64_t>();
    // With equal ids, a ledger entry that mixed up its account and its transaction would go
    // unnoticed.
    ASSERT_NE(id, wallet);
    // The timestamp can't be predicted, so it is read from the row. The same value is expected
    // again after the edit, which must not renew it.
    const std::string created_at = app.scalar("SELECT created_at FROM transactions WHERE id = " + std::to_string(id));
    ASSERT_FALSE(created_at.empty());
    // The flag was sent as a boolean but is expected as the number 0; the JSON library does not
    // treat false and 0 as equal. Fields without a value are present as null, not left out.
    EXPECT_EQ(created, Json({{"id", id},
                             {"account_id", wallet},
                             {"account_name", "Wallet"},
                             {"account_currency", "USD"},
                             {"type", "expense"},
                             {"category_id", std::stoll(food)},
                             {"category_name", "Food"},
                             {"category_icon", food_icon},
                             {"category_color", food_color},
                             {"transfer_to_account_id", nullptr},
                             {"transfer_to_account_name", nullptr},
                             {"transfer_to_account_currency", nullptr},
                             {"amount", 10.01},
                             {"base_amount", 830.83},
                             {"exchange_rate_used", 83.0},
                             {"payment_type", "card"},
                             {"txn_date", "2024-05-06"},
                             {"note", "lunch"},
                             {"is_confirmed", 0},
                             {"recurring_rule_id", nullptr},
                             {"tags", {"a", "b"}},
                             {"created_at", created_at}}));
    // Each string holds the entry type, the signed amount, the running balance and the reference
    // type: 100 - 10.01 = 89.99.
    EXPECT_EQ(ledger_rows(app, wallet), (Rows{"opening 100.0 100.0 account", "expense -10.01 89.99 transaction"}));
    // The ledger entry names its account, its transaction and the transaction's date.
    const Json entries = app.ok("get_account_ledger", {{"accountId", wallet}});
    ASSERT_EQ(entries.size(), 2u);
    // Entries arrive newest first, so the expense is at index 0 and has the highest ledger id so
    // far.
    EXPECT_EQ(entries[0], Json({{"id", std::stoll(app.scalar("SELECT max(id) FROM account_ledger"))},
                                {"account_id", wallet},
                                {"txn_type", "expense"},
                                {"amount", -10.01},
                                {"balance_after", 89.99},
                                {"reference_type", "transaction"},
                                {"reference_id", id},
                                {"txn_date", "2024-05-06"}}));
    // An opening entry has the reference type "account", so its reference id is the account's own
    // id and not that of a transaction.
    EXPECT_EQ(entries[1]["reference_id"], wallet);
    EXPECT_EQ(entries[1]["account_id"], wallet);

    // The edit replaces every field it carries; what it leaves out (payment type, note) is cleared.
    Json q = transfer(wallet, euros, 20.125, "2024-05-07 09:00");
    q["tags"] = Json::array();
    const Json edited = app.ok("update_transaction", {{"id", id}, {"payload", q}});
    EXPECT_EQ(edited, Json({{"id", id},
                            {"account_id", wallet},
                            {"account_name", "Wallet"},
                            {"account_currency", "USD"},
                            {"type", "transfer"},
                            {"category_id", nullptr},
                            {"category_name", nullptr},
                            {"category_icon", nullptr},
                            {"category_color", nullptr},
                            {"transfer_to_account_id", euros},
                            {"transfer_to_account_name", "Euro box"},
                            {"transfer_to_account_currency", "EUR"},
                            {"amount", 20.13},
                            {"base_amount", 1670.79},
                            {"exchange_rate_used", 83.0},
                            {"payment_type", nullptr},
                            {"txn_date", "2024-05-07 09:00"},
                            {"note", nullptr},
                            {"is_confirmed", 1},
                            {"recurring_rule_id", nullptr},
                            {"tags", Json::array()},
                            {"created_at", created_at}}));
    // The balance starts again from the opening 100 and not from 89.99, so the expense row of the
    // first version is gone.
    EXPECT_EQ(ledger_rows(app, wallet), (Rows{"opening 100.0 100.0 account", "transfer_out -20.13 79.87 transaction"}));
    // 20.13 * 0.9 = 18.117 reaches the euro account as 18.12.
    EXPECT_EQ(ledger_rows(app, euros), (Rows{"opening 0.0 0.0 account", "transfer_in 18.12 18.12 transaction"}));
    // Both sides of the transfer share one reference id and must carry the new date. The filter on
    // reference type matters because opening rows hold account ids in the same column, and those
    // can equal a transaction id.
    EXPECT_EQ(app.scalar("SELECT group_concat(txn_date, '|') FROM account_ledger WHERE reference_id = " +
                         std::to_string(id) + " AND reference_type = 'transaction'"),
              "2024-05-07 09:00|2024-05-07 09:00");
    EXPECT_EQ(balance(app, wallet), 79.87);
    EXPECT_EQ(balance(app, euros), 18.12);

    // The list shows the very same record, and so does the lookup behind an edit back to an income.
    EXPECT_EQ(app.ok("get_transactions", {{"filter", Json::object()}}), Json::array({edited}));
    // The former destination becomes the source account, so both accounts change: the wallet loses
    // its outgoing row and the euro account swaps its incoming row for an income.
    Json r = payload(euros, "income", 3.375, "2024-05-08");
    r["payment_type"] = "cash";
    r["note"] = "refund";
    r["is_confirmed"] = false;
    const Json income = app.ok("update_transaction", {{"id", id}, {"payload", r}});
    EXPECT_EQ(income["account_id"], euros);
    EXPECT_EQ(income["account_name"], "Euro box");
    EXPECT_EQ(income["account_currency"], "EUR");
    EXPECT_EQ(income["type"], "income");
    EXPECT_EQ(income["transfer_to_account_id"], nullptr);
    EXPECT_EQ(income["transfer_to_account_name"], nullptr);
    EXPECT_EQ(income["amount"], 3.38);
    EXPECT_EQ(income["payment_type"], "cash");
    EXPECT_EQ(income["note"], "refund");
    EXPECT_EQ(income["txn_date"], "2024-05-08");
    EXPECT_EQ(income["is_confirmed"], 0);
    // Only the opening row is left, and the wallet is back at its full 100.
    EXPECT_EQ(ledger_rows(app, wallet), Rows{"opening 100.0 100.0 account"});
    EXPECT_EQ(ledger_rows(app, euros), (Rows{"opening 0.0 0.0 account", "income 3.38 3.38 transaction"}));
    EXPECT_EQ(balance(app, wallet), 100.0);
    EXPECT_EQ(balance(app, euros), 3.38);
}

// An account's reply carries every stored field; an edit changes the labels it is sent and nothing else.
TEST(TransactionReply, EveryFieldOfACreatedAndAnEditedAccount) {
    TestApp app;
    // The lower-case currency code comes back as EUR, and the negative balance rounds away from
    // zero, from -20.125 to -20.13.
    const Json created = app.ok("create_account", {{"payload",
                                                    {{"name", "Travel card"}, {"type", "credit_card"},
                                                     {"currency", "eur"}, {"opening_balance", -20.125},
                                                     {"icon", "Plane"}, {"color", "#123456"}}}});
    const std::int64_t id = created["id"].get<std::int64_t>();
    const std::string created_at = app.scalar("SELECT created_at FROM accounts WHERE id = " + std::to_string(id));
    ASSERT_FALSE(created_at.empty());
    EXPECT_EQ(created, Json({{"id", id}, {"name", "Travel card"}, {"type", "credit_card"}, {"currency", "EUR"},
                             {"opening_balance", -20.13}, {"current_balance", -20.13}, {"icon", "Plane"},
                             {"color", "#123456"}, {"is_archived", 0}, {"created_at", created_at}}));
    // This moves the current balance away from the opening one, -20.13 + 5.5 = -14.63, so the edit
    // below can't pass by resetting one to the other.
    add_transaction(app, payload(id, "income", 5.5));
    // The new currency only relabels the account: both balances keep their figures and are not
    // converted. The payload has no opening balance, and the stored one stays.
    const Json edited = app.ok("update_account", {{"id", id},
                                                  {"payload", {{"name", "Cash box"}, {"type", "cash"}, {"currency", "usd"},
                                                               {"icon", "Coins"}, {"color", "#654321"}}}});
    EXPECT_EQ(edited, Json({{"id", id}, {"name", "Cash box"}, {"type", "cash"}, {"currency", "USD"},
                            {"opening_balance", -20.13}, {"current_balance", -14.63}, {"icon", "Coins"},
                            {"color", "#654321"}, {"is_archived", 0}, {"created_at", created_at}}));
    app.ok("archive_account", {{"id", id}, {"archive", true}});
    EXPECT_EQ(app.ok("get_accounts", {{"includeArchived", true}})[0]["is_archived"], 1);
    app.ok("archive_account", {{"id", id}, {"archive", false}});
    // Leaving archived accounts out proves that the account is active again, and comparing it with
    // the earlier reply proves that the round trip changed no other field.
    EXPECT_EQ(app.ok("get_accounts", {{"includeArchived", false}})[0], edited);
}

}  // namespace
}  // namespace tavrine
