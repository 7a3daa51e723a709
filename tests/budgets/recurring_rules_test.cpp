#include <gtest/gtest.h>

#include <algorithm>

#include "budgets/budget_fixture.h"
#include "commands/budgets/date_steps.h"
#include "lib/clock.h"

namespace tavrine {
namespace {

using namespace testing;

Json rule(std::int64_t account, const std::string& type, double amount, const std::string& next_due,
          Json extra = Json::object()) {
    Json p = {{"name", "Rent"}, {"account_id", account}, {"type", type}, {"amount", amount},
              {"frequency", "monthly"}, {"next_due_date", next_due}};
    p.update(extra);
    return p;
}

Json with_active(Json p, bool active) {
    p["is_active"] = active;
    return p;
}

TEST(RecurringRules, CreateListUpdateDelete) {
    TestApp app;
    const auto bank = add_account(app, "Bank");
    const auto savings = add_account(app, "Savings");
    const auto rent = category_id(app, "Rent");

    Json created = app.ok("create_recurring_rule",
                          {{"payload", rule(bank, "expense", 1234.567, "2026-01-31",
                                            {{"name", "  Flat  "}, {"category_id", rent}, {"transfer_to_account_id", savings},
                                             {"payment_type", "upi"}, {"note", "landlord"}})}});
    EXPECT_EQ(created, Json::parse(R"({"id":1,"name":"Flat","account_id":1,"account_name":"Bank","type":"expense",
        "category_id":)" + std::to_string(rent) + R"(,"category_name":"Rent","transfer_to_account_id":null,
        "transfer_to_account_name":null,"amount":1234.567,"payment_type":"upi","frequency":"monthly",
        "next_due_date":"2026-01-31","is_active":1,"note":"landlord","processing_issue":null,
        "account_currency":"INR"})"));
    std::vector<std::string> keys;
    for (auto it = created.begin(); it != created.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "account_id", "account_name", "type", "category_id",
                                              "category_name", "transfer_to_account_id", "transfer_to_account_name",
                                              "amount", "payment_type", "frequency", "next_due_date", "is_active", "note",
                                              "processing_issue", "account_currency"}));
    EXPECT_EQ(app.scalar("SELECT anchor_day FROM recurring_rules WHERE id = 1"), "31");

    Json moved = app.ok("create_recurring_rule",
                        {{"payload", rule(bank, "transfer", 50, "31/01/2026",
                                          {{"name", "Save"}, {"category_id", rent}, {"transfer_to_account_id", savings},
                                           {"frequency", "weekly"}})}});
    EXPECT_TRUE(moved["category_id"].is_null());
    EXPECT_EQ(moved["transfer_to_account_name"], "Savings");
    EXPECT_EQ(app.scalar("SELECT coalesce(anchor_day, 'none') FROM recurring_rules WHERE id = 2"), "none");
    app.ok("create_recurring_rule", {{"payload", rule(bank, "income", 10, "2026-02-01", {{"name", "Pay"}})}});

    // Paused rules are listed too, ordered by the text of their next due date.
    Json paused = app.ok("update_recurring_rule",
                         {{"id", 1}, {"payload", with_active(rule(bank, "expense", 900, "2026-03-15"), false)}});
    EXPECT_EQ(paused["is_active"], 0);
    EXPECT_EQ(paused["name"], "Rent");
    EXPECT_TRUE(paused["category_id"].is_null());
    EXPECT_EQ(app.scalar("SELECT anchor_day FROM recurring_rules WHERE id = 1"), "15");
    std::vector<std::string> order;
    for (const Json& r : app.ok("get_recurring_rules")) order.push_back(r["next_due_date"].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"2026-02-01", "2026-03-15", "31/01/2026"}));

    EXPECT_EQ(app.ok("delete_recurring_rule", {{"id", 2}}), Json());
    EXPECT_EQ(app.err("delete_recurring_rule", {{"id", 2}}), "Recurring rule not found");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM recurring_rules"), "2");
}

TEST(RecurringRules, Refusals) {
    TestApp app;
    const auto bank = add_account(app, "Bank");
    app.ok("create_recurring_rule", {{"payload", rule(bank, "expense", 5, "2026-01-01", {{"name", "Keep"}})}});
    Json no_frequency = rule(bank, "expense", 5, "2026-01-01");
    no_frequency.erase("frequency");
    struct Case {
        const char* command;
        Json payload;
        const char* error;  // a prefix
    };
    const Case cases[] = {
        {"create_recurring_rule", rule(bank, "expense", 5, "2026-01-01", {{"name", "  "}}), "Rule name cannot be empty"},
        {"create_recurring_rule", rule(bank, "expense", 0, "2026-01-01"), "Amount must be greater than zero"},
        {"create_recurring_rule", rule(bank, "expense", -5, "2026-01-01"), "Amount must be greater than zero"},
        {"create_recurring_rule", rule(bank, "expense", 0.004, "2026-01-01"), "Amount must be greater than zero"},
        {"create_recurring_rule", rule(bank, "expense", 1e308, "2026-01-01"), "Amount is too large"},
        {"create_recurring_rule", rule(bank, "expense", 5, "2026-01-01", {{"frequency", "Monthly"}}),
         "Invalid frequency: Monthly"},
        {"create_recurring_rule", rule(bank, "transfer", 5, "2026-01-01"), "Destination account is required for a transfer"},
        {"create_recurring_rule", rule(bank, "transfer", 5, "2026-01-01", {{"transfer_to_account_id", bank}}),
         "Source and destination accounts cannot be the same"},
        {"create_recurring_rule", rule(bank, "Expense", 5, "2026-01-01"), "Failed to create recurring rule: CHECK constraint failed"},
        {"create_recurring_rule", rule(99, "expense", 5, "2026-01-01"), "Failed to create recurring rule: FOREIGN KEY constraint failed"},
        {"create_recurring_rule", no_frequency, "invalid args `payload` for command `create_recurring_rule`: missing field `frequency`"},
        {"update_recurring_rule", with_active(rule(bank, "expense", 5, "2026-01-01", {{"name", ""}}), true), "Rule name cannot be empty"},
        {"update_recurring_rule", with_active(rule(bank, "expense", 0.001, "2026-01-01"), true), "Amount must be greater than zero"},
        {"update_recurring_rule", with_active(rule(bank, "expense", 1e308, "2026-01-01"), true), "Amount is too large"},
        {"update_recurring_rule", with_active(rule(bank, "expense", 5, "2026-01-01", {{"frequency", "Monthly"}}), true),
         "Failed to update recurring rule: CHECK constraint failed"},
        {"update_recurring_rule", with_active(rule(bank, "transfer", 5, "2026-01-01"), true),
         "Destination account is required for a transfer"},
        {"update_recurring_rule", with_active(rule(bank, "transfer", 5, "2026-01-01", {{"transfer_to_account_id", bank}}), true),
         "Source and destination accounts cannot be the same"},
    };
    for (const Case& c : cases) {
        const std::string e = app.err(c.command, {{"id", 1}, {"payload", c.payload}});
        EXPECT_EQ(e.rfind(c.error, 0), 0u) << e;
    }
    EXPECT_EQ(app.err("update_recurring_rule", {{"id", 42}, {"payload", with_active(rule(bank, "expense", 5, "2026-01-01"), true)}}),
              "Recurring rule not found");
    EXPECT_EQ(app.scalar("SELECT group_concat(name || ' ' || frequency || ' ' || anchor_day) FROM recurring_rules"),
              "Keep monthly 1");
}

// More occurrences due at once than processing takes are refused, counted by the rule's own steps.
TEST(RecurringRules, ANextDueDateTooFarBackIsRefused) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank");
    const std::string too_far = "Next due date is too far in the past: more than 3660 occurrences would be posted at once";
    struct Case {
        const char* frequency;
        const char* next_due;
        bool refused;
    };
    const Case cases[] = {
        {"daily", "0001-01-01", true},
        {"daily", "2016-04-07", true},     // 3661 occurrences up to today
        {"daily", "2016-04-08", false},    // 3660
        {"weekly", "1956-02-22", true},    // 3661
        {"weekly", "1956-02-23", false},   // 3660
        {"monthly", "1721-04-15", true},   // 3661
        {"monthly", "1721-05-15", false},  // 3660
        {"yearly", "0001-02-28", false},   // 2026: years are never too many
        {"daily", "31/01/2026", false},    // no date: nothing to count
    };
    // Each on a book of its own: the bound holds for all rules together.
    for (const Case& c : cases) {
        const Json p = rule(bank, "expense", 5, c.next_due, {{"frequency", c.frequency}});
        auto created = app.call("create_recurring_rule", {{"payload", p}});
        EXPECT_EQ(!created.ok(), c.refused) << c.frequency << " " << c.next_due;
        if (c.refused) {
            EXPECT_EQ(created.error(), too_far) << c.frequency << " " << c.next_due;
        }
        EXPECT_EQ(app.scalar("SELECT count(*) FROM recurring_rules"), c.refused ? "0" : "1");
        sql(app, "DELETE FROM recurring_rules");
    }

    // An edit is refused the same way while the rule is active; a paused rule posts nothing, so it may
    // keep any date, and is refused when it is resumed.
    const auto id = app.ok("create_recurring_rule", {{"payload", rule(bank, "expense", 5, "2026-04-01")}})["id"];
    const Json far = rule(bank, "expense", 5, "2002-04-01", {{"frequency", "daily"}});
    EXPECT_EQ(app.err("update_recurring_rule", {{"id", id}, {"payload", with_active(far, true)}}), too_far);
    EXPECT_EQ(app.ok("update_recurring_rule", {{"id", id}, {"payload", with_active(far, false)}})["processing_issue"],
              "too_far_behind");
    EXPECT_EQ(app.err("update_recurring_rule", {{"id", id}, {"payload", with_active(far, true)}}), too_far);
    EXPECT_EQ(app.scalar("SELECT next_due_date || ' ' || is_active FROM recurring_rules WHERE id = " + id.dump()),
              "2002-04-01 0");
}

// The bound holds for all active rules together: a create, an edit or a resume that would take the
// occurrences due at once past it is refused; a change that adds none is let through.
TEST(RecurringRules, TheBoundHoldsForAllActiveRulesTogether) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank");
    const std::string too_far = "Next due date is too far in the past: more than 3660 occurrences would be posted at once";
    // The start of a daily rule with n occurrences due today.
    const auto daily = [](int n) {
        const Date today{std::chrono::year{2026}, std::chrono::month{4}, std::chrono::day{15}};
        return clock::format_date(add_days(today, 1 - n));
    };
    const Json big = rule(bank, "expense", 5, daily(3000), {{"frequency", "daily"}});
    const auto big_id = app.ok("create_recurring_rule", {{"payload", big}})["id"];
    const auto other_id = app.ok("create_recurring_rule", {{"payload", rule(bank, "expense", 5, "2026-05-01")}})["id"];
    struct Case {
        const char* what;
        const char* command;
        Json id;
        Json payload;
        bool refused;
    };
    const Json no_id;
    const Case cases[] = {
        {"a rule of 661 beside 3000", "create_recurring_rule", no_id, rule(bank, "expense", 5, daily(661), {{"frequency", "daily"}}), true},
        {"a monthly rule of 661", "create_recurring_rule", no_id, rule(bank, "expense", 5, "1971-04-15"), true},
        {"a rule of 660", "create_recurring_rule", no_id, rule(bank, "expense", 5, daily(660), {{"frequency", "daily"}}), false},
        // 3660 due now.
        {"one more", "create_recurring_rule", no_id, rule(bank, "expense", 5, "2026-04-15"), true},
        {"none due", "create_recurring_rule", no_id, rule(bank, "expense", 5, "2026-04-16"), false},
        {"a paused rule of any size", "update_recurring_rule", other_id, with_active(rule(bank, "expense", 5, "1900-01-01"), false), false},
        {"resumed", "update_recurring_rule", other_id, with_active(rule(bank, "expense", 5, "1900-01-01"), true), true},
        {"resumed with one due", "update_recurring_rule", other_id, with_active(rule(bank, "expense", 5, "2026-04-15"), true), true},
        {"resumed with none due", "update_recurring_rule", other_id, with_active(rule(bank, "expense", 5, "2026-05-15"), true), false},
        {"an edit that adds one", "update_recurring_rule", big_id, with_active(rule(bank, "expense", 5, daily(3001), {{"frequency", "daily"}}), true), true},
        {"the same schedule renamed", "update_recurring_rule", big_id, with_active(rule(bank, "expense", 5, daily(3000), {{"frequency", "daily"}, {"name", "Big"}}), true), false},
        {"monthly from the same date", "update_recurring_rule", big_id, with_active(rule(bank, "expense", 5, daily(3000)), true), false},
    };
    for (const Case& c : cases) {
        Json args = {{"payload", c.payload}};
        if (!c.id.is_null()) args["id"] = c.id;
        auto r = app.call(c.command, args);
        EXPECT_EQ(!r.ok(), c.refused) << c.what;
        if (c.refused) {
            EXPECT_EQ(r.error(), too_far) << c.what;
        }
    }
    EXPECT_EQ(app.scalar("SELECT group_concat(name || ' ' || frequency || ' ' || next_due_date || ' ' || is_active, ', ')"
                         " FROM (SELECT * FROM recurring_rules ORDER BY id)"),
              "Rent monthly " + daily(3000) + " 1, Rent monthly 2026-05-15 1, Rent daily " + daily(660) +
                  " 1, Rent monthly 2026-04-16 1");

    // Stored rules past the bound (written before it held for all rules): an edit that adds nothing is let
    // through, so they can be mended one by one, and the rule stays listed until the total fits; an edit
    // that adds any is refused.
    sql(app, "UPDATE recurring_rules SET frequency = 'daily', next_due_date = '" + daily(3000) + "' WHERE id = " +
                 big_id.dump() + "; UPDATE recurring_rules SET next_due_date = '" + daily(3000) + "', frequency = 'daily'"
                 " WHERE id = " + other_id.dump());
    const Json renamed = with_active(rule(bank, "expense", 5, daily(3000), {{"frequency", "daily"}, {"name", "Mended"}}), true);
    const Json kept = app.ok("update_recurring_rule", {{"id", other_id}, {"payload", renamed}});
    EXPECT_EQ(kept["name"], "Mended");
    EXPECT_EQ(kept["processing_issue"], "too_far_behind");
    EXPECT_EQ(app.ok("update_recurring_rule", {{"id", other_id}, {"payload", with_active(rule(bank, "expense", 5, "2026-04-15"), true)}})
                  ["processing_issue"], "too_far_behind");
    EXPECT_EQ(app.err("update_recurring_rule", {{"id", other_id}, {"payload", with_active(rule(bank, "expense", 5, "2026-03-15"), true)}}),
              too_far);
}

// A transfer whose destination would receive nothing once converted and rounded to cents is refused.
TEST(RecurringRules, ATransferTooSmallToReachItsDestinationIsRefused) {
    TestApp app;
    set_rate(app, "INR", "USD", 0.012);
    const auto rupees = add_account(app, "Rupees");
    const auto dollars = add_account(app, "Dollars", "USD");
    const auto also_rupees = add_account(app, "Cash");
    const std::string too_small = "Transfer amount is too small to reach the destination account";
    struct Case {
        double amount;
        std::int64_t to;
        bool refused;
    };
    const Case cases[] = {
        {0.41, dollars, true},      // 0.00492 dollars
        {0.42, dollars, false},     // 0.00504: one cent
        {0.416, dollars, false},    // posted as 0.42
        {0.01, also_rupees, false}, // one currency: a cent arrives as a cent
    };
    for (const Case& c : cases) {
        const Json p = rule(rupees, "transfer", c.amount, "2026-05-01", {{"transfer_to_account_id", c.to}});
        auto created = app.call("create_recurring_rule", {{"payload", p}});
        EXPECT_EQ(!created.ok(), c.refused) << c.amount;
        if (c.refused) {
            EXPECT_EQ(created.error(), too_small) << c.amount;
        }
        auto updated = app.call("update_recurring_rule", {{"id", 1}, {"payload", with_active(p, true)}});
        EXPECT_EQ(!updated.ok(), c.refused) << c.amount;
        if (c.refused) {
            EXPECT_EQ(updated.error(), too_small) << c.amount;
        }
    }
    EXPECT_EQ(app.scalar("SELECT group_concat(amount) FROM recurring_rules"), "0.01,0.416,0.01");
}

// The listing says which stored rules processing leaves alone, and why.
TEST(RecurringRules, TheListingNamesWhatProcessingWouldSkip) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank");
    const auto savings = add_account(app, "Savings");
    app.ok("create_recurring_rule", {{"payload", rule(bank, "expense", 5, "2026-04-01", {{"name", "Fine"}})}});
    app.ok("create_recurring_rule",
           {{"payload", rule(bank, "transfer", 5, "2026-04-02", {{"name", "Moves"}, {"transfer_to_account_id", savings}})}});
    // Stored before these were checked.
    sql(app, "INSERT INTO recurring_rules (name, account_id, type, amount, frequency, next_due_date, anchor_day, is_active,"
             " transfer_to_account_id) VALUES"
             " ('Typo', 1, 'expense', 1, 'daily', '0001-01-01', 1, 1, NULL),"
             " ('Paused typo', 1, 'expense', 1, 'monthly', '1026-04-03', 3, 0, NULL),"
             " ('Nowhere', 1, 'transfer', 5, 'daily', '2026-04-04', 4, 1, NULL),"
             " ('Itself', 1, 'transfer', 5, 'daily', '2026-04-05', 5, 1, 1),"
             " ('Far nowhere', 1, 'transfer', 5, 'daily', '0001-01-02', 2, 1, NULL)");
    std::vector<std::string> issues;
    for (const Json& r : app.ok("get_recurring_rules"))
        issues.push_back(r["name"].get<std::string>() + ": " + (r["processing_issue"].is_null() ? "-" : r["processing_issue"].get<std::string>()));
    EXPECT_EQ(issues, (std::vector<std::string>{"Typo: too_far_behind", "Far nowhere: needs_destination",
                                                "Paused typo: too_far_behind", "Fine: -", "Moves: -",
                                                "Nowhere: needs_destination", "Itself: needs_destination"}));
}

// A rule's amount is in its account's currency: the listing carries it whether the account is archived
// or not.
TEST(RecurringRules, CarryTheirAccountsCurrencyArchivedOrNot) {
    TestApp app;
    const auto dollars = add_account(app, "Dollar Bank", "USD");
    app.ok("create_recurring_rule", {{"payload", rule(dollars, "expense", 100, "2026-04-01")}});
    EXPECT_EQ(app.ok("get_recurring_rules")[0]["account_currency"], "USD");
    app.ok("archive_account", {{"id", dollars}, {"archive", true}});
    EXPECT_EQ(app.ok("get_recurring_rules")[0]["account_currency"], "USD");
}

// Rules due from the same day are taken in the order they were made: the listing names the last ones as
// left behind, and processing leaves those very rules due.
TEST(RecurringRules, RulesDueFromTheSameDayAreTakenInTheOrderTheyWereMade) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank", "INR", 10000);
    for (int i = 1; i <= 20; ++i)
        app.ok("create_recurring_rule", {{"payload", rule(bank, "expense", 1, "2026-05-01", {{"name", "R" + std::to_string(i)}})}});
    // Stored before the bound held for all rules together: 200 daily occurrences each, 4000 in all.
    sql(app, "UPDATE recurring_rules SET frequency = 'daily', next_due_date = '2025-09-28'");
    const auto skipped = [&app] {
        std::vector<std::int64_t> ids;
        for (const Json& r : app.ok("get_recurring_rules"))
            if (!r["processing_issue"].is_null()) ids.push_back(r["id"].get<std::int64_t>());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Eighteen rules take 3600 occurrences; 60 are left, too few for either of the last two.
    EXPECT_EQ(skipped(), (std::vector<std::int64_t>{19, 20}));
    EXPECT_EQ(app.ok("process_recurring_rules"), 3600);
    EXPECT_EQ(app.scalar("SELECT group_concat(id) FROM recurring_rules WHERE next_due_date = '2025-09-28'"), "19,20");
    EXPECT_EQ(skipped(), (std::vector<std::int64_t>{}));
}

}  // namespace
}  // namespace tavrine
