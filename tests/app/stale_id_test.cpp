// A window may still show a row that another program deleted or a restore took away. Every command that
// acts on a row by its id answers "... not found" for such a row, and writes nothing.
#include <gtest/gtest.h>

#include "support/test_app.h"

namespace tavrine {
namespace {

using namespace testing;

// The cases hold only while no table has a row with this id.
constexpr std::int64_t kGone = 987654;

// Takes a snapshot of values a stray write could move, sends each command the missing id, then
// compares the snapshot. Checking the error text alone would miss a command that writes first and
// looks for the row afterwards.
TEST(StaleIds, EveryCommandOnARowThatIsGoneAnswersNotFoundAndWritesNothing) {
    TestApp app;
    // Gives the snapshot a balance to watch. It is also needed for the query itself: group_concat
    // over no rows is NULL, and joining NULL with || makes the whole text NULL, which would hide a
    // change in the other parts.
    const std::int64_t account =
        app.ok("create_account", {{"payload", {{"name", "Wallet"}, {"type", "cash"}, {"currency", "INR"},
                                               {"opening_balance", 10}}}})["id"].get<std::int64_t>();
    // What a stray write among these would move: the default payment method, a goal's history, a balance.
    const std::string kWritten =
        "SELECT (SELECT group_concat(name || is_default) FROM payment_methods) || '|' ||"
        " (SELECT count(*) FROM goal_contributions) || '|' || (SELECT group_concat(current_balance) FROM accounts)";
    // Read after the account is created, since that changes the list of balances.
    const std::string before = app.scalar(kWritten);

    struct Case {
        const char* command;
        Json args;
        const char* text;
    };
    const Json id = kGone;
    // A category that exists, so the budget update can't fail over its categories instead of its
    // own id. The table must have a row here, or there is no number to convert.
    const Json categories = Json::array({std::stoll(app.scalar("SELECT min(id) FROM categories"))});
    // Payloads are filled in so that the missing row is what stops the command, not an unreadable
    // argument. Some would leave a trace if written too early: is_default 1 could take the default
    // from another payment method, and a contribution of 5 could add a row to the goal history.
    // That command carries its id inside the payload, as goal_id.
    const Case cases[] = {
        {"delete_transaction", {{"id", id}}, "Transaction not found"},
        {"update_account", {{"id", id}, {"payload", {{"name", "A"}, {"type", "cash"}, {"currency", "INR"}}}},
         "Account not found"},
        {"archive_account", {{"id", id}, {"archive", true}}, "Account not found"},
        {"delete_account", {{"id", id}}, "Account not found"},
        {"update_category", {{"id", id}, {"payload", {{"name", "C"}, {"kind", "expense"}}}}, "Category not found"},
        {"delete_category", {{"id", id}}, "Category not found"},
        {"update_payment_method", {{"id", id}, {"payload", {{"name", "P"}, {"is_default", 1}, {"is_active", 1}}}},
         "Payment method not found"},
        {"delete_payment_method", {{"id", id}}, "Payment method not found"},
        {"delete_exchange_rate", {{"id", id}}, "Exchange rate not found"},
        {"update_goal", {{"id", id}, {"payload", {{"name", "G"}, {"target_amount", 10}, {"current_amount", 1},
                                                  {"is_reached", 0}}}},
         "Goal not found"},
        {"delete_goal", {{"id", id}}, "Goal not found"},
        {"contribute_to_goal", {{"payload", {{"goal_id", id}, {"amount", 5}}}}, "Goal not found"},
        {"update_budget", {{"id", id}, {"payload", {{"name", "B"}, {"amount", 10}, {"period", "monthly"},
                                                    {"start_date", "2026-01-01"}, {"rollover", false}, {"is_active", true},
                                                    {"category_ids", categories}}}},
         "Budget not found"},
        {"delete_budget", {{"id", id}}, "Budget not found"},
        {"update_bill", {{"id", id}, {"payload", {{"name", "Phone"}, {"amount", 40}, {"due_date", "2026-03-01"},
                                                  {"is_paid", false}}}},
         "Bill not found"},
        {"mark_bill_paid", {{"id", id}}, "Bill not found"},
        {"unmark_bill_paid", {{"id", id}}, "Bill not found"},
        {"delete_bill", {{"id", id}}, "Bill not found"},
        {"delete_recurring_rule", {{"id", id}}, "Recurring rule not found"},
        {"update_debt", {{"id", id}, {"payload", {{"name", "D"}, {"principal", 10}, {"current_balance", 5},
                                                  {"interest_rate", 0}, {"is_active", 1}}}},
         "Debt not found"},
        {"delete_debt", {{"id", id}}, "Debt not found"},
        {"update_shopping_item", {{"id", id}, {"payload", {{"name", "Milk"}}}}, "Shopping item not found"},
        {"toggle_shopping_item", {{"id", id}}, "Shopping item not found"},
        {"delete_shopping_item", {{"id", id}}, "Shopping item not found"},
        {"update_warranty", {{"id", id}, {"payload", {{"item_name", "Kettle"}}}}, "Warranty not found"},
        {"delete_warranty", {{"id", id}}, "Warranty not found"},
        {"delete_holding", {{"id", id}}, "Holding not found"},
    };
    // The cases share one application and run in turn, and the snapshot is compared once after the
    // last. A mismatch there doesn't say which command wrote; comparing inside the loop would
    // narrow it down.
    for (const Case& c : cases) {
        const std::string error = app.err(c.command, c.args);
        EXPECT_EQ(error, c.text) << c.command;
    }
    EXPECT_EQ(app.scalar(kWritten), before) << "a command on a row that is gone wrote something";
    // The snapshot lists balances without ids, so this confirms that the account made above is
    // still there under its own id after the delete and archive cases.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM accounts WHERE id = " + std::to_string(account)), "1");
}

}  // namespace
}  // namespace tavrine
