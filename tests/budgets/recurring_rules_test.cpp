#include <gtest/gtest.h>

#include "budgets/budget_fixture.h"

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
        "next_due_date":"2026-01-31","is_active":1,"note":"landlord"})"));
    std::vector<std::string> keys;
    for (auto it = created.begin(); it != created.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "account_id", "account_name", "type", "category_id",
                                              "category_name", "transfer_to_account_id", "transfer_to_account_name",
                                              "amount", "payment_type", "frequency", "next_due_date", "is_active", "note"}));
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
    EXPECT_EQ(app.ok("delete_recurring_rule", {{"id", 2}}), Json());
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
        {"create_recurring_rule", rule(bank, "expense", 5, "2026-01-01", {{"frequency", "Monthly"}}),
         "Invalid frequency: Monthly"},
        {"create_recurring_rule", rule(bank, "transfer", 5, "2026-01-01"), "Destination account is required for a transfer"},
        {"create_recurring_rule", rule(bank, "transfer", 5, "2026-01-01", {{"transfer_to_account_id", bank}}),
         "Source and destination accounts cannot be the same"},
        {"create_recurring_rule", rule(bank, "Expense", 5, "2026-01-01"), "Failed to create recurring rule: CHECK constraint failed"},
        {"create_recurring_rule", rule(99, "expense", 5, "2026-01-01"), "Failed to create recurring rule: FOREIGN KEY constraint failed"},
        {"create_recurring_rule", no_frequency, "invalid args `payload` for command `create_recurring_rule`: missing field `frequency`"},
        {"update_recurring_rule", with_active(rule(bank, "expense", 5, "2026-01-01", {{"name", ""}}), true), "Rule name cannot be empty"},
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
              "Query returned no rows");
    EXPECT_EQ(app.scalar("SELECT group_concat(name || ' ' || frequency || ' ' || anchor_day) FROM recurring_rules"),
              "Keep monthly 1");
}

}  // namespace
}  // namespace tavrine
