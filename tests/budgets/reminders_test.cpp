/*
 * Exercises bill reminders, the single desktop notification and the notification settings through
 * the app's commands, with a shell script standing in for the real notifier. A reminder test
 * freezes the clock, adds bills, runs the check, then compares two results: the list the command
 * returns and the argument vectors the script logged. The two can differ, because the list comes
 * back on every check while notifications go out once per local day. That day is remembered in
 * last_notification_check_at, so a test that wants another round must move the clock or clear that
 * column. FakeNotifier changes PATH for the whole process and has to exist before the command that
 * should reach it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "budgets/budget_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

// A recording `notify-send` first on PATH: each run appends its arguments, each ended by \x1f, and then
// \x1e. With `hang` set it records and then never exits.
class FakeNotifier {
public:
    explicit FakeNotifier(bool hang = false) {
        const std::string bin = (dir_.path() / "bin").string();
        std::filesystem::create_directories(bin);
        log_ = (dir_.path() / "calls.log").string();
        const std::string script = bin + "/notify-send";
        // The shell's printf turns \037 and \036 into the bytes 0x1f and 0x1e that calls() splits
        // on, so arguments may hold spaces and line breaks. The temporary stream closes at the end
        // of the statement, which leaves the script complete before it can be run. With exec,
        // sleep takes over the shell's process, so ending that one process leaves no sleeping
        // child.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\037' \"$a\"; done >> '" << log_
                              << "'\nprintf '\\036' >> '" << log_ << "'\n"
                              << (hang ? "exec sleep 600\n" : "");
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        // Copied into a string because the setenv below may invalidate the pointer from getenv. An
        // unset PATH is kept as empty, since a string cannot be built from null.
        old_path_ = path ? path : "";
        // The old directories stay behind the new one, because the hanging script still has to
        // find sleep.
        setenv("PATH", (bin + ":" + old_path_).c_str(), 1);
    }
    // The body runs before dir_ is destroyed, so PATH has stopped naming the directory by the time
    // its owner goes.
    ~FakeNotifier() { setenv("PATH", old_path_.c_str(), 1); }

    // Every run so far, each as its argument vector.
    std::vector<std::vector<std::string>> calls() const {
        std::ifstream in(log_);
        std::stringstream text;
        // Before the first run there is no log; nothing is copied and the result is an empty list,
        // which lets a test poll for the first call.
        text << in.rdbuf();
        std::vector<std::vector<std::string>> out;
        std::vector<std::string> args;
        std::string arg;
        for (char c : text.str()) {
            // The exchange hands over the finished text and leaves arg empty for the next one. For
            // example, a, 0x1f, b c, 0x1f, 0x1e gives one run with the arguments "a" and "b c". A
            // run whose 0x1e is not yet written is not returned.
            if (c == '\x1f') args.push_back(std::exchange(arg, {}));
            else if (c == '\x1e') out.push_back(std::exchange(args, {}));
            else arg += c;
        }
        return out;
    }

private:
    TempDir dir_;
    std::string log_;
    std::string old_path_;
};

using Args = std::vector<std::string>;

std::int64_t add_due_bill(TestApp& app, const std::string& name, double amount, const std::string& due,
                      Json extra = Json::object()) {
    Json p = {{"name", name}, {"amount", amount}, {"due_date", due}};
    // Keys in extra are added to the payload and replace those of the same name.
    p.update(extra);
    return app.ok("create_bill", {{"payload", p}})["id"].get<std::int64_t>();
}

// Writes both settings at once, so a call that leaves out the flag also turns notifications back
// on.
void set_advance(TestApp& app, std::int64_t days, bool on = true) {
    app.ok("update_notification_settings", {{"payload", {{"notify_os", on}, {"notify_advance_days", days}}}});
}

TEST(Reminders, StatusesAndNotificationTexts) {
    TestApp app;
    FakeNotifier notifier;
    FrozenClock clock(local_time(2025, 3, 10, 8, 30));
    const auto bank = add_account(app, "HDFC");
    set_advance(app, 7);
    add_due_bill(app, "Electricity", 2500, "2025-03-11");
    add_due_bill(app, "Water", 12.5, "2025-03-09", {{"account_id", bank}});
    // 40 days before the frozen day: 2 left in January, 28 in February and 10 in March.
    add_due_bill(app, "Old", 1, "2025-01-29");
    add_due_bill(app, "Gas", 3, "2025-03-10");
    add_due_bill(app, "Phone", 4, "2025-03-15");
    // 8 days ahead, against a limit of 7.
    add_due_bill(app, "Later", 5, "2025-03-18");              // beyond the advance days
    add_due_bill(app, "Timed", 6, "2025-03-10 09:00");        // not a plain date
    const auto paid = add_due_bill(app, "Paid", 7, "2025-03-10");
    app.ok("mark_bill_paid", {{"id", paid}});

    const Json list = app.ok("check_and_send_due_reminders");
    std::vector<std::string> got;
    for (const Json& r : list)
        got.push_back(r["bill_name"].get<std::string>() + " " + r["status"].get<std::string>() + " " +
                      r["days_until_due"].dump() + " " + r["account_name"].dump());
    // The order follows the due date, not the order of creation. The status due_tomorrow covers
    // every later day within the limit, so Phone has it at 5 days; only the notification text
    // tells the two apart.
    EXPECT_EQ(got, (std::vector<std::string>{"Old overdue -40 null", "Water overdue -1 \"HDFC\"", "Gas due_today 0 null",
                                             "Electricity due_tomorrow 1 null", "Phone due_tomorrow 5 null"}));
    EXPECT_EQ(list[1], Json::parse(R"({"bill_id":2,"bill_name":"Water","amount":12.5,"due_date":"2025-03-09",
        "account_name":"HDFC","status":"overdue","days_until_due":-1})"));

    const auto calls = notifier.calls();
    // An assertion that ends the test, since the lines below index up to calls[4].
    ASSERT_EQ(calls.size(), 5u);
    // The "--" ends the options, so a title that begins with a dash is still read as text. A bill
    // without an account has a null account_name in the list but "Default account" in the body.
    EXPECT_EQ(calls[3], (Args{"-a", "Tavrine", "-u", "normal", "--", "Tavrine: Electricity",
                              "Electricity (2500.00 INR) is due TOMORROW (1 day left)!\nPay from: Default account"}));
    EXPECT_EQ(calls[0].back(), "Old (1.00 INR) is OVERDUE by 40 day(s)!\nPay from: Default account");
    EXPECT_EQ(calls[1].back(), "Water (12.50 INR) is OVERDUE by 1 day(s)!\nPay from: HDFC");
    EXPECT_EQ(calls[2].back(), "Gas (3.00 INR) is due TODAY!\nPay from: Default account");
    EXPECT_EQ(calls[4].back(), "Phone (4.00 INR) is due in 5 days!\nPay from: Default account");
    EXPECT_EQ(app.scalar("SELECT last_notification_check_at FROM app_settings"), "2025-03-10 08:30:00");

    // With no advance days only today's and overdue bills remain.
    set_advance(app, 0);
    // Old, Water and Gas remain. This is the second check of the same day, so it lists without
    // notifying.
    EXPECT_EQ(app.ok("check_and_send_due_reminders").size(), 3u);
}

// The body writes the amount in the currency of the account that pays the bill: its own account, archived
// or not, else the default account; the base currency only when no account can pay it.
TEST(Reminders, TheAmountIsWrittenInThePayingAccountsCurrency) {
    TestApp app;
    FakeNotifier notifier;
    FrozenClock clock(local_time(2025, 3, 10, 8, 30));
    const auto dollars = add_account(app, "Dollar Bank", "USD");
    // A credit card does not serve as the default account: in the first round Loose is written in
    // INR, not GBP.
    add_account(app, "Card", "GBP", 0, "credit_card");
    add_due_bill(app, "Netflix", 50, "2025-03-09", {{"account_id", dollars}});
    add_due_bill(app, "Loose", 7, "2025-03-10");
    app.ok("archive_account", {{"id", dollars}, {"archive", true}});
    app.ok("check_and_send_due_reminders");
    // Now there is an account that can pay, so Loose changes from INR to EUR in the second round.
    add_account(app, "Wallet", "EUR", 0, "cash");
    // The clock stands still, so without clearing the mark the second check would send nothing.
    sql(app, "UPDATE app_settings SET last_notification_check_at = NULL");
    app.ok("check_and_send_due_reminders");

    std::vector<std::string> bodies;
    for (const Args& call : notifier.calls()) bodies.push_back(call.back());
    EXPECT_EQ(bodies, (std::vector<std::string>{
                          "Netflix (50.00 USD) is OVERDUE by 1 day(s)!\nPay from: Dollar Bank",
                          "Loose (7.00 INR) is due TODAY!\nPay from: Default account",
                          "Netflix (50.00 USD) is OVERDUE by 1 day(s)!\nPay from: Dollar Bank",
                          "Loose (7.00 EUR) is due TODAY!\nPay from: Default account",
                      }));
}

// A bill row that cannot be read as a bill (its amount is text) is left out, and the bills
// after it are still listed and notified; so is a bill due exactly the advance days ahead, not one day more.
TEST(Reminders, AnUnreadableBillIsSkippedAndTheRestListed) {
    TestApp app;
    FakeNotifier notifier;
    FrozenClock clock(local_time(2025, 3, 10, 9));
    set_advance(app, 3);
    // Exactly 3 days ahead, the last day inside the limit; Beyond, at 4, falls outside.
    add_due_bill(app, "Rent", 800, "2025-03-13");
    add_due_bill(app, "Beyond", 9, "2025-03-14");
    add_due_bill(app, "Early", 1, "2025-03-09");
    // Both rows are due before Early, so a reader that stopped at the first bad row would list
    // nothing. The amount '2x' begins with a digit and must not be read as 2.
    sql(app, "INSERT INTO bills (name, amount, due_date, is_paid) VALUES ('Broken', 'n/a', '2025-03-01', 0);"
             "INSERT INTO bills (name, amount, due_date, is_paid) VALUES ('Text', '2x', '2025-03-08', 0);");

    const Json list = app.ok("check_and_send_due_reminders");
    std::vector<std::string> got;
    for (const Json& r : list)
        got.push_back(r["bill_name"].get<std::string>() + " " + r["status"].get<std::string>() + " " +
                      r["days_until_due"].dump());
    EXPECT_EQ(got, (std::vector<std::string>{"Early overdue -1", "Rent due_tomorrow 3"}));
    const auto calls = notifier.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].back(), "Rent (800.00 INR) is due in 3 days!\nPay from: Default account");
}

// Settings that cannot be read count as their defaults: notifications on, one day ahead. A flag other
// than 1 is off.
TEST(Reminders, UnreadableSettingsCountAsTheDefaults) {
    TestApp app;
    FakeNotifier notifier;
    FrozenClock clock(local_time(2025, 3, 10, 9));
    add_due_bill(app, "Tomorrow", 1, "2025-03-11");
    add_due_bill(app, "Later", 2, "2025-03-12");
    // With the default of one day, the bill due on the 11th is listed and the one due on the 12th
    // is not.
    sql(app, "UPDATE app_settings SET notify_os = NULL, notify_advance_days = NULL");
    const Json list = app.ok("check_and_send_due_reminders");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["bill_name"], "Tomorrow");
    EXPECT_EQ(notifier.calls().size(), 1u);

    clock.set(local_time(2025, 3, 11, 9));
    // On the new day one bill is due today and the other tomorrow, so 'soon' again counts as one
    // day. The flag of 2 keeps the notifier at its single earlier call, yet the mark still moves.
    sql(app, "UPDATE app_settings SET notify_os = 2, notify_advance_days = 'soon'");
    EXPECT_EQ(app.ok("check_and_send_due_reminders").size(), 2u);
    EXPECT_EQ(notifier.calls().size(), 1u);
    EXPECT_EQ(app.scalar("SELECT last_notification_check_at FROM app_settings"), "2025-03-11 09:00:00");
}

TEST(Reminders, OneRoundPerLocalDay) {
    TestApp app;
    FakeNotifier notifier;
    FrozenClock clock(local_time(2025, 3, 1, 23, 59, 10));
    // Nothing due: nothing sent and no mark, so a bill added later that day is still notified.
    EXPECT_EQ(app.ok("check_and_send_due_reminders"), Json::array());
    EXPECT_EQ(app.scalar("SELECT coalesce(last_notification_check_at, 'none') FROM app_settings"), "none");
    add_due_bill(app, "Rent", 500, "2025-03-01");
    EXPECT_EQ(app.ok("check_and_send_due_reminders").size(), 1u);
    // Listed again but not sent again: the check before it has closed the day.
    EXPECT_EQ(app.ok("check_and_send_due_reminders").size(), 1u);
    EXPECT_EQ(notifier.calls().size(), 1u);
    EXPECT_EQ(app.scalar("SELECT last_notification_check_at FROM app_settings"), "2025-03-01 23:59:10");

    // Two checks at once on a new day still send once.
    clock.set(local_time(2025, 3, 2, 0, 0, 5));
    // Only 55 seconds after the last mark, but past midnight, so the calendar date decides and not
    // the time elapsed. Both calls may find the day still open, and just one of them may send.
    std::thread other([&] { (void)app.call("check_and_send_due_reminders"); });
    (void)app.call("check_and_send_due_reminders");
    // Both checks must have ended before the calls are counted: one from the day before and one
    // from this pair.
    other.join();
    EXPECT_EQ(notifier.calls().size(), 2u);

    // With notifications off the round still closes the day, without running the notifier.
    clock.set(local_time(2025, 3, 3, 7));
    set_advance(app, 1, false);
    EXPECT_EQ(app.ok("check_and_send_due_reminders").size(), 1u);
    EXPECT_EQ(notifier.calls().size(), 2u);
    EXPECT_EQ(app.scalar("SELECT last_notification_check_at FROM app_settings"), "2025-03-03 07:00:00");
    set_advance(app, 1, true);
    app.ok("check_and_send_due_reminders");
    // Turning notifications back on does not reopen a day that a silent round has closed.
    EXPECT_EQ(notifier.calls().size(), 2u);
}

TEST(Reminders, TextsArriveAsTextAndAHangingNotifierHoldsUpNothing) {
    TestApp app;
    FakeNotifier notifier(true);
    FrozenClock clock(local_time(2025, 3, 10));
    // A name shaped like an option, to show that it reaches the notifier as plain text in both
    // title and body.
    add_due_bill(app, "--icon=/etc/passwd", 5, "2025-03-10");

    std::atomic<bool> finished{false};
    std::thread check([&] {
        (void)app.call("check_and_send_due_reminders");
        // Set only after the command returns, so a false value means the check is still waiting
        // for the notifier.
        finished = true;
    });
    while (notifier.calls().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The notifier is still running; a plain command gets the connection at once.
    EXPECT_EQ(app.ok("get_bills").size(), 1u);
    // Read after get_bills has answered, which proves that the answer came while the check was
    // still under way.
    EXPECT_FALSE(finished.load());
    // Returns soon only because the check itself ends the notifier; the script would sleep for 600
    // seconds.
    check.join();
    const auto calls = notifier.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (Args{"-a", "Tavrine", "-u", "normal", "--", "Tavrine: --icon=/etc/passwd",
                              "--icon=/etc/passwd (5.00 INR) is due TODAY!\nPay from: Default account"}));
    // The hung notifier was ended; the mark is written all the same.
    EXPECT_EQ(app.scalar("SELECT substr(last_notification_check_at, 1, 10) FROM app_settings"), "2025-03-10");
}

TEST(DesktopNotification, SendsOneAndNeverFails) {
    TestApp app;
    {
        // The inner scope restores PATH before the next part saves and replaces it.
        FakeNotifier notifier;
        EXPECT_EQ(app.ok("send_os_desktop_notification", {{"title", "-t 0"}, {"body", "Test"}}), Json());
        EXPECT_EQ(notifier.calls(), (std::vector<Args>{{"-a", "Tavrine", "-u", "normal", "--", "-t 0", "Test"}}));
    }
    const char* path = std::getenv("PATH");
    const std::string old = path ? path : "";
    setenv("PATH", "/nonexistent", 1);
    // No notify-send can be found here, and the command still succeeds with null.
    EXPECT_EQ(app.ok("send_os_desktop_notification", {{"title", "T"}, {"body", "B"}}), Json());
    setenv("PATH", old.c_str(), 1);
    // Sending may fail quietly, but a missing argument is still reported as an error.
    EXPECT_NE(app.err("send_os_desktop_notification", {{"title", "T"}}).find("missing required key body"), std::string::npos);
}

TEST(NotificationSettings, SavedAndReadBack) {
    TestApp app;
    struct Case {
        int sent;
        int stored;
    };
    // A negative number of days is stored as 1, not as 0, while 0 and 30 are kept. The flag is off
    // only in the case of 30, so both of its values are read back.
    for (const Case c : {Case{-3, 1}, Case{0, 0}, Case{30, 30}}) {
        const Json s = app.ok("update_notification_settings", {{"payload", {{"notify_os", c.sent != 30}, {"notify_advance_days", c.sent}}}});
        EXPECT_EQ(s["notify_advance_days"], c.stored);
        EXPECT_EQ(s["notify_os"], c.sent != 30);
    }
    // Saving the settings must leave this mark alone, or a change of settings could bring a second
    // round on the same day.
    sql(app, "UPDATE app_settings SET last_notification_check_at = '2025-03-01 10:00:00'");
    app.ok("update_notification_settings", {{"payload", {{"notify_os", true}, {"notify_advance_days", 2}}}});
    const Json s = app.ok("get_app_settings");
    EXPECT_EQ(s["notify_os"], true);
    EXPECT_EQ(s["notify_advance_days"], 2);
    EXPECT_EQ(s["last_notification_check_at"], "2025-03-01 10:00:00");
    // A missing settings row is made again.
    sql(app, "DELETE FROM app_settings");
    EXPECT_EQ(app.ok("update_notification_settings", {{"payload", {{"notify_os", false}, {"notify_advance_days", 4}}}})["notify_advance_days"], 4);
    EXPECT_EQ(app.scalar("SELECT base_currency FROM app_settings"), "INR");
    // The flag has to be a JSON boolean; the number 1 is refused.
    EXPECT_NE(app.err("update_notification_settings", {{"payload", {{"notify_os", 1}, {"notify_advance_days", 4}}}})
                  .find("invalid args `payload`"),
              std::string::npos);
}

}  // namespace
}  // namespace tavrine
