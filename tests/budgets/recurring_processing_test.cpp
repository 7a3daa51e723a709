#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <latch>
#include <thread>

#include "budgets/budget_fixture.h"
#include "commands/budgets/date_steps.h"
#include "commands/budgets/recurring_schedule.h"
#include "lib/clock.h"

namespace tavrine {
namespace {

using namespace testing;

std::int64_t add_rule(TestApp& app, std::int64_t account, const std::string& type, double amount,
                      const std::string& frequency, const std::string& next_due, Json extra = Json::object()) {
    Json p = {{"name", "Rule"},         {"account_id", account},    {"type", type}, {"amount", amount},
              {"frequency", frequency}, {"next_due_date", next_due}};
    p.update(extra);
    return app.ok("create_recurring_rule", {{"payload", p}})["id"].get<std::int64_t>();
}

std::string posted_dates(TestApp& app, std::int64_t rule) {
    return app.scalar("SELECT group_concat(txn_date, ' ') FROM (SELECT txn_date FROM transactions WHERE recurring_rule_id = " +
                      std::to_string(rule) + " ORDER BY id)");
}

std::string next_due(TestApp& app, std::int64_t rule) {
    return app.scalar("SELECT next_due_date FROM recurring_rules WHERE id = " + std::to_string(rule));
}

std::string posted_count(TestApp& app, std::int64_t rule) {
    return app.scalar("SELECT count(*) FROM transactions WHERE recurring_rule_id = " + std::to_string(rule));
}

// The tests below that count in batches run on this day_at.
const Date kToday{std::chrono::year{2026}, std::chrono::month{4}, std::chrono::day{15}};
std::string day_at(std::int64_t offset) { return clock::format_date(add_days(kToday, offset)); }
// The start of a daily rule with `n` occurrences due today.
std::string daily_start(std::int64_t n) { return day_at(1 - n); }
// Every day_at from the start for `n` days, as posted_dates writes them.
std::string days_from(const std::string& start, std::int64_t n) {
    std::string out;
    Date d = *clock::parse_date(start);
    for (std::int64_t i = 0; i < n; ++i, d = add_days(d, 1)) out += (i ? " " : "") + clock::format_date(d);
    return out;
}
constexpr std::int64_t kBatch = kOccurrencesPerWrite;

TEST(ProcessRecurringRules, PostsEveryMissedOccurrence) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15, 0, 30));
    const auto bank = add_account(app, "Bank", "INR", 1000);
    EXPECT_EQ(app.ok("process_recurring_rules"), 0);

    struct Case {
        const char* frequency;
        const char* next_due;
        const char* posted;
        const char* then;
    };
    const Case cases[] = {
        {"daily", "2026-04-13", "2026-04-13 2026-04-14 2026-04-15", "2026-04-16"},
        {"weekly", "2026-04-01", "2026-04-01 2026-04-08 2026-04-15", "2026-04-22"},
        {"monthly", "2026-01-31", "2026-01-31 2026-02-28 2026-03-31", "2026-04-30"},
        {"yearly", "2024-02-29", "2024-02-29 2025-02-28 2026-02-28", "2027-02-28"},
        {"monthly", "2026-04-16", "", "2026-04-16"},
    };
    std::vector<std::int64_t> ids;
    for (const Case& c : cases) ids.push_back(add_rule(app, bank, "expense", 10, c.frequency, c.next_due));
    const auto paused = add_rule(app, bank, "expense", 10, "daily", "2026-04-01");
    app.ok("update_recurring_rule", {{"id", paused}, {"payload", {{"name", "Rule"}, {"account_id", bank}, {"type", "expense"},
                                                                  {"amount", 10}, {"frequency", "daily"},
                                                                  {"next_due_date", "2026-04-01"}, {"is_active", false}}}});
    const auto unanchored = add_rule(app, bank, "expense", 10, "monthly", "2026-01-31");
    sql(app, "UPDATE recurring_rules SET anchor_day = NULL WHERE id = " + std::to_string(unanchored));
    const auto not_a_date = add_rule(app, bank, "expense", 10, "daily", "2026-4-1");

    EXPECT_EQ(app.ok("process_recurring_rules"), 15);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(posted_dates(app, ids[i]), cases[i].posted) << cases[i].frequency << " " << cases[i].next_due;
        EXPECT_EQ(next_due(app, ids[i]), cases[i].then) << cases[i].frequency << " " << cases[i].next_due;
    }
    EXPECT_EQ(posted_dates(app, unanchored), "2026-01-31 2026-02-28 2026-03-28");
    EXPECT_EQ(next_due(app, unanchored), "2026-04-28");
    EXPECT_EQ(posted_dates(app, paused), "");
    EXPECT_EQ(posted_dates(app, not_a_date), "");
    EXPECT_EQ(balance(app, bank), 850.0);
    // A second run on the same day_at finds nothing due.
    EXPECT_EQ(app.ok("process_recurring_rules"), 0);

    // Resumed, the paused rule catches up; the anchor of 29 returns to the 29th in a leap year.
    app.ok("update_recurring_rule", {{"id", paused}, {"payload", {{"name", "Rule"}, {"account_id", bank}, {"type", "expense"},
                                                                  {"amount", 10}, {"frequency", "daily"},
                                                                  {"next_due_date", "2026-04-14"}, {"is_active", true}}}});
    EXPECT_EQ(app.ok("process_recurring_rules"), 2);
    clock.set(local_time(2028, 3, 1));
    app.ok("process_recurring_rules");
    EXPECT_EQ(posted_dates(app, ids[3]), "2024-02-29 2025-02-28 2026-02-28 2027-02-28 2028-02-29");

    // Posted transactions keep their rule: it cannot be deleted any more.
    EXPECT_EQ(app.err("delete_recurring_rule", {{"id", ids[0]}}),
              "Failed to delete recurring rule: FOREIGN KEY constraint failed");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM recurring_rules WHERE id = " + std::to_string(ids[0])), "1");
}

TEST(ProcessRecurringRules, AmountsCurrenciesAndLedgerRows) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    set_rate(app, "USD", "INR", 83.12);
    set_rate(app, "USD", "EUR", 0.9);
    const auto usd = add_account(app, "Dollars", "USD", 100);
    const auto eur = add_account(app, "Euros", "EUR");
    const auto inr = add_account(app, "Rupees");
    const auto salary = category_id(app, "Salary");
    // The rule keeps its amount as entered; what is posted is in cents, and the base and converted
    // amounts come from the amount in cents.
    const auto income = add_rule(app, inr, "income", 10.006, "monthly", "2026-04-15",
                                 {{"category_id", salary}, {"payment_type", "bank"}, {"note", "pay"}});
    const auto moved = add_rule(app, usd, "transfer", 10.006, "monthly", "2026-04-15", {{"transfer_to_account_id", eur}});
    EXPECT_EQ(app.scalar("SELECT group_concat(amount) FROM recurring_rules"), "10.006,10.006");
    EXPECT_EQ(app.ok("process_recurring_rules"), 2);

    const Json list = app.ok("get_transactions", {{"filter", Json::object()}});
    ASSERT_EQ(list.size(), 2u);
    for (const Json& t : list) {
        EXPECT_EQ(t["amount"], 10.01);
        EXPECT_EQ(t["txn_date"], "2026-04-15");
        EXPECT_EQ(t["is_confirmed"], 1);
        if (t["recurring_rule_id"] == income) {
            EXPECT_EQ(t["base_amount"], 10.01);
            EXPECT_EQ(t["exchange_rate_used"], 1.0);
            EXPECT_EQ(t["category_id"], salary);
            EXPECT_EQ(t["payment_type"], "bank");
            EXPECT_EQ(t["note"], "pay");
        } else {
            EXPECT_EQ(t["recurring_rule_id"], moved);
            EXPECT_EQ(t["base_amount"], 832.03);  // the source-to-base rate
            EXPECT_EQ(t["exchange_rate_used"], 83.12);
            EXPECT_EQ(t["transfer_to_account_id"], eur);
        }
    }
    EXPECT_EQ(ledger_rows(app, inr), (Rows{"opening 0.0 0.0 account", "income 10.01 10.01 transaction"}));
    EXPECT_EQ(ledger_rows(app, usd), (Rows{"opening 100.0 100.0 account", "transfer_out -10.01 89.99 transaction"}));
    EXPECT_EQ(ledger_rows(app, eur), (Rows{"opening 0.0 0.0 account", "transfer_in 9.01 9.01 transaction"}));
    EXPECT_EQ(app.scalar("SELECT group_concat(DISTINCT txn_date) FROM account_ledger WHERE reference_type = 'transaction'"),
              "2026-04-15");
}

// A half cent moved between two accounts of one currency leaves as much as arrives, at every occurrence.
TEST(ProcessRecurringRules, ATransferInsideOneCurrencyMovesNoMoneyInOrOut) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto from = add_account(app, "From", "INR", 1);
    const auto to = add_account(app, "To", "INR");
    add_rule(app, from, "transfer", 0.005, "daily", "2026-04-13", {{"transfer_to_account_id", to}});
    EXPECT_EQ(app.ok("process_recurring_rules"), 3);
    EXPECT_EQ(app.scalar("SELECT group_concat(DISTINCT amount) FROM account_ledger WHERE reference_type = 'transaction'"
                         " AND txn_type = 'transfer_out'"),
              "-0.01");
    EXPECT_EQ(app.scalar("SELECT group_concat(DISTINCT amount) FROM account_ledger WHERE reference_type = 'transaction'"
                         " AND txn_type = 'transfer_in'"),
              "0.01");
    EXPECT_EQ(app.scalar("SELECT group_concat(DISTINCT amount) FROM transactions"), "0.01");
    EXPECT_EQ(balance(app, from), 0.97);
    EXPECT_EQ(balance(app, to), 0.03);
}

// A failure rolls back the batch it struck, whole; the batches before it stay, with the rule's next due
// date where they ended.
TEST(ProcessRecurringRules, AFailureKeepsTheEarlierBatches) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank", "INR", 1000);
    const std::string start = daily_start(2 * kBatch + 10);
    const auto first = add_rule(app, bank, "expense", 1, "daily", start);
    const auto second = add_rule(app, bank, "expense", 1, "daily", start);
    const std::string in_second_batch = day_at(1 - (2 * kBatch + 10) + kBatch + 5);
    const std::string second_batch_moves_to = day_at(1 - (2 * kBatch + 10) + 2 * kBatch);
    struct Case {
        std::string trigger;
    };
    const Case cases[] = {
        {"BEFORE INSERT ON transactions WHEN new.txn_date = '" + in_second_batch + "'"},
        {"BEFORE INSERT ON account_ledger WHEN new.txn_date = '" + in_second_batch + "'"},
        {"BEFORE UPDATE OF next_due_date ON recurring_rules WHEN new.next_due_date = '" + second_batch_moves_to + "'"},
    };
    for (const Case& c : cases) {
        sql(app, "DELETE FROM account_ledger WHERE reference_type = 'transaction'; DELETE FROM transactions;"
                 " UPDATE recurring_rules SET next_due_date = '" + start + "';");
        {
            FailingStep fail(app, c.trigger);
            EXPECT_EQ(app.err("process_recurring_rules"), "boom") << c.trigger;
        }
        EXPECT_EQ(posted_dates(app, first), days_from(start, kBatch)) << c.trigger;
        EXPECT_EQ(next_due(app, first), day_at(1 - (2 * kBatch + 10) + kBatch)) << c.trigger;
        EXPECT_EQ(posted_dates(app, second), "") << c.trigger;
        EXPECT_EQ(app.scalar("SELECT count(*) FROM account_ledger WHERE reference_type = 'transaction'"),
                  std::to_string(kBatch)) << c.trigger;
        EXPECT_EQ(balance(app, bank), 1000.0 - kBatch) << c.trigger;
        // The next run starts again at the batch that failed.
        EXPECT_EQ(app.ok("process_recurring_rules"), 3 * kBatch + 20) << c.trigger;
        EXPECT_EQ(posted_dates(app, first), days_from(start, 2 * kBatch + 10)) << c.trigger;
        EXPECT_EQ(next_due(app, second), day_at(1)) << c.trigger;
    }
    EXPECT_EQ(balance(app, bank), 1000.0 - 4 * kBatch - 20);
}

TEST(ProcessRecurringRules, TransfersThatMoveNothingAreNotPosted) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 5));
    const auto bank = add_account(app, "Bank", "INR", 10);
    const auto dollars = add_account(app, "Dollars", "USD");
    set_rate(app, "INR", "USD", 0.02);
    const auto tiny = add_rule(app, bank, "transfer", 0.41, "daily", "2026-04-05", {{"transfer_to_account_id", dollars}});
    // Stored before transfers were checked.
    sql(app, "INSERT INTO recurring_rules (name, account_id, type, amount, frequency, next_due_date, anchor_day) VALUES"
             " ('Nowhere', 1, 'transfer', 5, 'daily', '2026-04-05', 5),"
             " ('Itself', 1, 'transfer', 5, 'daily', '2026-04-05', 5)");
    sql(app, "UPDATE recurring_rules SET transfer_to_account_id = 1 WHERE name = 'Itself'");
    // The rate has fallen since the rule was made: its 0.41 would reach the dollars as nothing.
    set_rate(app, "INR", "USD", 0.012);
    EXPECT_EQ(app.ok("process_recurring_rules"), 0);
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "0");
    EXPECT_EQ(next_due(app, tiny), "2026-04-05");
    EXPECT_EQ(balance(app, bank), 10.0);
    EXPECT_EQ(balance(app, dollars), 0.0);
}

// A rule stored before its backlog was bounded (or written by another copy of the program): processing
// leaves it due and posts the others; the listing says why.
TEST(ProcessRecurringRules, ARuleTooFarBehindIsLeftDue) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank", "INR", 100);
    const auto fine = add_rule(app, bank, "expense", 5, "monthly", "2026-04-15");
    sql(app, "INSERT INTO recurring_rules (name, account_id, type, amount, frequency, next_due_date, anchor_day) VALUES"
             " ('Typo', 1, 'expense', 1, 'daily', '0001-01-01', 1),"
             " ('Decade', 1, 'expense', 1, 'weekly', '1955-12-31', 31)");
    EXPECT_EQ(app.ok("process_recurring_rules"), 1);
    EXPECT_EQ(posted_dates(app, fine), "2026-04-15");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "1");
    EXPECT_EQ(app.scalar("SELECT group_concat(next_due_date) FROM (SELECT next_due_date FROM recurring_rules"
                         " WHERE name != 'Rule' ORDER BY id)"),
              "0001-01-01,1955-12-31");
    EXPECT_EQ(balance(app, bank), 95.0);
}

// Each batch reads its rule again: a rule paused, changed or sent far back while others are being posted
// is posted as it stands then.
TEST(ProcessRecurringRules, ARuleChangedDuringTheRunIsPostedAsItStandsThen) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank", "INR", 1000);
    const std::string start = daily_start(kBatch + 5);
    const auto first = add_rule(app, bank, "expense", 1, "daily", start);
    const auto paused_meanwhile = add_rule(app, bank, "expense", 1, "daily", start);
    const auto sent_back = add_rule(app, bank, "expense", 1, "daily", day_at(-3));
    const std::string id = std::to_string(first);
    // The edits land with the first rule's first batch, before its second.
    sql(app, "CREATE TRIGGER edit AFTER UPDATE OF next_due_date ON recurring_rules WHEN new.id = " + id +
                 " AND old.next_due_date = '" + start + "' BEGIN"
                 " UPDATE recurring_rules SET amount = 2 WHERE id = " + id + ";"
                 " UPDATE recurring_rules SET is_active = 0 WHERE id = " + std::to_string(paused_meanwhile) + ";"
                 " UPDATE recurring_rules SET next_due_date = '1990-01-01' WHERE id = " + std::to_string(sent_back) + ";"
                 " END");
    EXPECT_EQ(app.ok("process_recurring_rules"), kBatch + 5);
    EXPECT_EQ(app.scalar("SELECT group_concat(amount, ' ') FROM (SELECT amount FROM transactions WHERE recurring_rule_id = " +
                         id + " ORDER BY id)"),
              app.scalar("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                         std::to_string(kBatch + 5) + ") SELECT group_concat(CASE WHEN i <= " + std::to_string(kBatch) +
                         " THEN '1.0' ELSE '2.0' END, ' ') FROM n"));
    EXPECT_EQ(posted_dates(app, paused_meanwhile), "");
    EXPECT_EQ(posted_dates(app, sent_back), "");
    EXPECT_EQ(next_due(app, sent_back), "1990-01-01");
    EXPECT_EQ(balance(app, bank), 1000.0 - kBatch - 10);
}

// A rule whose schedule is changed while its backlog is being posted is counted again, against what is left
// of the run's bound, and not posted on when it no longer fits.
TEST(ProcessRecurringRules, AScheduleChangedDuringTheRunIsCountedAgain) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank", "INR", 100000);
    struct Case {
        const char* change;     // applied with the rule's first batch
        std::int64_t posted;    // by the run, in all
        const char* next_due;   // of the rule afterwards
        const char* issue;      // of the rule in the listing afterwards
    };
    // 313 monthly occurrences due from 2000-04-15; the first batch moves the rule to the 15th, 64 months on.
    const Case cases[] = {
        // The same next due date, daily from there: 7,549 occurrences.
        {"frequency = 'daily'", kBatch, "2005-08-15", "too_far_behind"},
        // Weekly from there: 1,079 occurrences, which fit.
        {"frequency = 'weekly'", kBatch + 1079, "2026-04-20", ""},
        // The anchor alone: the 28th from the next step on.
        {"anchor_day = 28", kBatch + 1 + 247, "2026-04-28", ""},
    };
    for (const Case& c : cases) {
        sql(app, "DELETE FROM account_ledger WHERE reference_type = 'transaction'; DELETE FROM transactions;"
                 " DELETE FROM recurring_rules; DROP TRIGGER IF EXISTS edit;");
        const auto rule = add_rule(app, bank, "expense", 1, "monthly", "2000-04-15");
        const std::string id = std::to_string(rule);
        sql(app, "CREATE TRIGGER edit AFTER UPDATE OF next_due_date ON recurring_rules WHEN new.id = " + id +
                     " AND old.next_due_date = '2000-04-15' BEGIN UPDATE recurring_rules SET " + c.change +
                     " WHERE id = " + id + "; END");
        const std::int64_t posted = app.ok("process_recurring_rules").get<std::int64_t>();
        EXPECT_EQ(posted, c.posted) << c.change;
        EXPECT_EQ(posted_count(app, rule), std::to_string(posted)) << c.change;
        EXPECT_EQ(next_due(app, rule), c.next_due) << c.change;
        const Json listed = app.ok("get_recurring_rules")[0];
        EXPECT_EQ(listed["processing_issue"].is_null() ? "" : listed["processing_issue"].get<std::string>(), c.issue)
            << c.change;
    }
}

// Rules stored before the bound held for all rules together: a run posts the oldest that fit, each whole,
// and leaves the rest due and listed as too far behind; a later run takes them once they fit.
TEST(ProcessRecurringRules, StoredRulesBeyondTheTotalAreLeftDueOldestPostedFirst) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank", "INR", 100000);
    struct Rule {
        const char* name;
        const char* frequency;
        std::string next_due;
        std::int64_t due;  // occurrences due today
        bool active;
        bool posted;  // by the first run
    };
    const Rule rules[] = {
        {"Monthly", "monthly", "1943-01-15", 1000, true, true},               // the oldest: fits, 2660 left
        {"Weekly", "weekly", day_at(-7 * 2699), 2700, true, false},              // too many for what is left
        {"Daily 2000", "daily", daily_start(2000), 2000, true, true},         // 660 left
        {"Daily 661", "daily", daily_start(661), 661, true, false},           // one too many
        {"Daily 600", "daily", daily_start(600), 600, true, true},            // 60 left
        {"Daily 61 paused", "daily", daily_start(61), 61, false, false},      // would not fit if resumed
    };
    for (const Rule& r : rules) {
        sql(app, std::string("INSERT INTO recurring_rules (name, account_id, type, amount, frequency, next_due_date,"
                             " anchor_day, is_active) VALUES ('") + r.name + "', 1, 'expense', 1, '" + r.frequency +
                     "', '" + r.next_due + "', 15, " + (r.active ? "1" : "0") + ")");
    }
    const auto issues = [&] {
        std::vector<std::string> out;
        for (const Json& r : app.ok("get_recurring_rules"))
            if (!r["processing_issue"].is_null()) out.push_back(r["name"].get<std::string>());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(issues(), (std::vector<std::string>{"Daily 61 paused", "Daily 661", "Weekly"}));

    EXPECT_EQ(app.ok("process_recurring_rules"), 3600);
    for (std::size_t i = 0; i < std::size(rules); ++i) {
        const Rule& r = rules[i];
        const auto id = static_cast<std::int64_t>(i + 1);
        EXPECT_EQ(posted_count(app, id), r.posted ? std::to_string(r.due) : "0") << r.name;
        if (!r.posted) {
            EXPECT_EQ(next_due(app, id), r.next_due) << r.name;
        }
    }
    EXPECT_EQ(balance(app, bank), 100000.0 - 3600);
    // What is left fits in one run now: the listing names none, and the next run takes the rules left behind.
    EXPECT_EQ(issues(), std::vector<std::string>{});
    EXPECT_EQ(app.ok("process_recurring_rules"), 2700 + 661);
    EXPECT_EQ(app.scalar("SELECT count(*) FROM recurring_rules WHERE is_active = 1 AND next_due_date <= '2026-04-15'"), "0");
    EXPECT_EQ(balance(app, bank), 100000.0 - 3600 - 3361);
}

// Whether thread `tid` of this program sleeps now: waits for something, here for its turn at the connection.
bool sleeps(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto name_end = line.rfind(')');  // the state follows the thread's name, which may hold anything
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'S';
}

// Holds the run in the middle of one batch, inside the write that posts its first occurrence, until the
// asking thread waits for the connection: the run's next batch then queues behind it.
struct BatchHold {
    std::int64_t hold_at;  // the occurrence, counted from 1, whose write holds the run
    std::atomic<pid_t> asker{0};
    std::atomic<bool> held{false};
    std::atomic<bool> gave_up{false};
    std::int64_t written = 0;  // on the run's thread only

    static void on_write(sqlite3_context* context, int, sqlite3_value**) {
        auto* hold = static_cast<BatchHold*>(sqlite3_user_data(context));
        if (++hold->written == hold->hold_at) {
            hold->held = true;
            hold->gave_up = !wait_until([&] { return hold->asker != 0 && sleeps(hold->asker); });
        }
        sqlite3_result_null(context);
    }
};

// While the largest backlog taken at once is posted, the connection is given back after each batch, and
// handed out in turn: a command asked for in the middle of a batch is answered as soon as that batch is
// written, before the run's next one, so it waits for one batch and never for the run.
TEST(ProcessRecurringRules, OtherCommandsAnswerWhileALongBacklogIsPosted) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank");
    add_rule(app, bank, "expense", 1, "daily", "2016-04-08");  // 3660 occurrences, the most taken at once
    constexpr std::int64_t kBatchesBefore = 20;
    BatchHold hold{kBatchesBefore * kBatch + 1};
    {
        auto db = app.db();
        ASSERT_EQ(sqlite3_create_function(db->handle(), "count_write", 0, SQLITE_UTF8, &hold, BatchHold::on_write,
                                          nullptr, nullptr),
                  SQLITE_OK);
    }
    sql(app, "CREATE TEMP TRIGGER count_writes AFTER INSERT ON main.transactions BEGIN SELECT count_write(); END;");

    std::optional<Result<Json>> processed;
    std::atomic<bool> finished{false};
    std::thread run([&] {
        processed = app.call("process_recurring_rules");
        finished = true;
    });
    const bool held = wait_until([&] { return hold.held || finished; }) && hold.held;
    hold.asker = gettid();
    auto accounts = app.call("get_accounts", {{"includeArchived", false}});
    run.join();

    ASSERT_TRUE(held) << "the run never reached the batch it is held in";
    EXPECT_FALSE(hold.gave_up) << "the asking thread was never seen waiting";
    ASSERT_TRUE(accounts && accounts->size() == 1u);
    EXPECT_EQ((*accounts)[0]["current_balance"].get<double>(), -static_cast<double>((kBatchesBefore + 1) * kBatch));
    ASSERT_TRUE(processed && processed->ok());
    EXPECT_EQ(**processed, 3660);
    EXPECT_EQ(balance(app, bank), -3660.0);
}

// Two runs at once (the start-up run and the page's button) share the occurrences between them: each
// occurrence is posted once, by whichever run reaches it first.
TEST(ProcessRecurringRules, TwoRunsAtOncePostEachOccurrenceOnce) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank");
    const auto rule = add_rule(app, bank, "expense", 1, "daily", "2025-10-08");  // 190 occurrences
    add_rule(app, bank, "expense", 1, "weekly", "2025-10-15");                    // 27
    std::optional<Result<Json>> first, second;
    std::thread other([&] { first = app.call("process_recurring_rules"); });
    second = app.call("process_recurring_rules");
    other.join();
    ASSERT_TRUE(first && first->ok() && second && second->ok());
    EXPECT_EQ((*first)->get<int>() + (*second)->get<int>(), 217);
    EXPECT_EQ(app.scalar("SELECT count(DISTINCT recurring_rule_id || txn_date) FROM transactions"), "217");
    EXPECT_EQ(next_due(app, rule), "2026-04-16");
    EXPECT_EQ(balance(app, bank), -217.0);
}

// Programs on one book, started together: each reads a rule inside the write transaction that moves it on,
// so every occurrence is posted once, by one of them, and the balance is exact.
TEST(ProcessRecurringRules, ProgramsOnOneBookPostEachOccurrenceOnce) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank", "INR", 100000);
    const auto savings = add_account(app, "Savings");
    add_rule(app, bank, "expense", 10, "monthly", "2025-09-15");                                 // 8
    add_rule(app, bank, "expense", 1, "daily", daily_start(3 * kBatch + 7));                      // 199
    add_rule(app, bank, "transfer", 2.5, "weekly", day_at(-7 * 40), {{"transfer_to_account_id", savings}});  // 41
    add_rule(app, bank, "income", 3, "daily", daily_start(kBatch));                               // 64
    // Two more programs on the same file, each with a connection of its own.
    SecondProgram second(app), third(app);
    struct Round {
        std::int64_t clock_days;  // moved on before the round
        std::int64_t due;         // occurrences due in the round
    };
    // The first round takes the backlogs; the next ones what fell due since.
    const Round rounds[] = {{0, 8 + 199 + 41 + 64}, {1, 2}, {40, 1 + 40 + 5 + 40}};
    std::int64_t posted_in_all = 0;
    for (const Round& round : rounds) {
        clock.advance(round.clock_days * 86400);
        std::optional<Result<Json>> mine;
        std::optional<Result<std::string>> theirs[2];
        std::latch start(3);
        std::vector<std::thread> others;
        for (int i = 0; i < 2; ++i) {
            others.emplace_back([&, i] {
                start.arrive_and_wait();
                theirs[i] = (i == 0 ? second : third).call("process_recurring_rules");
            });
        }
        start.arrive_and_wait();
        mine = app.call("process_recurring_rules");
        for (std::thread& t : others) t.join();
        ASSERT_TRUE(mine && mine->ok()) << mine->error();
        std::int64_t posted = (*mine)->get<std::int64_t>();
        for (const auto& answer : theirs) {
            ASSERT_TRUE(answer && answer->ok()) << answer->error();
            posted += std::stoll(**answer);
        }
        EXPECT_EQ(posted, round.due);
        posted_in_all += round.due;
        EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), std::to_string(posted_in_all));
        EXPECT_EQ(app.scalar("SELECT count(DISTINCT recurring_rule_id || ' ' || txn_date) FROM transactions"),
                  std::to_string(posted_in_all));
    }
    // Nine monthly, 240 daily expenses, 46 weekly transfers, 105 daily incomes.
    EXPECT_EQ(balance(app, bank), 100000.0 - 9 * 10 - 240 * 1 - 46 * 2.5 + 105 * 3);
    EXPECT_EQ(balance(app, savings), 46 * 2.5);
    EXPECT_EQ(app.scalar("SELECT count(*) FROM account_ledger WHERE reference_type = 'transaction'"),
              std::to_string(posted_in_all + 46));
}

std::vector<std::string> listed_issues(TestApp& app) {
    std::vector<std::string> out;
    for (const Json& r : app.ok("get_recurring_rules"))
        out.push_back(r["name"].get<std::string>() + ": " +
                      (r["processing_issue"].is_null() ? "-" : r["processing_issue"].get<std::string>()));
    std::sort(out.begin(), out.end());
    return out;
}

// A rule whose occurrence can never be posted as the book stands is set aside with the reason named on it,
// and every other due rule is posted; none of them fails the run.
TEST(ProcessRecurringRules, ARuleThatCanNeverPostIsSetAsideAndTheOthersPost) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto big = add_account(app, "Big", "INR", 90000000000000.0);
    const auto small = add_account(app, "Small", "INR", 100);
    const auto dollars = add_account(app, "Dollars", "USD");
    set_rate(app, "USD", "INR", 86.5);
    const auto huge = add_rule(app, big, "income", 20000000000000.0, "monthly", "2026-04-15", {{"name", "Huge"}});
    const auto coffee = add_rule(app, small, "expense", 5, "monthly", "2026-04-15", {{"name", "Coffee"}});
    add_rule(app, dollars, "income", 2000000000000.0, "monthly", "2026-04-15", {{"name", "Dear"}});
    // Restored from a book whose rows point at nothing.
    sql(app, "PRAGMA foreign_keys = OFF;"
             " INSERT INTO recurring_rules (name, account_id, type, category_id, transfer_to_account_id, amount,"
             " frequency, next_due_date, anchor_day) VALUES"
             " ('Orphan', 99, 'expense', NULL, NULL, 5, 'monthly', '2026-04-15', 15),"
             " ('Lost category', 2, 'expense', 999, NULL, 5, 'monthly', '2026-04-15', 15),"
             " ('Lost destination', 2, 'transfer', NULL, 98, 5, 'monthly', '2026-04-15', 15);"
             " PRAGMA foreign_keys = ON;");

    EXPECT_EQ(app.ok("process_recurring_rules"), 1);
    EXPECT_EQ(posted_dates(app, coffee), "2026-04-15");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "1");
    EXPECT_EQ(balance(app, small), 95.0);
    EXPECT_EQ(balance(app, big), 90000000000000.0);
    EXPECT_EQ(next_due(app, huge), "2026-04-15");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM recurring_rules WHERE next_due_date = '2026-04-15'"), "5");
    const std::string past = " would pass the largest amount the program keeps";
    EXPECT_EQ(listed_issues(app), (std::vector<std::string>{
                                      "Coffee: -",
                                      "Dear: its amount in INR" + past,
                                      "Huge: the balance of Big" + past,
                                      "Lost category: the category of this rule does not exist",
                                      "Lost destination: the destination account of this rule does not exist",
                                      "Orphan: the account of this rule does not exist",
                                  }));
    // Still set aside at the next run, which fails no more than the first.
    EXPECT_EQ(app.ok("process_recurring_rules"), 0);
}

// The occurrences that fit are posted; the one that would take the balance past the bound stays due.
TEST(ProcessRecurringRules, ARuleStopsAtTheOccurrenceThatWouldPassTheBalanceBound) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto big = add_account(app, "Big", "INR", 50000000000000.0);
    const auto savings = add_account(app, "Savings", "INR", 100);
    const auto in = add_rule(app, big, "income", 20000000000000.0, "daily", "2026-04-13", {{"name", "In"}});
    const auto across = add_rule(app, savings, "transfer", 1, "daily", "2026-04-14",
                                 {{"name", "Across"}, {"transfer_to_account_id", big}});
    EXPECT_EQ(app.ok("process_recurring_rules"), 4);
    EXPECT_EQ(posted_dates(app, in), "2026-04-13 2026-04-14");
    EXPECT_EQ(next_due(app, in), "2026-04-15");
    // Big stays under the bound, so the transfers into it still post.
    EXPECT_EQ(posted_dates(app, across), "2026-04-14 2026-04-15");
    EXPECT_EQ(balance(app, big), 90000000000002.0);
    EXPECT_EQ(listed_issues(app), (std::vector<std::string>{
                                      "Across: -",
                                      "In: the balance of Big would pass the largest amount the program keeps",
                                  }));
}

}  // namespace
}  // namespace tavrine
