/*
 * Runs the bill commands through a TestApp and checks the order and flags of the listing, the
 * payments kept for a bill, the stored fields and the refusals. Every test builds its own app, so
 * a first bill can be addressed as id 1. Payloads mostly come from one helper, go in through
 * create_bill, are changed by update_bill or mark_bill_paid, and are read back with get_bills.
 * Where the overdue flag is asserted, the clock is frozen on 10 March 2025 and the due dates are
 * chosen around that day.
 */
#include <gtest/gtest.h>

#include "budgets/budget_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

// The required fields come first and extra is merged over them, so a key in extra would replace a
// field of the same name. Optional fields such as account_id are left out unless extra brings
// them, which also tests that create_bill accepts their absence.
Json bill(const std::string& name, double amount, const std::string& due, Json extra = Json::object()) {
    Json p = {{"name", name}, {"amount", amount}, {"due_date", due}};
    p.update(extra);
    return p;
}

// Bills are created out of their listed order, so creation order alone cannot pass: unpaid ones
// come by due date, the paid one last although its date is the earliest.
TEST(Bills, ListedUnpaidFirstWithTheOverdueFlag) {
    TestApp app;
    FrozenClock clock(local_time(2025, 3, 10, 9));
    EXPECT_EQ(app.ok("get_bills"), Json::array());
    const auto bank = add_account(app, "Bank");
    // Archived before any bill uses it: the listing must still give the name "Bank" for the bill
    // linked to it.
    app.ok("archive_account", {{"id", bank}, {"archive", true}});
    const auto utilities = category_id(app, "Bills & Utilities");
    app.ok("create_bill", {{"payload", bill("Today", 1, "2025-03-10")}});
    app.ok("create_bill", {{"payload", bill("Yesterday", 1, "2025-03-09", {{"account_id", bank}})}});
    // As text "2025-3-9" sorts after "2025-03-10", because '3' is greater than '0' at the sixth
    // character. That is why this bill is expected below Today and not overdue, though the
    // calendar day it spells is past.
    app.ok("create_bill", {{"payload", bill("Unpadded", 1, "2025-3-9")}});
    Json paid = app.ok("create_bill", {{"payload", bill("Paid", 1, "2025-01-01", {{"category_id", utilities}})}});
    // The edit repeats the category along with is_paid, since the payload describes the whole
    // bill. Due on 1 January and paid, it must not be flagged overdue.
    app.ok("update_bill", {{"id", paid["id"]},
                           {"payload", bill("Paid", 1, "2025-01-01", {{"category_id", utilities}, {"is_paid", true}})}});

    std::vector<std::string> listed;
    for (const Json& b : app.ok("get_bills"))
        listed.push_back(b["name"].get<std::string>() + " " + b["is_overdue"].dump() + " " + b["is_paid"].dump() +
                         " " + b["account_name"].dump() + " " + b["category_name"].dump());
    // dump() keeps the JSON form, so a name appears in quotes and a missing one as null. It also
    // pins the types: is_overdue is a boolean, while is_paid is the number 0 or 1.
    EXPECT_EQ(listed, (std::vector<std::string>{"Yesterday true 0 \"Bank\" null", "Today false 0 null null",
                                                "Unpadded false 0 null null",
                                                "Paid false 1 null \"Bills & Utilities\""}));
    // Marking paid by an edit moves no money.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "0");
}

// A bill's amount is in its account's currency, and the listing carries it whether the account is
// archived or not; a bill without an account carries none.
TEST(Bills, CarryTheirAccountsCurrencyArchivedOrNot) {
    // No frozen clock is needed, because only the currency and the order by due date are checked,
    // and neither depends on today.
    TestApp app;
    const auto dollars = add_account(app, "Dollar Bank", "USD");
    app.ok("create_bill", {{"payload", bill("Netflix", 50, "2025-03-10", {{"account_id", dollars}})}});
    app.ok("create_bill", {{"payload", bill("Loose", 5, "2025-03-11")}});
    // Run once before and once after archiving, so both expectations read a fresh listing.
    const auto currencies = [&] {
        std::vector<std::string> out;
        for (const Json& b : app.ok("get_bills")) out.push_back(b["account_currency"].dump());
        return out;
    };
    EXPECT_EQ(currencies(), (std::vector<std::string>{"\"USD\"", "null"}));
    app.ok("archive_account", {{"id", dollars}, {"archive", true}});
    EXPECT_EQ(currencies(), (std::vector<std::string>{"\"USD\"", "null"}));
}

// A bill paid, marked unpaid by an edit and paid again keeps both payments, listed in the order they were made.
TEST(Bills, RecordedPaymentsAreListedOldestFirst) {
    TestApp app;
    FrozenClock clock(local_time(2025, 3, 10, 9));
    const auto bank = add_account(app, "Bank");
    const auto id = app.ok("create_bill", {{"payload", bill("Water", 7, "2025-03-15", {{"account_id", bank}})}})["id"];
    const auto first = app.ok("mark_bill_paid", {{"id", id}})["id"];
    // The edit puts the bill back to unpaid but must leave the first payment linked, or the final
    // list would hold only the second id.
    app.ok("update_bill", {{"id", id}, {"payload", bill("Water", 7, "2025-03-15", {{"account_id", bank}, {"is_paid", false}})}});
    const auto second = app.ok("mark_bill_paid", {{"id", id}})["id"];
    // Ids grow with each payment, so the expected array is oldest first by id as well as by time.
    // The test stops here if that does not hold.
    ASSERT_LT(first.get<std::int64_t>(), second.get<std::int64_t>());
    // Stays null if the bill is missing from the listing, so the comparison below fails instead of
    // passing by accident.
    Json listed;
    for (const Json& b : app.ok("get_bills"))
        if (b["id"] == id) listed = b["payment_transaction_ids"];
    EXPECT_EQ(listed, Json::array({first, second}));
}

TEST(Bills, CreateAndUpdateStoreWhatWasSent) {
    TestApp app;
    FrozenClock clock(local_time(2025, 3, 10));
    // The blanks around the name are trimmed, while 99.999 must come back with its third decimal,
    // not rounded to cents.
    Json created = app.ok("create_bill", {{"payload", bill("  Water  ", 99.999, "2025-04-01")}});
    EXPECT_EQ(created, Json::parse(R"({"id":1,"name":"Water","amount":99.999,"due_date":"2025-04-01","account_id":null,
        "account_name":null,"category_id":null,"category_name":null,"is_paid":0,"recurrence":null,"is_overdue":false,"payment_transaction_ids":[],
        "account_currency":null})"));
    // The order of the keys is checked on its own, so a field that moves is reported as such.
    std::vector<std::string> keys;
    for (auto it = created.begin(); it != created.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "amount", "due_date", "account_id", "account_name",
                                              "category_id", "category_name", "is_paid", "recurrence", "is_overdue",
                                              "payment_transaction_ids", "account_currency"}));
    // Due on 1 March with the clock at 10 March and still unpaid, so the edit alone turns the
    // overdue flag on.
    Json updated = app.ok("update_bill", {{"id", 1}, {"payload", bill(" Gas", 12, "2025-03-01",
                                                                       {{"is_paid", false}, {"recurrence", "monthly"}})}});
    EXPECT_EQ(updated["name"], "Gas");
    EXPECT_EQ(updated["recurrence"], "monthly");
    EXPECT_EQ(updated["is_overdue"], true);
    // As an array of fields in order.
    Json as_array = app.ok("create_bill", {{"payload", {"Rent", 500, "2025-04-05", nullptr, nullptr, "yearly"}}});
    // The sixth element of the array is read as the recurrence; the two nulls before it hold the
    // places of the optional links.
    EXPECT_EQ(as_array["recurrence"], "yearly");
}

TEST(Bills, Refusals) {
    TestApp app;
    // Gets id 1, which the update cases below aim at, and must come through all of them unchanged.
    app.ok("create_bill", {{"payload", bill("Keep", 5, "2025-04-01")}});
    struct Case {
        const char* command;
        Json args;
        const char* error;  // a prefix
    };
    // Amounts are refused from 90071992547409.92, which is 2^53 cents, the point where a double
    // stops telling neighbouring cents apart. An is_paid of 1 is refused because the field takes a
    // boolean on input, even though it is a number on output.
    const Case cases[] = {
        {"create_bill", {{"payload", bill("   ", 5, "2025-04-01")}}, "Bill name cannot be empty"},
        {"create_bill", {{"payload", bill("X", 0, "2025-04-01")}}, "Bill amount must be greater than zero"},
        {"create_bill", {{"payload", bill("X", -5, "2025-04-01")}}, "Bill amount must be greater than zero"},
        // Past what a double keeps to the cent.
        {"create_bill", {{"payload", bill("X", 90071992547409.92, "2025-04-01")}}, "Bill amount is too large"},
        {"create_bill", {{"payload", bill("X", 1e308, "2025-04-01")}}, "Bill amount is too large"},
        {"update_bill", {{"id", 1}, {"payload", bill("X", 90071992547409.92, "2025-04-01", {{"is_paid", false}})}},
         "Bill amount is too large"},
        {"create_bill", {{"payload", bill("X", 5, "2025-04-01", {{"recurrence", "weekly"}})}},
         "Failed to create bill: CHECK constraint failed"},
        {"create_bill", {{"payload", bill("X", 5, "2025-04-01", {{"account_id", 99}})}},
         "Failed to create bill: FOREIGN KEY constraint failed"},
        {"update_bill", {{"id", 1}, {"payload", bill("", 5, "2025-04-01", {{"is_paid", false}})}},
         "Bill name cannot be empty"},
        {"update_bill", {{"id", 1}, {"payload", bill("X", 5, "2025-04-01", {{"is_paid", 1}})}},
         "invalid args `payload` for command `update_bill`"},
        {"update_bill", {{"id", 1}, {"payload", bill("X", 5, "2025-04-01", {{"is_paid", false}, {"category_id", 99}})}},
         "Failed to update bill: FOREIGN KEY constraint failed"},
        {"update_bill", {{"id", 42}, {"payload", bill("X", 5, "2025-04-01", {{"is_paid", false}})}},
         "Bill not found"},
    };
    for (const Case& c : cases) {
        const std::string e = app.err(c.command, c.args);
        // Searching backwards from position 0 can only match at the start, so the result is 0 for
        // a prefix and npos otherwise. The rest of a database message is left free to vary.
        EXPECT_EQ(e.rfind(c.error, 0), 0u) << e;
    }
    // One row with its first name, amount and flag shows that neither a refused create nor a
    // refused update left a trace.
    EXPECT_EQ(app.scalar("SELECT group_concat(name || ' ' || amount || ' ' || is_paid) FROM bills"), "Keep 5.0 0");
}

}  // namespace
}  // namespace tavrine
