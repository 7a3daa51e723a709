#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "budgets/budget_fixture.h"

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
    // A second run on the same day finds nothing due.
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

TEST(ProcessRecurringRules, AFailureKeepsTheEarlierOccurrences) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 5));
    const auto bank = add_account(app, "Bank", "INR", 100);
    const auto first = add_rule(app, bank, "expense", 1, "daily", "2026-04-01");
    const auto second = add_rule(app, bank, "expense", 1, "daily", "2026-04-01");
    struct Case {
        const char* trigger;
    };
    const Case cases[] = {
        {"BEFORE INSERT ON transactions WHEN new.txn_date = '2026-04-03'"},
        {"BEFORE INSERT ON account_ledger WHEN new.txn_date = '2026-04-03'"},
        {"BEFORE UPDATE OF next_due_date ON recurring_rules WHEN new.next_due_date = '2026-04-04'"},
    };
    for (const Case& c : cases) {
        sql(app, "DELETE FROM account_ledger WHERE reference_type = 'transaction'; DELETE FROM transactions;"
                 " UPDATE recurring_rules SET next_due_date = '2026-04-01';");
        {
            FailingStep fail(app, c.trigger);
            EXPECT_EQ(app.err("process_recurring_rules"), "boom") << c.trigger;
        }
        EXPECT_EQ(posted_dates(app, first), "2026-04-01 2026-04-02") << c.trigger;
        EXPECT_EQ(next_due(app, first), "2026-04-03") << c.trigger;
        EXPECT_EQ(posted_dates(app, second), "") << c.trigger;
        EXPECT_EQ(app.scalar("SELECT count(*) FROM account_ledger WHERE reference_type = 'transaction'"), "2") << c.trigger;
        // The next run starts again at the occurrence that failed.
        EXPECT_EQ(app.ok("process_recurring_rules"), 8) << c.trigger;
        EXPECT_EQ(posted_dates(app, first), "2026-04-01 2026-04-02 2026-04-03 2026-04-04 2026-04-05") << c.trigger;
        EXPECT_EQ(next_due(app, second), "2026-04-06") << c.trigger;
    }
    EXPECT_EQ(balance(app, bank), 90.0);
}

TEST(ProcessRecurringRules, TransfersThatMoveNothingAreNotPosted) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 5));
    const auto bank = add_account(app, "Bank");
    // Stored before transfers were checked.
    sql(app, "INSERT INTO recurring_rules (name, account_id, type, amount, frequency, next_due_date, anchor_day) VALUES"
             " ('Nowhere', 1, 'transfer', 5, 'daily', '2026-04-05', 5),"
             " ('Itself', 1, 'transfer', 5, 'daily', '2026-04-05', 5)");
    sql(app, "UPDATE recurring_rules SET transfer_to_account_id = 1 WHERE name = 'Itself'");
    EXPECT_EQ(app.ok("process_recurring_rules"), 0);
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "0");
    EXPECT_EQ(balance(app, bank), 0.0);
}

// A rule stored before its backlog was bounded (or written by another copy of the program): processing
// leaves it due and posts the others; the listing says why.
TEST(ProcessRecurringRules, ARuleTooFarBehindIsLeftDue) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank", "INR", 100);
    sql(app, "INSERT INTO recurring_rules (name, account_id, type, amount, frequency, next_due_date, anchor_day) VALUES"
             " ('Typo', 1, 'expense', 1, 'daily', '0001-01-01', 1),"
             " ('Decade', 1, 'expense', 1, 'weekly', '1955-12-31', 31)");
    const auto fine = add_rule(app, bank, "expense", 5, "monthly", "2026-04-15");
    EXPECT_EQ(app.ok("process_recurring_rules"), 1);
    EXPECT_EQ(posted_dates(app, fine), "2026-04-15");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "1");
    EXPECT_EQ(app.scalar("SELECT group_concat(next_due_date) FROM (SELECT next_due_date FROM recurring_rules"
                         " WHERE name != 'Rule' ORDER BY id)"),
              "0001-01-01,1955-12-31");
    EXPECT_EQ(balance(app, bank), 95.0);
}

// Each occurrence reads its rule again: a rule paused, changed or sent far back while others are being
// posted is posted as it stands then.
TEST(ProcessRecurringRules, ARuleChangedDuringTheRunIsPostedAsItStandsThen) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 5));
    const auto bank = add_account(app, "Bank", "INR", 100);
    const auto first = add_rule(app, bank, "expense", 1, "daily", "2026-04-01");
    const auto paused_meanwhile = add_rule(app, bank, "expense", 1, "daily", "2026-04-01");
    const auto sent_back = add_rule(app, bank, "expense", 1, "daily", "2026-04-04");
    const std::string id = std::to_string(first);
    // The edits land right after the first rule's second occurrence, before its third.
    sql(app, "CREATE TRIGGER edit AFTER UPDATE OF next_due_date ON recurring_rules WHEN new.id = " + id +
                 " AND new.next_due_date = '2026-04-03' BEGIN"
                 " UPDATE recurring_rules SET amount = 2 WHERE id = " + id + ";"
                 " UPDATE recurring_rules SET is_active = 0 WHERE id = " + std::to_string(paused_meanwhile) + ";"
                 " UPDATE recurring_rules SET next_due_date = '1990-01-01' WHERE id = " + std::to_string(sent_back) + ";"
                 " END");
    EXPECT_EQ(app.ok("process_recurring_rules"), 5);
    EXPECT_EQ(app.scalar("SELECT group_concat(amount, ' ') FROM (SELECT amount FROM transactions WHERE recurring_rule_id = " +
                         id + " ORDER BY id)"),
              "1.0 1.0 2.0 2.0 2.0");
    EXPECT_EQ(posted_dates(app, paused_meanwhile), "");
    EXPECT_EQ(posted_dates(app, sent_back), "");
    EXPECT_EQ(next_due(app, sent_back), "1990-01-01");
    EXPECT_EQ(balance(app, bank), 92.0);
}

// While the largest backlog taken at once is posted, another command waits for about one occurrence,
// not for the run.
TEST(ProcessRecurringRules, OtherCommandsAnswerWhileALongBacklogIsPosted) {
    TestApp app;
    FrozenClock clock(local_time(2026, 4, 15));
    const auto bank = add_account(app, "Bank");
    add_rule(app, bank, "expense", 1, "daily", "2016-04-08");  // 3660 occurrences, the most taken at once

    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::atomic<bool> done{false};
    std::optional<Result<Json>> processed;
    const auto started = Clock::now();
    Clock::time_point finished;
    std::thread run([&] {
        processed = app.call("process_recurring_rules");
        finished = Clock::now();
        done = true;
    });
    std::vector<double> waits;
    int answered_midway = 0;  // answers that show the run part-way through
    while (!done) {
        const auto asked = Clock::now();
        auto accounts = app.call("get_accounts", {{"includeArchived", false}});
        waits.push_back(ms(Clock::now() - asked));
        EXPECT_TRUE(accounts && accounts->size() == 1u);
        if (!accounts || accounts->empty()) continue;
        const double balance_now = (*accounts)[0]["current_balance"].get<double>();
        if (balance_now < 0 && balance_now > -3660) ++answered_midway;
    }
    run.join();

    ASSERT_TRUE(processed && processed->ok());
    EXPECT_EQ(**processed, 3660);
    EXPECT_EQ(balance(app, bank), -3660.0);
    std::sort(waits.begin(), waits.end());
    const double run_ms = ms(finished - started);
    const double max_wait = waits.back();
    const double median_wait = waits[waits.size() / 2];
    const double p99_wait = waits[waits.size() * 99 / 100];
    std::cout << "3660 occurrences in " << run_ms << " ms; get_accounts answered " << waits.size()
              << " times, waiting at most " << max_wait << " ms (median " << median_wait << " ms, 99th percentile "
              << p99_wait << " ms)\n";
    EXPECT_GT(answered_midway, 10);
    // Holding the connection for the run would make one wait as long as the run itself.
    EXPECT_LT(max_wait, run_ms / 10);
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

}  // namespace
}  // namespace tavrine
