/*
 * Checks the goal commands: creating, listing, editing, contributing and deleting, and the local
 * time text used in their replies. Tests send commands through TestApp and compare the reply with
 * what SQL finds in goals and goal_contributions, since a saved amount and its contribution rows
 * have to agree on what was written. Tests that look at creation times fix both the clock and the
 * zone, because a create or edit reply carries local time while the list returns the stored text.
 * Failures are forced with triggers, to see that a command cut short leaves no partial change.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "accounts/money_fixture.h"
#include "commands/goals/local_rfc3339.h"
#include "core/frozen_clock.h"

namespace tavrine::testing {
namespace {

// Runs a test in a fixed local zone (POSIX form, no zone files needed) and restores the previous one.
class LocalZone {
public:
    // The old value is copied into a string because the pointer from getenv may no longer hold
    // after setenv. tzset() makes the C library take up the new zone. TZ belongs to the whole
    // process, so the change reaches beyond this object until the destructor runs.
    explicit LocalZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~LocalZone() {
        // A variable that was not set before is removed again and not left empty, since an empty
        // TZ has a meaning of its own.
        if (previous_) setenv("TZ", previous_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from TZ set to empty text.
    std::optional<std::string> previous_;
};

Json goal_payload(const std::string& name, double target) { return {{"name", name}, {"target_amount", target}}; }

Json add_goal(TestApp& app, const Json& p) { return app.ok("create_goal", {{"payload", p}}); }

Json contribute(TestApp& app, std::int64_t goal, double amount) {
    return app.ok("contribute_to_goal", {{"payload", {{"goal_id", goal}, {"amount", amount}}}});
}

// Gives one "goal:amount:note" entry for each contribution. quote() writes a missing note as NULL;
// without it the entry itself would be NULL and group_concat would skip it. coalesce covers the
// table without rows, where group_concat returns NULL.
std::string contributions(TestApp& app) {
    return app.scalar("SELECT coalesce(group_concat(goal_id || ':' || amount || ':' || quote(note), ' '), '')"
                      " FROM goal_contributions");
}

// The expected figures for one pair of target and saved amount. The percentage stays between 0 and
// 100 and the remainder does not go below 0.
struct ProgressCase {
    double target;
    double saved;
    double percentage;
    double remaining;
    int reached;  // a target of 0 or less is never reached
};

TEST(Goals, ProgressFigures) {
    TestApp app;
    // 999.5 of 1000 gives 99.95 and 0.5 left, and is not rounded up to reached. Saving 1500 stops
    // at 100 percent with 0 left. A target of 0 or -10 gives 0 for each figure, which also avoids
    // dividing by zero. A saved amount of -50 gives 0 percent, yet the remainder counts it in
    // full: 1000 + 50 = 1050.
    const ProgressCase cases[] = {
        {1000, 250, 25, 750, 0}, {1000, 1500, 100, 0, 1}, {1000, 1000, 100, 0, 1}, {1000, 999.5, 99.95, 0.5, 0},
        {0, 50, 0, 0, 0},        {0, 0, 0, 0, 0},         {-10, 5, 0, 0, 0},        {1000, -50, 0, 1050, 0},
    };
    for (const auto& c : cases) {
        Json p = goal_payload("G", c.target);
        p["current_amount"] = c.saved;
        const Json created = add_goal(app, p);
        EXPECT_EQ(created["percentage"], c.percentage) << c.target << " " << c.saved;
        EXPECT_EQ(created["remaining_amount"], c.remaining) << c.target << " " << c.saved;
        EXPECT_EQ(created["is_reached"], c.reached) << c.target << " " << c.saved;
        // The list must show the same figures as the reply to create_goal. Goals of earlier cases
        // are still in this database, so the one just created is picked by its id.
        for (const Json& listed : app.ok("get_goals")) {
            if (listed["id"] != created["id"]) continue;
            EXPECT_EQ(listed["percentage"], c.percentage);
            EXPECT_EQ(listed["remaining_amount"], c.remaining);
        }
    }
}

TEST(Goals, CreateWritesTheInitialDepositAndTheReachedFlag) {
    FrozenClock clock(1715774400);  // 2024-05-15 12:00:00 UTC
    // POSIX zone text counts hours west of Greenwich as positive, so -5:30 lies east of it: noon
    // UTC becomes 17:30+05:30 in the reply below.
    LocalZone zone("IST-5:30");
    TestApp app;
    EXPECT_EQ(app.ok("get_goals"), Json::array());
    Json saving = goal_payload("Trip", 1000);
    saving["current_amount"] = 500;
    const Json trip = add_goal(app, saving);
    EXPECT_EQ(trip.dump(), R"({"id":1,"name":"Trip","target_amount":1000.0,"current_amount":500.0,"target_date":null,)"
                           R"("account_id":null,"color":"#8b5cf6","icon":"target","note":null,"is_reached":0,)"
                           R"("created_at":"2024-05-15T17:30:00+05:30","percentage":50.0,"remaining_amount":500.0})");
    // Leaving out the saved amount and sending 0 both write no contribution, which is why goals 2
    // and 3 are absent from the contributions checked below.
    add_goal(app, goal_payload("Nothing yet", 1000));
    Json zero = goal_payload("Zero", 1000);
    zero["current_amount"] = 0;
    add_goal(app, zero);
    Json full = goal_payload("Full", 1000);
    full["current_amount"] = 1000;
    // Empty text is a value and is stored as such; the default colour applies when the field is
    // missing, as for the first goal.
    full["color"] = "";
    full["icon"] = "car";
    EXPECT_EQ(add_goal(app, full)["is_reached"], 1);
    EXPECT_EQ(contributions(app), "1:500.0:'Initial deposit' 4:1000.0:'Initial deposit'");
    EXPECT_EQ(app.scalar("SELECT color || '|' || icon || '|' || is_reached FROM goals WHERE id = 4"), "|car|1");
    // The stored creation time is the database's own (UTC).
    EXPECT_EQ(app.ok("get_goals")[0]["created_at"].get<std::string>().size(), 19u);
}

TEST(Goals, ListsGoalsInProgressFirstNewestFirst) {
    TestApp app;
    add_goal(app, goal_payload("old", 100));
    // The reached goal is created between the other two. Sorting by age alone would give new,
    // reached, old, so the expected order also needs the flag.
    const auto reached = add_goal(app, goal_payload("reached", 100))["id"].get<std::int64_t>();
    add_goal(app, goal_payload("new", 100));
    contribute(app, reached, 100);
    Rows names;
    for (const Json& g : app.ok("get_goals")) names.push_back(g["name"]);
    EXPECT_EQ(names, (Rows{"new", "old", "reached"}));
}

// The saved amount never drops below 0 while the contribution keeps what was sent; a contribution only
// ever raises the reached flag.
TEST(Goals, ContributionsMoveTheSavedAmount) {
    TestApp app;
    Json p = goal_payload("Fund", 1000);
    p["current_amount"] = 50;
    const auto id = add_goal(app, p)["id"].get<std::int64_t>();
    // 50 - 80 would be -30; the saved amount stops at 0 and the next contribution counts from
    // there.
    const Json emptied = contribute(app, id, -80);
    EXPECT_EQ(emptied["current_amount"], 0.0);
    contribute(app, id, 900);
    // 0 + 900 + 100 meets the target of 1000 exactly, and that is enough to set the flag.
    const Json reached = contribute(app, id, 100);
    EXPECT_EQ(reached["is_reached"], 1);
    EXPECT_EQ(reached["percentage"], 100.0);
    // Back to 900 of 1000: the percentage follows the money down, but the flag stays set.
    const Json after = contribute(app, id, -100);
    EXPECT_EQ(after["percentage"], 90.0);
    EXPECT_EQ(after["is_reached"], 1);
    EXPECT_EQ(app.ok("contribute_to_goal", {{"payload", {{"goal_id", id}, {"amount", 1}, {"note", "gift"}}}})["current_amount"],
              901.0);
    // The second entry keeps the full -80 although just 50 could be taken off, so these amounts
    // need not add up to the saved amount: they sum to 871 against 901.
    EXPECT_EQ(contributions(app), "1:50.0:'Initial deposit' 1:-80.0:NULL 1:900.0:NULL 1:100.0:NULL 1:-100.0:NULL"
                                  " 1:1.0:'gift'");

    EXPECT_EQ(app.err("contribute_to_goal", {{"payload", {{"goal_id", 999}, {"amount", 5}}}}), "Goal not found");
    // The initial deposit and five contributions; the one for the unknown goal wrote no row.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM goal_contributions"), "6");
}

// A figure that would be stored as infinity is refused, whichever command would store it, and nothing
// changes; every figure of every goal stays a number.
TEST(Goals, AmountsTooLargeToKeepAreRefused) {
    constexpr double kSaved = 9e13;
    constexpr double kAbove = 90071992547409.92;  // the first amount past what a double keeps to the cent
    TestApp app;
    const auto id = add_goal(app, goal_payload("Moon", 1000))["id"].get<std::int64_t>();
    contribute(app, id, kSaved);
    Json huge_target = goal_payload("G", kAbove);
    Json huge_saved = goal_payload("G", 1000);
    huge_saved["current_amount"] = 1e308;
    Json edit = {{"name", "Moon"}, {"target_amount", 1000}, {"current_amount", kAbove}, {"is_reached", 0}};
    // The copy brings the saved amount back into range, so the target is the one figure that can
    // cause the refusal. It is negative, which shows that the limit applies to the size of a
    // figure whatever its sign.
    Json edit_target = edit;
    edit_target["current_amount"] = 5;
    edit_target["target_amount"] = -kAbove;
    struct Case {
        const char* command;
        Json args;
    };
    // Contributing -kAbove would leave the saved amount at 0, but it is refused because the
    // contribution row stores the figure as sent. 1e12 fits by itself, but 9e13 + 1e12 = 9.1e13
    // lies above the limit of about 9.007e13.
    const Case cases[] = {
        {"contribute_to_goal", {{"payload", {{"goal_id", id}, {"amount", 1e308}}}}},
        {"contribute_to_goal", {{"payload", {{"goal_id", id}, {"amount", -kAbove}}}}},
        {"contribute_to_goal", {{"payload", {{"goal_id", id}, {"amount", 1e12}}}}},  // the sum would not fit
        {"create_goal", {{"payload", huge_target}}},
        {"create_goal", {{"payload", huge_saved}}},
        {"update_goal", {{"id", id}, {"payload", edit}}},
        {"update_goal", {{"id", id}, {"payload", edit_target}}},
    };
    for (const Case& c : cases) EXPECT_EQ(app.err(c.command, c.args), "Goal amount is too large") << c.args.dump();
    EXPECT_EQ(app.scalar("SELECT count(*) || ' ' || group_concat(name) FROM goals"), "1 Moon");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM goal_contributions"), "1");
    const Json goal = app.ok("get_goals")[0];
    EXPECT_EQ(goal["current_amount"], kSaved);
    EXPECT_EQ(goal["target_amount"], 1000.0);
    // The largest withdrawal that fits still leaves the saved amount at 0.
    EXPECT_EQ(contribute(app, id, -90071992547409.91)["current_amount"], 0.0);
}

TEST(Goals, EditSetsTheFlagAndRepliesWithTheCallTime) {
    FrozenClock clock(1715774400);
    LocalZone zone("UTC0");
    TestApp app;
    const auto id = add_goal(app, goal_payload("Car", 1000))["id"].get<std::int64_t>();
    // Read before the clock moves, to show at the end that no edit touched the stored creation
    // time.
    const std::string stored = app.ok("get_goals")[0]["created_at"];
    clock.advance(3600);
    // The flag is stored as 1 if it was sent as 1 or if the saved amount meets the target: 1000 of
    // 1000 sent with 0 still gives 1. The last case clears a flag set by the one before, which a
    // contribution cannot do.
    const struct {
        double saved;
        int sent;
        int stored;
    } cases[] = {{1000, 0, 1}, {500, 1, 1}, {500, 0, 0}};
    for (const auto& c : cases) {
        Json p = goal_payload("Car", 1000);
        p["current_amount"] = c.saved;
        p["is_reached"] = c.sent;
        const Json r = app.ok("update_goal", {{"id", id}, {"payload", p}});
        EXPECT_EQ(r["is_reached"], c.stored);
        // One hour after creation: the edit's reply gives the time of the call under created_at,
        // not the stored time.
        EXPECT_EQ(r["created_at"], "2024-05-15T13:00:00+00:00");
        EXPECT_EQ(app.scalar("SELECT is_reached FROM goals"), std::to_string(c.stored));
    }
    EXPECT_EQ(app.ok("get_goals")[0]["created_at"], stored);
    // An edit sets the saved amount directly, so moving it from 0 to 1000 and then 500 writes no
    // contribution.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM goal_contributions"), "0");

    Json unknown = goal_payload("Ghost", 10);
    unknown["current_amount"] = 1;
    unknown["is_reached"] = 0;
    EXPECT_EQ(app.err("update_goal", {{"id", 999}, {"payload", unknown}}), "Goal not found");
    // The payload is used again with an id that exists, so the unknown account is the one thing
    // left to refuse.
    unknown["account_id"] = 999;
    EXPECT_EQ(app.err("update_goal", {{"id", id}, {"payload", unknown}}), "FOREIGN KEY constraint failed");
}

TEST(Goals, DeleteTakesTheContributionsAlong) {
    TestApp app;
    Json p = goal_payload("A", 100);
    p["current_amount"] = 10;
    const auto a = add_goal(app, p)["id"].get<std::int64_t>();
    const auto b = add_goal(app, p)["id"].get<std::int64_t>();
    contribute(app, a, 5);
    app.ok("delete_goal", {{"id", a}});
    EXPECT_EQ(app.err("delete_goal", {{"id", 999}}), "Goal not found");
    // Both goals wrote an initial deposit of 10. Deleting the first takes its deposit and its
    // extra 5, and leaves the other goal's row alone.
    EXPECT_EQ(contributions(app), std::to_string(b) + ":10.0:'Initial deposit'");
    EXPECT_EQ(app.ok("get_goals").size(), 1u);
}

// A goal and its first contribution, or a contribution and the saved amount, land together or not at all.
TEST(Goals, AFailingStepLeavesNothingHalfWritten) {
    TestApp app;
    // Makes one chosen step fail. RAISE(ABORT) undoes just the statement that fired the trigger,
    // so whatever the command wrote before it disappears only if the command rolls back its own
    // transaction. The ASSERT ends this lambda and not the test.
    const auto fail = [&](const char* when) {
        auto db = app.db();
        ASSERT_TRUE(db->exec(("CREATE TRIGGER fail " + std::string(when) +
                              " BEGIN SELECT RAISE(ABORT, 'boom'); END;").c_str()).ok());
    };
    // Has to run before the next fail(), because both triggers would carry the same name.
    const auto heal = [&] {
        auto db = app.db();
        ASSERT_TRUE(db->exec("DROP TRIGGER fail").ok());
    };
    Json p = goal_payload("A", 100);
    p["current_amount"] = 10;
    fail("BEFORE INSERT ON goal_contributions");
    EXPECT_EQ(app.err("create_goal", {{"payload", p}}), "boom");
    heal();
    EXPECT_EQ(app.ok("get_goals"), Json::array());

    const auto id = add_goal(app, p)["id"].get<std::int64_t>();
    // 10 + 95 = 105 passes the target of 100, so the command has to write both the saved amount
    // and the flag. That gives each trigger a step to stop.
    for (const char* when : {"BEFORE UPDATE OF current_amount ON goals", "BEFORE UPDATE OF is_reached ON goals"}) {
        fail(when);
        EXPECT_EQ(app.err("contribute_to_goal", {{"payload", {{"goal_id", id}, {"amount", 95}}}}), "boom") << when;
        heal();
        EXPECT_EQ(app.scalar("SELECT current_amount || ' ' || is_reached FROM goals"), "10.0 0") << when;
        EXPECT_EQ(app.scalar("SELECT count(*) FROM goal_contributions"), "1") << when;
    }
    // A stored value of the wrong kind fails the list with the row's text.
    {
        auto db = app.db();
        // The goal list treats such a row differently from the debt list, which leaves unreadable
        // rows out: here one bad value fails the whole reply.
        ASSERT_TRUE(db->run("UPDATE goals SET icon = NULL").ok());
    }
    EXPECT_EQ(app.err("get_goals"), "column `icon` holds null where text was expected");
}

TEST(Goals, CreationTimeTextShowsFractionsOnlyWhenPresent) {
    // The positive POSIX offset means 3:15 behind UTC, so noon UTC reads 08:45.
    LocalZone zone("XYZ+3:15");  // west of Greenwich: a negative offset
    const clock::TimePoint noon{std::chrono::seconds(1715774400)};
    // The fraction is written with three, six or nine digits, the shortest that loses nothing: 250
    // ms gives .250, 250001 microseconds gives .250001 and 7 ns gives .000000007. A whole second
    // has no fraction at all.
    const std::pair<std::chrono::nanoseconds, const char*> cases[] = {
        {std::chrono::nanoseconds(0), "2024-05-15T08:45:00-03:15"},
        {std::chrono::milliseconds(250), "2024-05-15T08:45:00.250-03:15"},
        {std::chrono::microseconds(250001), "2024-05-15T08:45:00.250001-03:15"},
        {std::chrono::nanoseconds(7), "2024-05-15T08:45:00.000000007-03:15"},
    };
    // The cast fits the offset to the tick of clock::TimePoint. The 7 ns case needs a tick of one
    // nanosecond, as a coarser one would cut it to 0.
    for (const auto& [after, text] : cases)
        EXPECT_EQ(local_rfc3339(noon + std::chrono::duration_cast<clock::TimePoint::duration>(after)), text);
}

}  // namespace
}  // namespace tavrine::testing
