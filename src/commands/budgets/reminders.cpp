// Due-bill reminders and desktop notifications: the unpaid bills that are overdue, due today or due
// within the advance days, and once per local day one notification for each of them; the notification
// settings; and a single test notification.
#include <charconv>
#include <mutex>
#include <string>
#include <vector>

#include "commands/budgets/bill_paying_account.h"
#include "commands/budgets/date_steps.h"
#include "commands/budgets/desktop_notification.h"
#include "commands/budgets/register.h"
#include "commands/core/settings.h"
#include "db/row_reader.h"
#include "db/seed_defaults.h"
#include "lib/clock.h"
#include "lib/errors.h"
#include "models/record.h"

namespace tavrine {

struct BillReminder {
    std::int64_t bill_id = 0;
    std::string bill_name;
    double amount = 0;
    std::string due_date;
    std::optional<std::string> account_name;
    std::string status;
    std::int64_t days_until_due = 0;
};

template <>
struct RecordFields<BillReminder> {
    using R = BillReminder;
    static constexpr auto fields = std::make_tuple(
        field("bill_id", &R::bill_id), field("bill_name", &R::bill_name), field("amount", &R::amount),
        field("due_date", &R::due_date), field("account_name", &R::account_name), field("status", &R::status),
        field("days_until_due", &R::days_until_due));
};

struct UpdateNotificationSettingsPayload {
    bool notify_os = true;
    std::int64_t notify_advance_days = 1;
};

template <>
struct RecordFields<UpdateNotificationSettingsPayload> {
    using P = UpdateNotificationSettingsPayload;
    static constexpr auto fields =
        std::make_tuple(field("notify_os", &P::notify_os), field("notify_advance_days", &P::notify_advance_days));
};

namespace {

struct ReminderSettings {
    bool notify_os = true;
    std::int64_t advance_days = 1;
    std::string base_currency{kFallbackBaseCurrency};
    std::optional<std::string> last_check;
};

// Unreadable flags count as their defaults; a row that cannot be read at all gives every default.
ReminderSettings read_reminder_settings(Db& db) {
    ReminderSettings s;
    auto stmt = db.prepare("SELECT notify_os, notify_advance_days, base_currency, last_notification_check_at"
                           " FROM app_settings WHERE id = 1");
    if (!stmt) return s;
    auto row = stmt->step();
    if (!row || !*row) return s;
    std::optional<std::string> base;
    std::optional<std::string> last;
    RowReader texts(*stmt);
    if (!texts.opt_text(2, base).opt_text(3, last).status()) return s;
    auto notify = column_int64(*stmt, 0);
    auto days = column_int64(*stmt, 1);
    s.notify_os = notify ? *notify == 1 : true;
    s.advance_days = days ? *days : 1;
    s.base_currency = base_currency_fallback(base);
    s.last_check = std::move(last);
    return s;
}

struct Notification {
    std::string title;
    std::string body;
};

std::string two_decimals(double amount) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, amount, std::chars_format::fixed, 2);
    return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string("0.00");
}

std::string due_phrase(std::int64_t days) {
    if (days < 0) return "is OVERDUE by " + std::to_string(-days) + " day(s)!";
    if (days == 0) return "is due TODAY!";
    if (days == 1) return "is due TOMORROW (1 day left)!";
    return "is due in " + std::to_string(days) + " days!";
}

struct ReminderRound {
    std::vector<BillReminder> reminders;
    std::vector<Notification> notifications;
    bool round_due = false;  // no notification round has run today yet
    bool notify_os = true;
};

Result<ReminderRound> collect_reminders(Db& db) {
    const ReminderSettings settings = read_reminder_settings(db);
    const std::string today_text = clock::today();
    const Date today = *clock::parse_date(today_text);
    // The amount is in the currency of the account that pays the bill; one that is not text counts as none.
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string("SELECT b.id, b.name, b.amount, b.due_date, a.name, CASE WHEN"
                                                 " b.account_id IS NULL THEN (SELECT currency FROM accounts WHERE id = (") +
                                     kDefaultPayingAccountSql +
                                     ") AND typeof(currency) = 'text') WHEN typeof(a.currency) = 'text' THEN"
                                     " a.currency END FROM bills b LEFT JOIN accounts a ON a.id = b.account_id"
                                     " WHERE b.is_paid = 0 ORDER BY b.due_date ASC"));
    ReminderRound round;
    round.notify_os = settings.notify_os;
    round.round_due = !settings.last_check || settings.last_check->rfind(today_text, 0) != 0;
    while (true) {
        auto row = stmt.step();
        if (!row || !*row) break;  // a failing step ends the list there
        BillReminder r;
        std::optional<std::string> currency;
        RowReader in(stmt);
        if (!in.int64(0, r.bill_id).text(1, r.bill_name).number(2, r.amount).text(3, r.due_date)
                 .opt_text(4, r.account_name).opt_text(5, currency).status())
            continue;
        auto due = clock::parse_date(r.due_date);
        if (!due) continue;
        r.days_until_due = days_between(today, *due);
        if (r.days_until_due > settings.advance_days) continue;
        r.status = r.days_until_due < 0 ? "overdue" : (r.days_until_due == 0 ? "due_today" : "due_tomorrow");
        round.notifications.push_back(
            {"Tavrine: " + r.bill_name, r.bill_name + " (" + two_decimals(r.amount) + " " +
                                            currency.value_or(settings.base_currency) +
                                            ") " + due_phrase(r.days_until_due) + "\nPay from: " +
                                            r.account_name.value_or("Default account")});
        round.reminders.push_back(std::move(r));
    }
    return round;
}

// One check at a time, so two checks on one day still send once. The connection is not held while the
// notifier runs: other commands never wait for the desktop.
Result<std::vector<BillReminder>> check_and_send_due_reminders(AppState& state) {
    std::lock_guard one_check(state.reminder_check());
    ReminderRound round;
    {
        auto db = state.conn();
        TAV_ASSIGN(round, collect_reminders(*db));
    }
    if (!round.round_due || round.reminders.empty()) return std::move(round.reminders);
    if (round.notify_os)
        for (const Notification& n : round.notifications) show_os_notification(n.title, n.body);
    {
        // The mark closes the day's round even with notifications off; a failure leaves it open.
        auto db = state.conn();
        (void)db->run("UPDATE app_settings SET last_notification_check_at = ?1 WHERE id = 1", clock::now_timestamp());
    }
    return std::move(round.reminders);
}

Status send_os_desktop_notification(const std::string& title, const std::string& body) {
    show_os_notification(title, body);
    return {};
}

// The daily mark stays as it is: a round already run today does not run again.
Result<AppSettings> update_notification_settings(Db& db, const UpdateNotificationSettingsPayload& payload) {
    (void)seed_defaults(db);
    const std::int64_t days = payload.notify_advance_days < 0 ? 1 : payload.notify_advance_days;
    if (auto s = db.run("INSERT INTO app_settings (id, notify_os, notify_advance_days) VALUES (1, ?1, ?2)"
                        " ON CONFLICT(id) DO UPDATE SET notify_os = excluded.notify_os,"
                        " notify_advance_days = excluded.notify_advance_days",
                        payload.notify_os, days);
        !s)
        return with_lead("Failed to update notification settings: ", s.error());
    return get_app_settings(db);
}

}  // namespace

void register_reminders(CommandTable& table) {
    table.async("check_and_send_due_reminders", needs_state, check_and_send_due_reminders);
    table.async("send_os_desktop_notification", needs_nothing, Arg<std::string>{"title"}, Arg<std::string>{"body"},
                send_os_desktop_notification);
    table.sync("update_notification_settings", needs_db, Arg<UpdateNotificationSettingsPayload>{"payload"},
               update_notification_settings);
}

}  // namespace tavrine
