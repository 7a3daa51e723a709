// What a backup holds must be what the program itself would write: rows that keep the constraints of the
// program's own tables, references that resolve, amounts within the money bound; and its balances are
// rebuilt from its ledger.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "accounts/money_fixture.h"
#include "maintenance/restore_fixture.h"

namespace tavrine {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The book every case starts from: Milk on the list, the account 1 with an opening balance of 10 and the
// transaction 1, an expense of 2 tagged with the tag 1 (ledger rows 1 and 2).
struct ContentsBook {
    // Declared before the app so that it is built first and destroyed last: the app starts up and
    // writes its rows while the clock is already frozen.
    FrozenClock clock{kMarchTenth};
    TestApp app;
    std::int64_t account = 0;
    ContentsBook() {
        add_item(app, "Milk");
        account = add_account(app, "Cash", "INR", 10, "cash");
        Json p = payload(account, "expense", 2);
        // The tag is looked up by its id, because the payload takes tag names while a case below
        // links to tag 1 directly. Nothing here creates that tag, so the row has to exist in a new
        // database already.
        p["tags"] = Json::array({app.scalar("SELECT name FROM tags WHERE id = 1")});
        // Posts -2 to the ledger, so the account goes from 10 to 8. This has to come after the
        // account is added, or the ledger row ids that the cases rely on would change.
        add_transaction(app, p);
    }
    // Everything the book holds that a refused restore must leave as it was.
    std::string state() {
        // One text, so that a single comparison covers the items, the account balances and the two
        // row counts: it starts with Milk, holds 8.0 as the balance and ends in "1 2". In SQL a
        // NULL operand makes the whole concatenation NULL, so the item list and the accounts must
        // not be empty for this to tell two states apart.
        return app.scalar("SELECT (SELECT group_concat(name) FROM shopping_list_items) || ' ' ||"
                          " (SELECT group_concat(id || ':' || type || ':' || current_balance) FROM accounts) || ' ' ||"
                          " (SELECT count(*) FROM transactions) || ' ' || (SELECT count(*) FROM account_ledger)");
    }
};

struct ContentCase {
    const char* name;
    std::string sql;    // applied to a copy of the book, with foreign keys off
    std::string error;  // the whole text, or its start when it ends in "..."
};

TEST(RestoreContents, FilesTheProgramWouldNeverWriteAreRefusedAndTheBookStaysUntouched) {
    // Kept as text because it is spliced into SQL. One such amount is still accepted, so the case
    // that inserts it twice gets past the check of single amounts and fails on the sum: 10 - 2 + 2
    // * 90071992547409.91 is about 1.8e14.
    const std::string kLargest = "90071992547409.91";
    // Quotes are doubled in the schema case because rewritten_schema puts the text inside an SQL
    // string literal. Inserted rows mostly carry ids of their own, so the expected text proves
    // which row was found; the bill gets id 1 as the first row of its table. The ledger cases
    // cover three reference types, debt_payment, transaction and debt_draw, whose reference_id
    // must name an existing transaction.
    const ContentCase cases[] = {
        {"transactions without their type CHECK",
         rewritten_schema("transactions", " CHECK (type IN (''income'',''expense'',''transfer''))", "") +
             "INSERT INTO transactions (id, account_id, type, amount, base_amount) VALUES (4, 1, 'gift', 1, 1);",
         kNotOurs + "the row 4 of the table transactions does not fit this program's schema (CHECK constraint failed: ..."},
        {"a stored balance of 1e300", "UPDATE accounts SET current_balance = 1e300;",
         kNotOurs + "the column accounts.current_balance of the row 1 holds 1.0e+300, more than any amount may be"},
        {"a base amount past the bound", "UPDATE transactions SET base_amount = 1e300;",
         kNotOurs + "the column transactions.base_amount of the row 1 holds 1.0e+300, more than any amount may be"},
        {"a ledger amount past the bound", "UPDATE account_ledger SET amount = -1e16 WHERE id = 2;",
         kNotOurs + "the column account_ledger.amount of the row 2 holds -1.0e+16, more than any amount may be"},
        {"a bill past the bound", "INSERT INTO bills (name, amount, due_date) VALUES ('Tax', 1e20, '2026-04-01');",
         kNotOurs + "the column bills.amount of the row 1 holds 1.0e+20, more than any amount may be"},
        {"a ledger that adds up past the bound",
         "INSERT INTO account_ledger (account_id, txn_type, amount, balance_after) VALUES (1, 'income', " + kLargest +
             ", 0), (1, 'income', " + kLargest + ", 0);",
         kNotOurs + "the ledger of the account 1 adds up to ..."},
        {"a transaction of a missing account",
         "INSERT INTO transactions (id, account_id, type, amount, base_amount) VALUES (5, 99, 'expense', 1, 1);",
         kNotOurs + "the transaction 5 belongs to the account 99, which does not exist"},
        {"a transfer into a missing account",
         "INSERT INTO transactions (id, account_id, type, transfer_to_account_id, amount, base_amount)"
         " VALUES (6, 1, 'transfer', 98, 1, 1);",
         kNotOurs + "the transaction 6 moves money into the account 98, which does not exist"},
        {"a ledger row of a missing account",
         "INSERT INTO account_ledger (id, account_id, txn_type, amount, balance_after) VALUES (7, 97, 'opening', 1, 1);",
         kNotOurs + "the ledger row 7 belongs to the account 97, which does not exist"},
        {"a ledger row of a missing transaction",
         "INSERT INTO account_ledger (id, account_id, txn_type, amount, balance_after, reference_type, reference_id)"
         " VALUES (8, 1, 'expense', -1, 7, 'debt_payment', 77);",
         kNotOurs + "the ledger row 8 belongs to the transaction 77, which does not exist"},
        {"a ledger row of a missing transaction it posted",
         "INSERT INTO account_ledger (id, account_id, txn_type, amount, balance_after, reference_type, reference_id)"
         " VALUES (9, 1, 'expense', -1, 7, 'transaction', 75);",
         kNotOurs + "the ledger row 9 belongs to the transaction 75, which does not exist"},
        {"a ledger row of a missing debt draw",
         "INSERT INTO account_ledger (id, account_id, txn_type, amount, balance_after, reference_type, reference_id)"
         " VALUES (10, 1, 'income', 1, 9, 'debt_draw', 74);",
         kNotOurs + "the ledger row 10 belongs to the transaction 74, which does not exist"},
        {"a tag link of a missing transaction", "INSERT INTO transaction_tags (transaction_id, tag_id) VALUES (76, 1);",
         kNotOurs + "a link of the tag 1 names the transaction 76, which does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new book for every case keeps the ids in the SQL valid and stops one case from
        // affecting the next.
        ContentsBook b;
        const fs::path file = altered_copy(b.app, "PRAGMA foreign_keys = OFF; " + c.sql);
        const std::string before = b.state();
        const std::string error = b.app.err("restore_backup", {{"backupFilePath", file.string()}});
        // Texts ending in "..." are compared without those three characters, which leaves out
        // details such as the printed sum of the ledger. The size test comes first because compare
        // throws when its start lies past the end, as size() - 3 would for a shorter text.
        if (c.error.size() > 3 && c.error.compare(c.error.size() - 3, 3, "...") == 0)
            EXPECT_EQ(error.substr(0, c.error.size() - 3), c.error.substr(0, c.error.size() - 3)) << error;
        else
            EXPECT_EQ(error, c.error);
        EXPECT_EQ(b.state(), before);
        // The backups folder counts too, so a refused file must not even leave a safety copy of
        // the live book behind.
        EXPECT_EQ(leftovers(b.app), std::vector<std::string>{});
    }
}

// Every amount a writer bounds is held to the bound in a backup too; a row of each table at 1 is taken.
TEST(RestoreContents, EveryBoundedAmountIsHeldToTheMoneyBound) {
    // Parents come before their children (debts before debt_transactions, goals before
    // goal_contributions), because the accepted restore at the end inserts these rows without
    // switching foreign keys off. The fixed id 3 lets the table below address them.
    const std::string rows_of_each_table =
        "INSERT INTO budgets (id, name, amount, period, start_date) VALUES (3, 'Food', 1, 'monthly', '2026-03-01');"
        "INSERT INTO debts (id, name, principal, current_balance, min_payment, total_paid) VALUES (3, 'Car', 1, 0, 1, 1);"
        "INSERT INTO debt_transactions (id, debt_id, txn_type, amount, txn_date) VALUES (3, 3, 'payment', 1, '2026-03-01');"
        "INSERT INTO goals (id, name, target_amount, current_amount) VALUES (3, 'Trip', 1, 1);"
        "INSERT INTO goal_contributions (id, goal_id, amount) VALUES (3, 3, 1);"
        "INSERT INTO investment_holdings (id, account_id, asset_type, symbol, quantity, avg_buy_price, last_price)"
        " VALUES (3, 1, 'stock', 'X', 1, 1, 1);"
        "INSERT INTO investment_price_history (id, holding_id, price) VALUES (3, 3, 1);"
        "INSERT INTO recurring_rules (id, name, account_id, type, amount, frequency, next_due_date)"
        " VALUES (3, 'Rent', 1, 'expense', 1, 'monthly', '2026-04-01');"
        "INSERT INTO bills (id, name, amount, due_date) VALUES (3, 'Tax', 1, '2026-04-01');";
    struct Column {
        const char* table;
        const char* column;
        const char* row;
    };
    // Row 1 is what ContentsBook wrote, row 3 what the statements above insert. The columns
    // accounts.current_balance, transactions.base_amount and bills.amount are tried in the test
    // before this one.
    const Column columns[] = {
        {"accounts", "opening_balance", "1"},         {"transactions", "amount", "1"},
        {"account_ledger", "amount", "1"},            {"budgets", "amount", "3"},
        {"debts", "principal", "3"},                  {"debts", "min_payment", "3"},
        {"debt_transactions", "amount", "3"},         {"goals", "target_amount", "3"},
        {"goals", "current_amount", "3"},             {"goal_contributions", "amount", "3"},
        {"investment_holdings", "avg_buy_price", "3"}, {"investment_holdings", "last_price", "3"},
        {"investment_price_history", "price", "3"},   {"recurring_rules", "amount", "3"},
    };
    for (const Column& c : columns) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        ContentsBook b;
        // Just one column leaves the bound, so the error must name exactly that one. The value is
        // negative to show that the bound applies to the size of an amount, whatever its sign.
        const fs::path file = altered_copy(b.app, "PRAGMA foreign_keys = OFF; " + rows_of_each_table + "UPDATE " + c.table +
                                                      " SET " + c.column + " = -1e300 WHERE id = " + c.row + ";");
        const std::string before = b.state();
        EXPECT_EQ(b.app.err("restore_backup", {{"backupFilePath", file.string()}}),
                  kNotOurs + "the column " + c.table + "." + c.column + " of the row " + c.row +
                      " holds -1.0e+300, more than any amount may be");
        EXPECT_EQ(b.state(), before);
    }
    // The counterpart: the same rows without the UPDATE are accepted, so the refusals above come
    // from the changed amount and not from the added rows.
    ContentsBook b;
    const fs::path file = altered_copy(b.app, rows_of_each_table);
    EXPECT_TRUE(b.app.ok("restore_backup", {{"backupFilePath", file.string()}}).is_null());
    // ContentsBook writes no price history, so this row can only have come from the restored file.
    EXPECT_EQ(b.app.scalar("SELECT count(*) FROM investment_price_history"), "1");
}

TEST(RestoreContents, BalancesAreRebuiltFromTheLedgerOfTheFile) {
    ContentsBook b;
    // Both stored forms of the balance are made wrong while the ledger amounts, 10 and -2, stay
    // right. 12345 is within the money bound, so the file is not refused for it.
    const fs::path file = altered_copy(b.app, "UPDATE accounts SET current_balance = 12345;"
                                              " UPDATE account_ledger SET balance_after = -1;");
    // Added after the copy was taken, so only the live book has it, at a balance of 508. The
    // restore must drop it.
    add_transaction(b.app, payload(b.account, "income", 500));
    b.app.ok("restore_backup", {{"backupFilePath", file.string()}});
    // 10 - 2 from the file's ledger, neither the stored 12345 nor the live 508.
    EXPECT_EQ(balance(b.app, b.account), 8.0);
    // The running balances are recomputed row by row, 10 and then 10 - 2 = 8, in place of the -1
    // in the file, and the income of 500 is gone.
    EXPECT_EQ(ledger_rows(b.app, b.account), (Rows{"opening 10.0 10.0 account", "expense -2.0 8.0 transaction"}));
}

}  // namespace
}  // namespace tavrine
