// Undoing or deleting a paid bill reverts that bill's own payment and nothing else: not the payment of a
// bill whose name continues its name, not a row the user typed with every column a payment has, and, in
// a book from before payments were recorded, neither another bill's payment nor a row recorded for it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "budgets/budget_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

// The bills of one case: the bill acted on, its own payment, and the rows that must stay.
struct Planted {
    std::int64_t bill = 0;
    std::int64_t payment = 0;
    std::vector<std::int64_t> kept;
};

struct LookupBook {
    TestApp app;
    FrozenClock clock{local_time(2025, 3, 10, 9)};
    std::int64_t bank = add_account(app, "Bank", "INR", 5000);
    std::int64_t utilities = category_id(app, "Bills & Utilities");
    std::int64_t shopping = category_id(app, "Shopping");

    std::int64_t bill(const std::string& name, double amount, bool with_account = true,
                      const std::string& due = "2025-03-15", std::optional<std::int64_t> category = {}) {
        Json p = {{"name", name}, {"amount", amount}, {"due_date", due}, {"category_id", category.value_or(utilities)}};
        if (with_account) p["account_id"] = bank;
        return app.ok("create_bill", {{"payload", p}})["id"].get<std::int64_t>();
    }
    // Each payment an hour after the one before, so the order by time is the order of the calls.
    std::int64_t pay(std::int64_t bill) {
        clock.advance(3600);
        return app.ok("mark_bill_paid", {{"id", bill}})["id"].get<std::int64_t>();
    }
    // A row with every column a payment of `amount` named `note` has, entered by hand an hour later.
    std::int64_t look_alike(const std::string& note, double amount) {
        clock.advance(3600);
        Json p = payload(bank, "expense", amount, app.scalar("SELECT datetime(max(txn_date), '+1 hour') FROM transactions"));
        p["category_id"] = utilities;
        p["payment_type"] = "bank_transfer";
        p["note"] = note;
        return add_transaction(app, p);
    }
    // The same look-alike, posted by a recurring rule (and since edited to the payment's time of day).
    std::int64_t posted_by_rule(const std::string& note, double amount) {
        const std::int64_t id = look_alike(note, amount);
        sql(app, "INSERT INTO recurring_rules (name, account_id, type, amount, frequency, next_due_date) VALUES ('R', " +
                     std::to_string(bank) + ", 'expense', " + std::to_string(amount) + ", 'monthly', '2025-04-15');"
                     " UPDATE transactions SET recurring_rule_id = last_insert_rowid() WHERE id = " + std::to_string(id));
        return id;
    }
    // A book from before payments were recorded.
    void forget_records() { sql(app, "DELETE FROM bill_payments"); }
};

struct LookupCase {
    const char* what;
    std::function<Planted(LookupBook&)> plant;
};

const LookupCase kLookupCases[] = {
    {"a bill whose name continues this one, paid after it",
     [](LookupBook& b) {
         const auto power = b.bill("Power", 80), extra = b.bill("Power Extra", 80);
         const auto own = b.pay(power);
         return Planted{power, own, {b.pay(extra)}};
     }},
    {"a bill whose name continues this one, paid before it",
     [](LookupBook& b) {
         const auto power = b.bill("Power", 80), extra = b.bill("Power Extra", 80);
         const auto other = b.pay(extra);
         return Planted{power, b.pay(power), {other}};
     }},
    {"a look-alike entered by hand after the payment",
     [](LookupBook& b) {
         const auto rent = b.bill("Rent", 700);
         const auto own = b.pay(rent);
         return Planted{rent, own, {b.look_alike("Bill Payment: Rent", 700)}};
     }},
    {"older book: a bill whose name continues this one",
     [](LookupBook& b) {
         const auto power = b.bill("Power", 80), extra = b.bill("Power Extra", 80);
         const auto own = b.pay(power);
         const auto other = b.pay(extra);
         b.forget_records();
         return Planted{power, own, {other}};
     }},
    {"older book: the other bill's look-alike after the payment",
     [](LookupBook& b) {
         const auto power = b.bill("Power", 80);
         b.bill("Power Extra", 80);
         const auto own = b.pay(power);
         b.forget_records();
         return Planted{power, own, {b.look_alike("Bill Payment: Power Extra", 80)}};
     }},
    {"older book: a look-alike that reads the bill's name without its backslash",
     [](LookupBook& b) {
         const auto share = b.bill("Gas\\Water", 80);
         const auto own = b.pay(share);
         b.forget_records();
         return Planted{share, own, {b.look_alike("Bill Payment: GasWater", 80)}};
     }},
    {"older book: the earlier of two paid occurrences",
     [](LookupBook& b) {
         const auto march = b.bill("Power", 80), april = b.bill("Power", 80, true, "2025-04-15");
         const auto own = b.pay(march);
         const auto later = b.pay(april);
         b.forget_records();
         return Planted{march, own, {later}};
     }},
    {"older book: a later payment recorded for another bill of the same name",
     [](LookupBook& b) {
         // Without an account of its own the bill takes candidates from every account.
         const auto any_account = b.bill("Power", 80, false), on_bank = b.bill("Power", 80);
         const auto own = b.pay(any_account);
         b.forget_records();
         return Planted{any_account, own, {b.pay(on_bank)}};
     }},
    {"older book: a paid bill of the same name and amount in another category",
     [](LookupBook& b) {
         const auto power = b.bill("Power", 80), shop = b.bill("Power", 80, true, "2025-03-15", b.shopping);
         const auto own = b.pay(power);
         const auto other = b.pay(shop);
         b.forget_records();
         return Planted{power, own, {other}};
     }},
    {"older book: a look-alike a recurring rule posted after the payment",
     [](LookupBook& b) {
         const auto rent = b.bill("Rent", 700);
         const auto own = b.pay(rent);
         b.forget_records();
         return Planted{rent, own, {b.posted_by_rule("Bill Payment: Rent", 700)}};
     }},
};

TEST(BillPaymentLookup, RevertsTheBillsOwnPaymentOnly) {
    for (const char* command : {"unmark_bill_paid", "delete_bill"}) {
        for (const LookupCase& c : kLookupCases) {
            SCOPED_TRACE(std::string(command) + ": " + c.what);
            LookupBook b;
            const Planted p = c.plant(b);
            const auto exists = [&](std::int64_t id) {
                return b.app.scalar("SELECT count(*) FROM transactions WHERE id = " + std::to_string(id)) == "1";
            };
            const std::string kept_records = b.app.scalar("SELECT count(*) FROM bill_payments WHERE bill_id != " +
                                                          std::to_string(p.bill));

            EXPECT_EQ(b.app.ok(command, {{"id", p.bill}}), Json());
            EXPECT_FALSE(exists(p.payment));
            for (std::int64_t id : p.kept) EXPECT_TRUE(exists(id)) << id;
            EXPECT_EQ(b.app.scalar("SELECT count(*) FROM account_ledger WHERE reference_id = " + std::to_string(p.payment) +
                                   " AND reference_type = 'transaction'"),
                      "0");
            // The balance is the opening less every expense that stays.
            EXPECT_EQ(balance(b.app, b.bank),
                      5000 - std::stod(b.app.scalar("SELECT coalesce(sum(amount), 0) FROM transactions")));
            EXPECT_EQ(b.app.scalar("SELECT count(*) FROM bill_payments WHERE bill_id = " + std::to_string(p.bill)), "0");
            EXPECT_EQ(b.app.scalar("SELECT count(*) FROM bill_payments"), kept_records);
            EXPECT_EQ(b.app.scalar("SELECT coalesce(max(is_paid), 'gone') FROM bills WHERE id = " + std::to_string(p.bill)),
                      std::string(command) == "delete_bill" ? "gone" : "0");
        }
    }
}

// The record goes with its transaction and with its bill, whichever is removed, and a wipe empties it.
TEST(BillPaymentLookup, TheRecordGoesWithItsTransactionOrBill) {
    LookupBook b;
    const auto rent = b.bill("Rent", 700), water = b.bill("Water", 20);
    const auto rent_payment = b.pay(rent);
    b.pay(water);
    const auto records = [&] {
        return b.app.scalar("SELECT coalesce(group_concat(bill_id || ':' || transaction_id, ' '), '') FROM "
                            "(SELECT * FROM bill_payments ORDER BY transaction_id)");
    };

    // The payment deleted from the Transactions page: its record goes, and the bill with it is unpaid.
    b.app.ok("delete_transaction", {{"id", rent_payment}});
    EXPECT_EQ(records(), std::to_string(water) + ":" + b.app.scalar("SELECT max(id) FROM transactions"));
    EXPECT_EQ(b.app.scalar("SELECT is_paid FROM bills WHERE id = " + std::to_string(rent)), "0");

    // Paid again, then the bill is marked unpaid by hand and deleted: its payment stays, its record goes.
    const auto again = b.pay(rent);
    b.app.ok("update_bill", {{"id", rent}, {"payload", {{"name", "Rent"}, {"amount", 700}, {"due_date", "2025-03-15"},
                                                        {"is_paid", false}}}});
    b.app.ok("delete_bill", {{"id", rent}});
    EXPECT_EQ(b.app.scalar("SELECT count(*) FROM transactions WHERE id = " + std::to_string(again)), "1");
    EXPECT_EQ(b.app.scalar("SELECT count(*) FROM bill_payments WHERE transaction_id = " + std::to_string(again)), "0");

    b.app.ok("wipe_all_data");
    EXPECT_EQ(records(), "");
    EXPECT_EQ(b.app.scalar("PRAGMA foreign_key_check"), "");
}

}  // namespace
}  // namespace tavrine
