#include <gtest/gtest.h>

#include "budgets/budget_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

std::int64_t add_bill(TestApp& app, const std::string& name, double amount, const std::string& due,
                      Json extra = Json::object()) {
    Json p = {{"name", name}, {"amount", amount}, {"due_date", due}};
    p.update(extra);
    return app.ok("create_bill", {{"payload", p}})["id"].get<std::int64_t>();
}

std::string bills_named(TestApp& app, const std::string& name) {
    return app.scalar("SELECT group_concat(due_date || ' ' || amount || ' ' || is_paid || ' ' || "
                      "coalesce(account_id, '-'), ', ') FROM (SELECT * FROM bills WHERE name = '" + name +
                      "' ORDER BY id)");
}

std::string count(TestApp& app, const std::string& sql_text) { return app.scalar("SELECT count(*) FROM " + sql_text); }

TEST(BillPayment, PostsAnExpenseWithEveryColumn) {
    TestApp app;
    FrozenClock clock(local_time(2025, 3, 10, 14, 5, 9));
    set_rate(app, "USD", "INR", 83.12);
    const auto usd = add_account(app, "Dollars", "USD", 1000);
    const auto utilities = category_id(app, "Bills & Utilities");
    const auto bill = add_bill(app, "Internet", 100, "2025-03-15", {{"account_id", usd}, {"category_id", utilities}});
    const Json t = app.ok("mark_bill_paid", {{"id", bill}});
    EXPECT_EQ(t["account_id"], usd);
    EXPECT_EQ(t["account_name"], "Dollars");
    EXPECT_EQ(t["type"], "expense");
    EXPECT_EQ(t["category_id"], utilities);
    EXPECT_TRUE(t["transfer_to_account_id"].is_null());
    EXPECT_EQ(t["amount"], 100.0);
    EXPECT_EQ(t["base_amount"], 8312.0);
    EXPECT_EQ(t["exchange_rate_used"], 83.12);
    EXPECT_EQ(t["payment_type"], "bank_transfer");
    EXPECT_EQ(t["txn_date"], "2025-03-10 14:05:09");
    EXPECT_EQ(t["note"], "Bill Payment: Internet");
    EXPECT_EQ(t["is_confirmed"], 1);
    EXPECT_TRUE(t["recurring_rule_id"].is_null());
    EXPECT_EQ(t["tags"], Json::array());
    EXPECT_EQ(ledger_rows(app, usd), (Rows{"opening 1000.0 1000.0 account", "expense -100.0 900.0 transaction"}));
    EXPECT_EQ(app.scalar("SELECT txn_date FROM account_ledger WHERE reference_type = 'transaction'"), "2025-03-10 14:05:09");
    EXPECT_EQ(app.scalar("SELECT is_paid FROM bills WHERE id = " + std::to_string(bill)), "1");
    EXPECT_EQ(count(app, "bills"), "1");  // a one-time bill has no next occurrence

    // A third of a cent rounds, and so does the next occurrence's amount.
    const auto small = add_bill(app, "Small", 0.125, "2025-03-15", {{"account_id", usd}, {"recurrence", "none"}});
    const Json small_payment = app.ok("mark_bill_paid", {{"id", small}});
    EXPECT_EQ(small_payment["amount"], 0.13);
    EXPECT_EQ(small_payment["base_amount"], 10.81);  // 0.13 x 83.12, in cents
    const auto monthly = add_bill(app, "Gym", 99.999, "2025-01-31", {{"account_id", usd}, {"recurrence", "monthly"}});
    EXPECT_EQ(app.ok("mark_bill_paid", {{"id", monthly}})["amount"], 100.0);
    EXPECT_EQ(bills_named(app, "Gym"), "2025-01-31 99.999 1 " + std::to_string(usd) + ", 2025-02-28 100.0 0 " + std::to_string(usd));
    EXPECT_EQ(balance(app, usd), 799.87);
}

TEST(BillPayment, PayingAccountAndNextOccurrence) {
    TestApp app;
    FrozenClock clock(local_time(2025, 3, 10));
    const auto archived = add_account(app, "Old bank", "INR", 0, "bank");
    const auto cash = add_account(app, "Cash", "INR", 0, "cash");
    const auto card = add_account(app, "Card", "INR", 0, "credit_card");
    add_account(app, "Savings", "INR", 0, "bank");  // active too, but made after Cash
    app.ok("archive_account", {{"id", archived}, {"archive", true}});

    // No account on the bill: the first active bank or cash account pays; the next bill still has none.
    const auto yearly = add_bill(app, "Insurance", 50, "2024-02-29", {{"recurrence", "yearly"}});
    EXPECT_EQ(app.ok("mark_bill_paid", {{"id", yearly}})["account_id"], cash);
    EXPECT_EQ(bills_named(app, "Insurance"), "2024-02-29 50.0 1 -, 2025-02-28 50.0 0 -");

    // The bill's own account pays, archived or a credit card.
    const auto on_card = add_bill(app, "Phone", 10, "not a date", {{"account_id", card}, {"recurrence", "monthly"}});
    EXPECT_EQ(app.ok("mark_bill_paid", {{"id", on_card}})["account_id"], card);
    const auto on_archived = add_bill(app, "Paper", 5, "2025-12-31", {{"account_id", archived}, {"recurrence", "yearly"}});
    EXPECT_EQ(app.ok("mark_bill_paid", {{"id", on_archived}})["account_id"], archived);
    // A due date that is not a date steps from today.
    EXPECT_EQ(app.scalar("SELECT due_date FROM bills WHERE name = 'Phone' AND is_paid = 0"), "2025-04-10");
    EXPECT_EQ(app.scalar("SELECT due_date FROM bills WHERE name = 'Paper' AND is_paid = 0"), "2026-12-31");
    const auto yearly_bad = add_bill(app, "Club", 5, "31/01/2025", {{"recurrence", "yearly"}});
    app.ok("mark_bill_paid", {{"id", yearly_bad}});
    EXPECT_EQ(app.scalar("SELECT due_date FROM bills WHERE name = 'Club' AND is_paid = 0"), "2026-03-10");

    // Paying twice posts twice, with two next occurrences.
    const auto rent = add_bill(app, "Rent", 300, "2025-01-31", {{"recurrence", "monthly"}});
    app.ok("mark_bill_paid", {{"id", rent}});
    app.ok("mark_bill_paid", {{"id", rent}});
    EXPECT_EQ(count(app, "transactions WHERE note = 'Bill Payment: Rent'"), "2");
    EXPECT_EQ(bills_named(app, "Rent"), "2025-01-31 300.0 1 -, 2025-02-28 300.0 0 -, 2025-02-28 300.0 0 -");
    EXPECT_EQ(balance(app, cash), -655.0);

    // With only card and investment accounts active there is nothing to pay from.
    TestApp none;
    add_account(none, "Card", "INR", 0, "credit_card");
    add_account(none, "Broker", "INR", 0, "investment");
    const auto b = add_bill(none, "Water", 5, "2025-03-01");
    EXPECT_EQ(none.err("mark_bill_paid", {{"id", b}}), "No active bank or cash account available to pay this bill");
    EXPECT_EQ(none.err("mark_bill_paid", {{"id", 999}}), "Bill not found");
    EXPECT_EQ(count(none, "transactions"), "0");
}

TEST(BillPayment, AFailingStepLeavesNothing) {
    TestApp app;
    const auto bank = add_account(app, "Bank", "INR", 100);
    const auto bill = add_bill(app, "Rent", 40, "2025-01-31", {{"account_id", bank}, {"recurrence", "monthly"}});
    struct Case {
        const char* trigger;
        const char* error;
    };
    const Case cases[] = {
        {"BEFORE INSERT ON transactions", "Failed to create transaction for bill: boom"},
        {"BEFORE INSERT ON account_ledger", "Failed to insert ledger row: boom"},
        {"BEFORE UPDATE ON accounts", "boom"},
        {"BEFORE UPDATE ON bills", "Failed to update bill status: boom"},
        {"BEFORE INSERT ON bills", "Failed to generate next recurring bill occurrence: boom"},
        {"BEFORE INSERT ON bill_payments", "Failed to record bill payment: boom"},
    };
    for (const Case& c : cases) {
        {
            FailingStep fail(app, c.trigger);
            EXPECT_EQ(app.err("mark_bill_paid", {{"id", bill}}), c.error);
        }
        EXPECT_EQ(count(app, "transactions"), "0") << c.trigger;
        EXPECT_EQ(count(app, "account_ledger"), "1") << c.trigger;
        EXPECT_EQ(bills_named(app, "Rent"), "2025-01-31 40.0 0 " + std::to_string(bank)) << c.trigger;
        EXPECT_EQ(balance(app, bank), 100.0) << c.trigger;
        EXPECT_EQ(count(app, "bill_payments"), "0") << c.trigger;
    }
    app.ok("mark_bill_paid", {{"id", bill}});
    EXPECT_EQ(balance(app, bank), 60.0);

    // A paying account whose currency cannot be read, and an amount past what a double keeps to the cent
    // (stored by an older release; no command takes it now).
    const auto odd = add_account(app, "Odd");
    sql(app, "UPDATE accounts SET currency = X'00' WHERE id = " + std::to_string(odd));
    const auto unreadable = add_bill(app, "Odd", 5, "2025-01-31", {{"account_id", odd}});
    EXPECT_EQ(app.err("mark_bill_paid", {{"id", unreadable}}), "Account not found");
    const auto huge = add_bill(app, "Huge", 5, "2025-01-31", {{"account_id", bank}});
    for (const char* amount : {"1e308", "90071992547409.92"}) {
        sql(app, std::string("UPDATE bills SET amount = ") + amount + " WHERE id = " + std::to_string(huge));
        EXPECT_EQ(app.err("mark_bill_paid", {{"id", huge}}), "Bill amount is too large") << amount;
    }
    EXPECT_EQ(count(app, "transactions"), "1");
    EXPECT_EQ(balance(app, bank), 60.0);
}

// A monthly bill paid in February and March, with an April occurrence waiting.
struct PaidSeries {
    TestApp app;
    FrozenClock clock{local_time(2025, 2, 27, 9)};
    std::int64_t bank = add_account(app, "Bank", "INR", 1000);
    std::int64_t utilities = category_id(app, "Bills & Utilities");
    std::int64_t february = add_bill(app, "Power", 80, "2025-02-28",
                                     {{"account_id", bank}, {"category_id", utilities}, {"recurrence", "monthly"}});
    std::int64_t february_payment = 0, march = 0, march_payment = 0, april = 0;

    PaidSeries() {
        february_payment = app.ok("mark_bill_paid", {{"id", february}})["id"].get<std::int64_t>();
        march = std::stoll(app.scalar("SELECT max(id) FROM bills"));
        clock.set(local_time(2025, 3, 29, 18));
        march_payment = app.ok("mark_bill_paid", {{"id", march}})["id"].get<std::int64_t>();
        april = std::stoll(app.scalar("SELECT max(id) FROM bills"));
        clock.set(local_time(2025, 4, 2, 8));
    }
    bool posted(std::int64_t id) { return count(app, "transactions WHERE id = " + std::to_string(id)) == "1"; }
    std::string paid_flags() { return app.scalar("SELECT group_concat(is_paid, '') FROM (SELECT is_paid FROM bills ORDER BY id)"); }
};

TEST(BillUndo, RevertsOnlyThePaymentOfThatOccurrence) {
    PaidSeries s;
    // Typed by the user with the same note, amount, category and account: never a bill's payment.
    Json typed = payload(s.bank, "expense", 80, "2025-03-30");
    typed["category_id"] = s.utilities;
    typed["payment_type"] = "bank_transfer";
    typed["note"] = "Bill Payment: Power";
    const auto typed_id = add_transaction(s.app, typed);
    EXPECT_EQ(balance(s.app, s.bank), 760.0);

    EXPECT_EQ(s.app.ok("unmark_bill_paid", {{"id", s.march}}), Json());
    EXPECT_FALSE(s.posted(s.march_payment));
    EXPECT_TRUE(s.posted(s.february_payment));
    EXPECT_TRUE(s.posted(typed_id));
    EXPECT_EQ(s.paid_flags(), "100");  // February paid, March unpaid again, April still unpaid
    EXPECT_EQ(balance(s.app, s.bank), 840.0);
    EXPECT_EQ(count(s.app, "account_ledger WHERE reference_id = " + std::to_string(s.march_payment)), "0");

    // Undoing a bill that is not paid reverts nothing.
    EXPECT_EQ(s.app.ok("unmark_bill_paid", {{"id", s.march}}), Json());
    EXPECT_TRUE(s.posted(s.february_payment));

    // February's own payment, once asked for.
    s.app.ok("unmark_bill_paid", {{"id", s.february}});
    EXPECT_FALSE(s.posted(s.february_payment));
    EXPECT_TRUE(s.posted(typed_id));
    EXPECT_EQ(balance(s.app, s.bank), 920.0);
    EXPECT_EQ(s.app.err("unmark_bill_paid", {{"id", 999}}), "Bill not found");
}

// The payments are looked for among the latest few hundred expenses first; payments behind more later
// rows than that (or only some of them) are found all the same, also in a book from before payments were
// recorded, where they are told apart from the expenses themselves.
TEST(BillUndo, PaymentsBehindManyLaterExpensesAreFound) {
    for (const bool recorded : {true, false}) {
        for (const char* filler_date : {"2025-04-01", "2025-03-10", "2025-02-27 08:00:00"}) {
            SCOPED_TRACE(recorded ? "payments recorded" : "older book");
            PaidSeries s;
            if (!recorded) sql(s.app, "DELETE FROM bill_payments");
            sql(s.app, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                       " INSERT INTO transactions (account_id, type, category_id, amount, base_amount, payment_type,"
                       " txn_date, note) SELECT " + std::to_string(s.bank) + ", 'expense', " + std::to_string(s.utilities) +
                       ", 80, 80, 'bank_transfer', '" + filler_date + "', 'Power' FROM n");
            s.app.ok("unmark_bill_paid", {{"id", s.february}});
            EXPECT_FALSE(s.posted(s.february_payment)) << filler_date;
            EXPECT_TRUE(s.posted(s.march_payment)) << filler_date;
            s.app.ok("unmark_bill_paid", {{"id", s.march}});
            EXPECT_FALSE(s.posted(s.march_payment)) << filler_date;
            EXPECT_EQ(s.paid_flags(), "000") << filler_date;
            EXPECT_EQ(balance(s.app, s.bank), 1000.0) << filler_date;
        }
    }
}

TEST(BillUndo, RevertsFebruaryWithoutTouchingMarch) {
    PaidSeries s;
    s.app.ok("unmark_bill_paid", {{"id", s.february}});
    EXPECT_FALSE(s.posted(s.february_payment));
    EXPECT_TRUE(s.posted(s.march_payment));
    EXPECT_EQ(s.paid_flags(), "010");
}

TEST(BillDelete, RevertsThePaymentOfAPaidBillOnly) {
    PaidSeries s;
    // The unpaid April occurrence: nothing to revert.
    EXPECT_EQ(s.app.ok("delete_bill", {{"id", s.april}}), Json());
    EXPECT_TRUE(s.posted(s.february_payment));
    EXPECT_TRUE(s.posted(s.march_payment));
    EXPECT_EQ(balance(s.app, s.bank), 840.0);
    // The paid March occurrence: its payment goes with it.
    s.app.ok("delete_bill", {{"id", s.march}});
    EXPECT_FALSE(s.posted(s.march_payment));
    EXPECT_TRUE(s.posted(s.february_payment));
    EXPECT_EQ(s.paid_flags(), "1");
    EXPECT_EQ(balance(s.app, s.bank), 920.0);
    EXPECT_EQ(s.app.err("delete_bill", {{"id", 999}}), "Bill not found");
    EXPECT_EQ(count(s.app, "bills"), "1");
}

// A bill edited after it was paid still reverts its own payment, which is recorded. In a book from before
// payments were recorded, a paid bill whose payment cannot be told apart any more (edited after it was
// paid, or marked paid by hand) is set unpaid by the undo, and no money moves: no transaction is taken
// that might be another's.
TEST(BillUndo, AnEditedBillRevertsItsRecordedPaymentOnly) {
    const auto edit = [](PaidSeries& s, Json changes) {
        Json p = {{"name", "Power"}, {"amount", 80}, {"due_date", "2025-03-28"}, {"account_id", s.bank},
                  {"category_id", s.utilities}, {"is_paid", true}, {"recurrence", "monthly"}};
        p.update(changes);
        s.app.ok("update_bill", {{"id", s.march}, {"payload", p}});
    };
    struct Case {
        const char* what;
        Json changes;
    };
    const Case cases[] = {
        {"amount edited", {{"amount", 95}}},
        {"category edited", {{"category_id", nullptr}}},
        {"name edited", {{"name", "Electricity"}}},
    };
    for (const bool recorded : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (recorded ? ", recorded" : ", from before records"));
            PaidSeries s;
            if (!recorded) sql(s.app, "DELETE FROM bill_payments");
            edit(s, c.changes);
            if (recorded) {
                EXPECT_EQ(s.app.ok("unmark_bill_paid", {{"id", s.march}}), Json());
                EXPECT_FALSE(s.posted(s.march_payment));
                EXPECT_EQ(s.paid_flags(), "100");
                EXPECT_EQ(balance(s.app, s.bank), 920.0);
            } else {
                EXPECT_EQ(s.app.ok("unmark_bill_paid", {{"id", s.march}}), Json());
                EXPECT_TRUE(s.posted(s.march_payment));
                EXPECT_EQ(s.paid_flags(), "100");
                EXPECT_EQ(balance(s.app, s.bank), 840.0);
            }
            EXPECT_TRUE(s.posted(s.february_payment));
        }
    }
    // Marked paid by hand: nothing was ever posted for it.
    PaidSeries s;
    s.app.ok("update_bill", {{"id", s.april}, {"payload", {{"name", "Power"}, {"amount", 80}, {"due_date", "2025-04-28"},
                                                            {"account_id", s.bank}, {"category_id", s.utilities},
                                                            {"is_paid", true}, {"recurrence", "monthly"}}}});
    EXPECT_EQ(s.app.ok("unmark_bill_paid", {{"id", s.april}}), Json());
    EXPECT_EQ(s.paid_flags(), "110");
    EXPECT_EQ(balance(s.app, s.bank), 840.0);
    // So in a book from before payments were recorded: two payments for three paid occurrences cannot be
    // paired, and neither is taken.
    {
        PaidSeries older;
        sql(older.app, "DELETE FROM bill_payments");
        older.app.ok("update_bill", {{"id", older.april}, {"payload", {{"name", "Power"}, {"amount", 80}, {"due_date", "2025-04-28"},
                                                                      {"account_id", older.bank}, {"category_id", older.utilities},
                                                                      {"is_paid", true}, {"recurrence", "monthly"}}}});
        EXPECT_EQ(older.app.ok("unmark_bill_paid", {{"id", older.april}}), Json());
        EXPECT_EQ(older.paid_flags(), "110");
        EXPECT_TRUE(older.posted(older.february_payment));
        EXPECT_TRUE(older.posted(older.march_payment));
        EXPECT_EQ(balance(older.app, older.bank), 840.0);
    }
    // Deleting such a bill from an older book still deletes it, and leaves the payments as they are.
    sql(s.app, "DELETE FROM bill_payments");
    edit(s, {{"amount", 95}});
    EXPECT_EQ(s.app.ok("delete_bill", {{"id", s.march}}), Json());
    EXPECT_TRUE(s.posted(s.march_payment));
    EXPECT_EQ(count(s.app, "bills"), "2");
}

// Ledger rows that name a bill itself (no release writes them, but a book from elsewhere may hold them)
// go with the bill's undo or deletion, and the bill's account is derived again without them. The bill
// is unpaid, so no reverted payment rebuilds that account by the way.
TEST(BillUndo, LedgerRowsNamingTheBillGoAndItsAccountIsRebuilt) {
    for (const char* command : {"unmark_bill_paid", "delete_bill"}) {
        SCOPED_TRACE(command);
        TestApp app;
        const auto bank = add_account(app, "Bank", "INR", 1000);
        const auto bill = add_bill(app, "Power", 80, "2025-03-28", {{"account_id", bank}});
        sql(app, "INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type, reference_id)"
                 " VALUES (" + std::to_string(bank) + ", 'expense', -80, 920, 'bill', " + std::to_string(bill) + ");"
                 " UPDATE accounts SET current_balance = 920 WHERE id = " + std::to_string(bank));
        EXPECT_EQ(app.ok(command, {{"id", bill}}), Json());
        EXPECT_EQ(count(app, "account_ledger WHERE reference_type = 'bill'"), "0");
        EXPECT_EQ(balance(app, bank), 1000.0);
    }
}

TEST(BillUndo, ANameIsNeverAPattern) {
    TestApp app;
    FrozenClock clock(local_time(2025, 3, 1, 10));
    const auto bank = add_account(app, "Bank", "INR", 500);
    const auto wild = add_bill(app, "Tax_%", 20, "2025-03-05", {{"account_id", bank}});
    const auto plain = add_bill(app, "TaxAB-more", 20, "2025-03-06", {{"account_id", bank}});
    const auto wild_payment = app.ok("mark_bill_paid", {{"id", wild}})["id"];
    clock.advance(60);
    const auto plain_payment = app.ok("mark_bill_paid", {{"id", plain}})["id"];
    app.ok("unmark_bill_paid", {{"id", wild}});
    EXPECT_EQ(count(app, "transactions WHERE id = " + wild_payment.dump()), "0");
    EXPECT_EQ(count(app, "transactions WHERE id = " + plain_payment.dump()), "1");
    EXPECT_EQ(balance(app, bank), 480.0);
}

TEST(BillUndo, ALinkedWarrantyIsUnlinkedFirst) {
    PaidSeries s;
    sql(s.app, "INSERT INTO warranties (item_name, transaction_id) VALUES ('Meter', " + std::to_string(s.march_payment) + ")");
    sql(s.app, "INSERT INTO tags (name) VALUES ('home'); INSERT INTO transaction_tags VALUES (" +
                   std::to_string(s.march_payment) + ", (SELECT id FROM tags WHERE name = 'home'))");
    s.app.ok("unmark_bill_paid", {{"id", s.march}});
    EXPECT_FALSE(s.posted(s.march_payment));
    EXPECT_EQ(s.app.scalar("SELECT item_name || ' ' || coalesce(transaction_id, 'unlinked') FROM warranties"), "Meter unlinked");
    EXPECT_EQ(count(s.app, "transaction_tags"), "0");
}

TEST(BillUndo, AFailingStepChangesNothing) {
    struct Case {
        const char* command;
        const char* trigger;
        const char* error;
    };
    const Case cases[] = {
        {"unmark_bill_paid", "BEFORE DELETE ON transactions", "boom"},
        {"unmark_bill_paid", "BEFORE DELETE ON account_ledger", "boom"},
        {"unmark_bill_paid", "BEFORE UPDATE ON warranties", "boom"},
        {"delete_bill", "BEFORE UPDATE ON accounts", "boom"},
        {"unmark_bill_paid", "BEFORE UPDATE ON bills", "Failed to update bill status: boom"},
        {"delete_bill", "BEFORE DELETE ON bills", "Failed to delete bill: boom"},
    };
    for (const Case& c : cases) {
        PaidSeries s;
        sql(s.app, "INSERT INTO warranties (item_name, transaction_id) VALUES ('Meter', " + std::to_string(s.march_payment) + ")");
        {
            FailingStep fail(s.app, c.trigger);
            EXPECT_EQ(s.app.err(c.command, {{"id", s.march}}), c.error) << c.trigger;
        }
        EXPECT_TRUE(s.posted(s.march_payment)) << c.trigger;
        EXPECT_EQ(count(s.app, "account_ledger WHERE reference_id = " + std::to_string(s.march_payment)), "1");
        EXPECT_EQ(count(s.app, "warranties WHERE transaction_id IS NOT NULL"), "1") << c.trigger;
        EXPECT_EQ(s.paid_flags(), "110") << c.trigger;
        EXPECT_EQ(balance(s.app, s.bank), 840.0) << c.trigger;
    }
}

}  // namespace
}  // namespace tavrine
