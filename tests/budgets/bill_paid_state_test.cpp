// A bill is paid while a payment of it is recorded: deleting its payment from the Transactions page sets
// it unpaid in the same write, an undo takes back every payment it has, and an undo with nothing left to
// take back sets it unpaid without moving money. A book from before payments were recorded keeps its
// lookup by note.
#include <gtest/gtest.h>

#include "budgets/budget_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

struct PaidStateBook {
    TestApp app;
    FrozenClock clock{local_time(2025, 3, 10, 9)};
    std::int64_t bank = add_account(app, "Bank", "INR", 5000);
    std::int64_t water = app.ok("create_bill", {{"payload",
                                                 {{"name", "Water"}, {"amount", 700}, {"due_date", "2025-03-15"},
                                                  {"account_id", bank}, {"recurrence", "monthly"}}}})["id"]
                             .get<std::int64_t>();

    // Each payment a minute after the one before, so the payments' order by time is the order of the calls.
    std::int64_t pay() {
        clock.advance(60);
        return app.ok("mark_bill_paid", {{"id", water}})["id"].get<std::int64_t>();
    }
    // "is_paid payment-ids" of the bill as the pages list it.
    std::string listed() {
        for (const Json& b : app.ok("get_bills"))
            if (b["id"] == water) return b["is_paid"].dump() + " " + b["payment_transaction_ids"].dump();
        return "gone";
    }
    std::string transactions() {
        return app.scalar("SELECT coalesce(group_concat(id), '') FROM (SELECT id FROM transactions ORDER BY id)");
    }
    // The occurrences after the first, paid or not: paying added them and nothing here takes them away.
    std::string next_occurrences() { return app.scalar("SELECT count(*) FROM bills WHERE id != " + std::to_string(water)); }
};

TEST(BillPaidState, DeletingItsPaymentUnpaysTheBillAndItCanBePaidAgain) {
    PaidStateBook b;
    const auto payment = b.pay();
    EXPECT_EQ(b.listed(), "1 [" + std::to_string(payment) + "]");
    EXPECT_EQ(balance(b.app, b.bank), 4300.0);

    EXPECT_EQ(b.app.ok("delete_transaction", {{"id", payment}}), Json());
    EXPECT_EQ(b.listed(), "0 []");
    EXPECT_EQ(balance(b.app, b.bank), 5000.0);
    EXPECT_EQ(b.next_occurrences(), "1");
    // Nothing is left to undo, and nothing moves.
    EXPECT_EQ(b.app.ok("unmark_bill_paid", {{"id", b.water}}), Json());
    EXPECT_EQ(balance(b.app, b.bank), 5000.0);

    const auto again = b.pay();
    EXPECT_EQ(b.listed(), "1 [" + std::to_string(again) + "]");
    EXPECT_EQ(balance(b.app, b.bank), 4300.0);
    b.app.ok("unmark_bill_paid", {{"id", b.water}});
    EXPECT_EQ(b.listed(), "0 []");
    EXPECT_EQ(b.transactions(), "");
    EXPECT_EQ(balance(b.app, b.bank), 5000.0);
}

TEST(BillPaidState, ABillPaidTwiceStaysPaidUntilItsLastPaymentGoes) {
    {
        SCOPED_TRACE("undone once");
        PaidStateBook b;
        b.pay();
        b.pay();
        EXPECT_EQ(balance(b.app, b.bank), 3600.0);
        b.app.ok("unmark_bill_paid", {{"id", b.water}});
        EXPECT_EQ(b.listed(), "0 []");
        EXPECT_EQ(b.transactions(), "");
        EXPECT_EQ(balance(b.app, b.bank), 5000.0);
        EXPECT_EQ(b.next_occurrences(), "2");
    }
    {
        SCOPED_TRACE("deleted as a bill");
        PaidStateBook b;
        b.pay();
        b.pay();
        b.app.ok("delete_bill", {{"id", b.water}});
        EXPECT_EQ(b.transactions(), "");
        EXPECT_EQ(balance(b.app, b.bank), 5000.0);
    }
    {
        SCOPED_TRACE("payments deleted one by one");
        PaidStateBook b;
        const auto first = b.pay(), second = b.pay();
        b.app.ok("delete_transaction", {{"id", first}});
        EXPECT_EQ(b.listed(), "1 [" + std::to_string(second) + "]");
        b.app.ok("delete_transaction", {{"id", second}});
        EXPECT_EQ(b.listed(), "0 []");
        EXPECT_EQ(balance(b.app, b.bank), 5000.0);
    }
}

// A payment posted before payments were recorded is not known as one when it is deleted; the undo that
// follows finds nothing of it, sets the bill unpaid and moves no money. Another bill's payment stays.
TEST(BillPaidState, AnOlderBookWithoutRecordsKeepsItsLookup) {
    PaidStateBook b;
    const auto power = b.app.ok("create_bill", {{"payload", {{"name", "Power"}, {"amount", 700}, {"due_date", "2025-03-15"},
                                                             {"account_id", b.bank}}}})["id"];
    const auto payment = b.pay();
    const auto power_payment = b.app.ok("mark_bill_paid", {{"id", power}})["id"].get<std::int64_t>();
    sql(b.app, "DELETE FROM bill_payments");
    EXPECT_EQ(b.listed(), "1 []");

    b.app.ok("delete_transaction", {{"id", payment}});
    EXPECT_EQ(b.listed(), "1 []");
    EXPECT_EQ(b.app.ok("unmark_bill_paid", {{"id", b.water}}), Json());
    EXPECT_EQ(b.listed(), "0 []");
    EXPECT_EQ(b.transactions(), std::to_string(power_payment));
    EXPECT_EQ(balance(b.app, b.bank), 4300.0);
}

// The bill's state changes in the same write as the deletion: when either fails, both stay as they were.
TEST(BillPaidState, AFailedDeletionLeavesTheBillPaid) {
    for (const char* trigger : {"BEFORE UPDATE ON bills", "BEFORE DELETE ON bill_payments", "BEFORE DELETE ON transactions"}) {
        SCOPED_TRACE(trigger);
        PaidStateBook b;
        const auto payment = b.pay();
        {
            FailingStep fail(b.app, trigger);
            EXPECT_EQ(b.app.err("delete_transaction", {{"id", payment}}), "boom");
        }
        EXPECT_EQ(b.listed(), "1 [" + std::to_string(payment) + "]");
        EXPECT_EQ(b.transactions(), std::to_string(payment));
        EXPECT_EQ(balance(b.app, b.bank), 4300.0);
    }
}

}  // namespace
}  // namespace tavrine
