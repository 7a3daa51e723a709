// A book from before movements were linked to their transactions: the upgrade finds each movement's
// transaction by what its posting wrote into the ledger, never by the note a user can type too.
#include <gtest/gtest.h>

#include "db/connection.h"
#include "db/db_fixtures.h"
#include "support/test_app.h"

namespace tavrine::testing {
namespace {

TEST(DebtLinkMigration, FindsEachMovementsTransactionByItsLedgerRow) {
    TempDir dir;
    const auto path = dir.path() / "tavrine.db";
    {
        auto old = open_at_version(path, 9);
        exec(*old,
             "INSERT INTO accounts (id, name, type, currency) VALUES (1, 'Bank', 'bank', 'INR'), (2, 'Dollars', 'bank', 'USD');"
             "INSERT INTO debts (id, name, principal, current_balance) VALUES (1, 'Car', 1000, 500);"
             // id, account, type, amount, base amount, date, note
             "INSERT INTO transactions (id, account_id, type, amount, base_amount, txn_date, note) VALUES"
             " (10, 1, 'income', 500, 500, '2024-01-01', 'Loan Disbursal: Car'),"
             " (11, 1, 'expense', 100, 100, '2024-02-01', 'Debt Repayment: Car'),"
             " (12, 1, 'expense', 100, 100, '2024-02-01', 'Debt Repayment: Car'),"
             " (13, 2, 'expense', 10, 865, '2024-03-01', 'Debt Repayment: Car'),"
             " (14, 1, 'expense', 50, 50, '2024-04-01', 'Debt Repayment: Car, edited'),"
             " (15, 1, 'expense', 50, 50, '2024-04-01', 'Debt Repayment: Car'),"
             " (16, 1, 'expense', 70, 70, '2024-05-01', 'Debt Repayment: Gone');"
             "INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type, reference_id,"
             " txn_date) VALUES"
             " (1, 'income', 500, 0, 'debt_draw', 10, '2024-01-01'),"
             " (1, 'expense', -100, 0, 'debt_payment', 11, '2024-02-01'),"
             " (1, 'expense', -100, 0, 'debt_payment', 12, '2024-02-01'),"
             " (2, 'expense', -10, 0, 'debt_payment', 13, '2024-03-01'),"
             // An edit before the link rewrote the reference; a look-alike the user typed never had one.
             " (1, 'expense', -50, 0, 'transaction', 14, '2024-04-01'),"
             " (1, 'expense', -50, 0, 'transaction', 15, '2024-04-01'),"
             // The repayment of a debt deleted since: no movement is left to link.
             " (1, 'expense', -70, 0, 'debt_payment', 16, '2024-05-01');"
             "INSERT INTO debt_transactions (id, debt_id, txn_type, amount, txn_date, account_id, category_id) VALUES"
             " (1, 1, 'draw', 500, '2024-01-01', 1, NULL),"
             " (2, 1, 'payment', 100, '2024-02-01', 1, NULL),"
             " (3, 1, 'payment', 100, '2024-02-01', 1, NULL),"
             " (4, 1, 'payment', 865, '2024-03-01', 2, NULL),"
             " (5, 1, 'payment', 50, '2024-04-01', 1, NULL),"
             " (6, 1, 'expense', 70, '2024-05-01', NULL, NULL),"
             " (7, 1, 'draw', 70, '2024-05-01', NULL, NULL),"
             // A repayment on a date its posting does not carry.
             " (8, 1, 'payment', 70, '2024-05-02', 1, NULL);");
    }
    auto opened = init_database(path.string());
    ASSERT_TRUE(opened.ok()) << opened.error();
    Db& db = **opened;
    EXPECT_EQ(rows(db, "SELECT group_concat(id || ':' || coalesce(transaction_id, '-'), ' ')"
                       " FROM (SELECT * FROM debt_transactions ORDER BY id)"),
              "1:10 2:11 3:12 4:13 5:- 6:- 7:- 8:-");
    EXPECT_EQ(rows(db, "PRAGMA foreign_key_check"), "");
    // A transaction belongs to one movement at most.
    EXPECT_FALSE(db.exec("UPDATE debt_transactions SET transaction_id = 10 WHERE id = 5").ok());
}

}  // namespace
}  // namespace tavrine::testing
