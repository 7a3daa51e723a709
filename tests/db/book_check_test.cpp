/*
 * Builds a small book through the app's commands, damages it with raw SQL, and checks that
 * check_book names the damage. make_book returns the ids of the rows it made, and the fault table
 * picks from them through member pointers, because the ids exist only once a book is built. Each
 * fault gets a fresh app and book, so faults cannot mask one another. A healthy book must give an
 * empty list first, or a match in the fault cases would prove little. The last test covers the
 * order of the list and its limit.
 */
#include "db/book_check.h"

#include <gtest/gtest.h>

#include "accounts/money_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

// A book with a little of everything the check compares, made through the real commands.
struct CheckedBook {
    // All ids share one type so that a single kind of member pointer, std::int64_t CheckedBook::*,
    // can name any of them in the fault table.
    std::int64_t bank = 0, usd = 0, wallet = 0;
    std::int64_t expense = 0, same_transfer = 0, cross_transfer = 0;
    // debt is an id in debts, while repayment and draw are ids in transactions.
    std::int64_t debt = 0, repayment = 0, draw = 0;
    std::int64_t paid_bill = 0, open_bill = 0, goal = 0;
};

// The amounts and the order of the calls are tied to the texts expected in the fault table. Wallet
// must be the third account and hold exactly 300 for "(id 3) has a balance of 300.01", so a change
// here has to be followed there.
CheckedBook make_book(TestApp& app) {
    CheckedBook b;
    // Set before the transfer between currencies: at this rate its 830 INR are worth 10 USD, so
    // the two legs hold different amounts.
    set_rate(app, "USD", "INR", 83);
    b.bank = add_account(app, "Bank", "INR", 5000);
    b.usd = add_account(app, "Dollars", "USD", 100);
    b.wallet = add_account(app, "Wallet", "INR");
    add_transaction(app, payload(b.bank, "income", 1200.5));
    b.expense = add_transaction(app, payload(b.bank, "expense", 99.99));
    b.same_transfer = add_transaction(app, transfer(b.bank, b.wallet, 300));
    b.cross_transfer = add_transaction(app, transfer(b.bank, b.usd, 830));
    b.debt = app.ok("create_debt", {{"payload",
                                     {{"name", "Car Loan"}, {"principal", 1000}, {"initial_draw", 400},
                                      {"interest_rate", 9}, {"deposit_account_id", b.bank}}}})
                 .get<std::int64_t>();
    app.ok("record_debt_payment", {{"payload", {{"debt_id", b.debt}, {"amount", 150}, {"txn_date", "2024-04-01"},
                                                {"account_id", b.bank}}}});
    // More than is owed: 400 - 150 leaves 250, and paying 500 stops the balance at 0. The draws of
    // 75.25 and 20 then bring it to 95.25, while the total repaid counts both payments in full,
    // 650. Both figures appear in the fault table.
    app.ok("record_debt_payment", {{"payload", {{"debt_id", b.debt}, {"amount", 500}, {"txn_date", "2024-04-02"}}}});
    app.ok("draw_debt_funds", {{"payload", {{"debt_id", b.debt}, {"amount", 75.25}, {"txn_date", "2024-04-03"},
                                            {"account_id", b.usd}}}});
    app.ok("spend_from_debt", {{"payload", {{"debt_id", b.debt}, {"amount", 20}, {"txn_date", "2024-04-04"}}}});
    // The transactions behind the repayment and the draw are found by the start of their notes, so
    // these two lookups depend on the wording the commands write.
    b.repayment = std::stoll(app.scalar("SELECT id FROM transactions WHERE note LIKE 'Debt Repayment:%'"));
    b.draw = std::stoll(app.scalar("SELECT id FROM transactions WHERE note LIKE 'Loan Drawdown:%'"));

    b.paid_bill = app.ok("create_bill", {{"payload", {{"name", "Power"}, {"amount", 45}, {"due_date", "2024-04-10"},
                                                      {"account_id", b.bank}, {"recurrence", "monthly"}}}})["id"]
                      .get<std::int64_t>();
    app.ok("mark_bill_paid", {{"id", b.paid_bill}});
    b.open_bill = std::stoll(app.scalar("SELECT max(id) FROM bills"));  // the next occurrence, unpaid
    b.goal = app.ok("create_goal", {{"payload", {{"name", "Trip"}, {"target_amount", 900}, {"current_amount", 50}}}})["id"]
                 .get<std::int64_t>();
    app.ok("contribute_to_goal", {{"payload", {{"goal_id", b.goal}, {"amount", 30.5}}}});
    // Movements must be replayed in order rather than summed: 50 + 30.5 is 80.5, taking away 200
    // stops at 0, and adding 12.25 gives 12.25. A plain sum would be -107.25.
    app.ok("contribute_to_goal", {{"payload", {{"goal_id", b.goal}, {"amount", -200}}}});  // stops at 0
    app.ok("contribute_to_goal", {{"payload", {{"goal_id", b.goal}, {"amount", 12.25}}}});
    return b;
}

std::vector<BookDisagreement> check(TestApp& app, std::size_t limit = 50) {
    auto db = app.db();
    return check_book(*db, limit);
}

// Gives one line per disagreement and an empty text for none, so comparing with "" both tests for
// a healthy book and prints whatever was found.
std::string listed(const std::vector<BookDisagreement>& found) {
    std::string out;
    for (const auto& d : found) out += d.table + " " + std::to_string(d.row_id) + ": " + d.text + "\n";
    return out;
}

TEST(BookCheck, AHealthyBookHasNoDisagreement) {
    TestApp app;
    EXPECT_EQ(listed(check(app)), "");  // a first start
    make_book(app);
    EXPECT_EQ(listed(check(app)), "");
}

struct BrokenCase {
    const char* fault;
    // The planted fault; ?1..?4 stand for the ids named in `ids`.
    const char* sql;
    // Position decides the mark: the first entry replaces ?1, the second ?2. It may be empty when
    // the SQL names its row directly.
    std::vector<std::int64_t CheckedBook::*> ids;
    const char* table;
    // nullptr is used where the faulty row is one whose id the book does not record, such as a
    // ledger row the fault itself inserts.
    std::int64_t CheckedBook::*row;  // the row the disagreement names (nullptr: not looked at)
    const char* words;        // a piece of its text
};

TEST(BookCheck, FindsEachPlantedFault) {
    // Several faults are shaped to leave other sums intact. Inserted ledger rows mostly carry the
    // amount 0, so the account's balance still agrees and only their reference is wrong. The
    // movement whose transaction is deleted also gets its 150 put back on the bank account, which
    // keeps balance and ledger equal once the ledger row is gone. The balance fault moves Wallet
    // by 0.01, so a difference of one hundredth has to be noticed.
    const BrokenCase cases[] = {
        {"a reference to nothing", "UPDATE bills SET category_id = 9999 WHERE id = ?1", {&CheckedBook::open_bill}, "bills",
         &CheckedBook::open_bill, "refers to a row of categories that does not exist"},
        {"a balance beside its ledger", "UPDATE accounts SET current_balance = current_balance + 0.01 WHERE id = ?1",
         {&CheckedBook::wallet}, "accounts", &CheckedBook::wallet, "\"Wallet\" (id 3) has a balance of 300.01, but its ledger rows add up to 300.00"},
        {"a transaction without its row",
         "DELETE FROM account_ledger WHERE reference_id = ?1 AND reference_type = 'transaction'", {&CheckedBook::expense},
         "transactions", &CheckedBook::expense, "has no ledger row"},
        {"a ledger row of another amount", "UPDATE account_ledger SET amount = -99.9 WHERE reference_id = ?1",
         {&CheckedBook::expense}, "transactions", &CheckedBook::expense, "another account or another amount"},
        {"a ledger row in another account", "UPDATE account_ledger SET account_id = ?2 WHERE reference_id = ?1",
         {&CheckedBook::expense, &CheckedBook::wallet}, "transactions", &CheckedBook::expense, "another account or another amount"},
        {"a draw's row written as an expense",
         "UPDATE account_ledger SET amount = 0 - amount, txn_type = 'expense' WHERE reference_id = ?1",
         {&CheckedBook::draw}, "transactions", &CheckedBook::draw, "another account or another amount"},
        {"a transfer leg of the wrong amount",
         "UPDATE account_ledger SET amount = 299 WHERE reference_id = ?1 AND txn_type = 'transfer_in'",
         {&CheckedBook::same_transfer}, "transactions", &CheckedBook::same_transfer, "does not bring its amount"},
        {"a transfer leg missing",
         "DELETE FROM account_ledger WHERE reference_id = ?1 AND txn_type = 'transfer_in'",
         {&CheckedBook::cross_transfer}, "transactions", &CheckedBook::cross_transfer, "has 1 ledger rows where 2 belong"},
        {"a third row for a transfer",
         "INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type, reference_id)"
         " VALUES (?2, 'transfer_in', 1, 0, 'transaction', ?1)",
         {&CheckedBook::cross_transfer, &CheckedBook::wallet}, "transactions", &CheckedBook::cross_transfer, "has 3 ledger rows where 2 belong"},
        {"a row whose transaction is gone",
         "INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type, reference_id)"
         " VALUES (?1, 'income', 0, 0, 'debt_draw', 777)",
         {&CheckedBook::bank}, "account_ledger", nullptr, "belongs to the transaction 777, which does not exist"},
        {"a row nothing produced",
         "INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type, reference_id)"
         " VALUES (?1, 'income', 0, 0, 'gift', 1)",
         {&CheckedBook::bank}, "account_ledger", nullptr, "was produced by \"gift\""},
        {"a second opening row",
         "INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type, reference_id)"
         " VALUES (?1, 'opening', 0, 0, 'account', ?1)",
         {&CheckedBook::wallet}, "account_ledger", nullptr, "is a second opening row"},
        {"an opening row of another amount",
         "UPDATE accounts SET opening_balance = 99 WHERE id = ?1", {&CheckedBook::usd}, "account_ledger", nullptr,
         "holds an opening balance other than the account's own"},
        {"a debt's balance beside its movements", "UPDATE debts SET current_balance = 305.25 WHERE id = ?1",
         {&CheckedBook::debt}, "debts", &CheckedBook::debt, "\"Car Loan\" (id 1) has a balance of 305.25, but its movements come to 95.25"},
        {"a debt's total repaid", "UPDATE debts SET total_paid = 150 WHERE id = ?1", {&CheckedBook::debt}, "debts",
         &CheckedBook::debt, "counts 150.00 repaid, but its movements come to 650.00"},
        {"a debt's total borrowed", "UPDATE debts SET total_borrowed = 400 WHERE id = ?1", {&CheckedBook::debt}, "debts",
         &CheckedBook::debt, "counts 400.00 borrowed"},
        {"a movement left after its transaction went",
         "DELETE FROM transactions WHERE id = ?1; DELETE FROM account_ledger WHERE reference_id = ?1;"
         " UPDATE accounts SET current_balance = current_balance + 150 WHERE id = ?2",
         {&CheckedBook::repayment, &CheckedBook::bank}, "debt_transactions", nullptr, "which does not exist"},
        {"a movement linked to another transaction",
         "UPDATE debt_transactions SET transaction_id = ?2 WHERE transaction_id = ?1", {&CheckedBook::repayment, &CheckedBook::expense},
         "debt_transactions", nullptr, "moves another amount, account or direction"},
        {"a bill paid with no payment", "UPDATE bills SET is_paid = 1 WHERE id = ?1", {&CheckedBook::open_bill}, "bills",
         &CheckedBook::open_bill, "is marked paid, but no payment of it is recorded"},
        {"a payment undone without its transaction", "UPDATE bills SET is_paid = 0 WHERE id = ?1", {&CheckedBook::paid_bill},
         "bills", &CheckedBook::paid_bill, "is marked unpaid, but a payment of it is recorded"},
        {"a contribution not counted", "UPDATE goals SET current_amount = 30.5 WHERE id = ?1", {&CheckedBook::goal}, "goals",
         &CheckedBook::goal, "\"Trip\" (id 1) has 30.50 saved, but its contributions come to 12.25"},
        {"an amount past the bound", "UPDATE bills SET amount = 1e15 WHERE id = ?1", {&CheckedBook::open_bill}, "bills",
         &CheckedBook::open_bill, "more than any amount the program keeps"},
        {"text where an amount belongs", "UPDATE goal_contributions SET amount = 'lots' WHERE id = 2", {}, "goal_contributions",
         nullptr, "holds text where an amount belongs"},
    };
    for (const auto& c : cases) {
        TestApp app;
        const CheckedBook book = make_book(app);
        {
            auto db = app.db();
            ASSERT_TRUE(db->exec("PRAGMA foreign_keys = OFF").ok());
            std::string sql = c.sql;
            // The ids are written into the text because one fault may hold several statements run
            // by a single exec. Counting down replaces higher marks first, so ?1 could not eat the
            // start of a mark like ?10. The test i-- > 0 lets the unsigned index end at zero and
            // skips the loop when there are no ids.
            for (std::size_t i = c.ids.size(); i-- > 0;) {
                const std::string mark = "?" + std::to_string(i + 1);
                // Repeats because a mark can occur twice, as ?1 does in the second opening row. It
                // ends because the replacement is only a number and cannot bring the mark back.
                for (auto at = sql.find(mark); at != std::string::npos; at = sql.find(mark))
                    sql.replace(at, mark.size(), std::to_string(book.*c.ids[i]));
            }
            auto s = db->exec(sql.c_str());
            ASSERT_TRUE(s.ok()) << c.fault << ": " << s.error();
            ASSERT_TRUE(db->exec("PRAGMA foreign_keys = ON").ok());
        }
        const auto found = check(app);
        // One matching entry is enough, since a fault may break several rules at once: deleting an
        // expense's ledger row also leaves the account's balance different from the sum of its
        // rows.
        const bool named = std::any_of(found.begin(), found.end(), [&](const BookDisagreement& d) {
            // The nullptr test must come before book.*c.row, because reading through a null member
            // pointer is undefined.
            return d.table == c.table && (c.row == nullptr || d.row_id == book.*c.row) &&
                   d.text.find(c.words) != std::string::npos;
        });
        EXPECT_TRUE(named) << c.fault << " was not named; found:\n" << listed(found);
    }
}

TEST(BookCheck, ListsTheMostBasicFirstAndStopsAtTheLimit) {
    TestApp app;
    const CheckedBook book = make_book(app);
    {
        auto db = app.db();
        ASSERT_TRUE(db->exec("PRAGMA foreign_keys = OFF").ok());
        // The faults are planted in the reverse of the order expected in the list, goals first and
        // bills last, so the order found cannot simply be that of the changes.
        ASSERT_TRUE(db->run("UPDATE goals SET current_amount = 1 WHERE id = ?1", book.goal).ok());
        ASSERT_TRUE(db->run("UPDATE accounts SET current_balance = 1").ok());
        // Without a WHERE this hits both bills, the paid one and its next occurrence, just as the
        // statement before it hits all three accounts.
        ASSERT_TRUE(db->run("UPDATE bills SET category_id = 9999").ok());
        ASSERT_TRUE(db->exec("PRAGMA foreign_keys = ON").ok());
    }
    const auto all = check(app);
    // The exact size fixes the positions used below: bills at 0 and 1, accounts from 2 to 4, the
    // goal at 5. It is asserted because the indexing after it would be invalid on a shorter list.
    ASSERT_EQ(all.size(), 2u + 3u + 1u) << listed(all);  // two bills, three accounts, one goal
    EXPECT_EQ(all[0].table, "bills");
    EXPECT_EQ(all[2].table, "accounts");
    EXPECT_EQ(all.back().table, "goals");
    // A limit of 3 cuts the list inside the accounts, after both bills and the first account. The
    // equal text at index 2 shows that the limit shortens the list without changing which entries
    // come first.
    const auto first = check(app, 3);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2].text, all[2].text);
}

}  // namespace
}  // namespace tavrine
