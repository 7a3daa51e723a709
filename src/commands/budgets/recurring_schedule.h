#pragma once
// When a recurring rule's occurrences fall, and which stored rules processing cannot post. Processing
// steps through the occurrences with these functions, and the rule commands and the listing count with the
// very same ones, so a rule is refused or flagged by exactly the rule that processing applies.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/budgets/date_steps.h"

namespace tavrine {

// Ten years of a daily rule: more occurrences than this, due at once, are a mistyped date far more
// often than a real backlog, and posting them would keep the book busy for seconds. The bound holds for
// all active rules together: one run of processing posts no more than this.
inline constexpr std::int64_t kMaxOccurrencesAtOnce = 3660;
// Processing posts a rule's occurrences this many at a time, each batch in one database transaction with
// the connection held: long enough to spread the cost of a commit, short enough that a command arriving
// meanwhile waits for milliseconds.
inline constexpr std::int64_t kOccurrencesPerWrite = 64;
inline constexpr const char* kTooFarBehindText =
    "Next due date is too far in the past: more than 3660 occurrences would be posted at once";

// Why processing leaves a stored rule alone, as the listing names it to the page.
inline constexpr const char* kRuleTooFarBehind = "too_far_behind";
inline constexpr const char* kRuleNeedsDestination = "needs_destination";

struct RuleSchedule {
    std::string frequency;
    std::optional<std::uint32_t> anchor;  // the day of month the rule was made for, 1..31

    bool operator==(const RuleSchedule&) const = default;
};

// A stored anchor_day clamped into 1..31; none stays none.
std::optional<std::uint32_t> clamped_anchor(std::optional<std::int64_t> stored);

// The occurrence after `due`: a day, seven days, a month or a year on ("yearly" lands on the anchor day
// or the month's last day, so 29 February only in leap years); any other frequency text steps a day.
// A monthly or yearly rule without an anchor keeps the day of `due`.
Date next_occurrence(const RuleSchedule& schedule, Date due);

// The occurrences from `due` up to and including `today`, counted by next_occurrence and never beyond
// `stop_at`, so a date centuries back costs no more than `stop_at` steps.
std::int64_t occurrences_due(const RuleSchedule& schedule, Date due, Date today, std::int64_t stop_at);

// A stored rule as the backlog bound counts it.
struct RuleBacklog {
    std::int64_t id = 0;
    std::string next_due_date;
    RuleSchedule schedule;
    bool posts = false;  // active, and moves money when posted
};

// The occurrences processing would post for the rule today: none while it is paused, moves no money or
// its date is no date; never beyond `stop_at`.
std::int64_t occurrences_due(const RuleBacklog& rule, Date today, std::int64_t stop_at);

// The occurrences due today from every rule that posts, but the one named `except`; at most
// kMaxOccurrencesAtOnce + 1.
std::int64_t total_occurrences_due(const std::vector<RuleBacklog>& rules, Date today,
                                   std::optional<std::int64_t> except = std::nullopt);

// A change of one rule that takes its due occurrences from `before` to `after`, beside `others` due from
// the other rules, is refused when the rule alone exceeds the bound, or when it adds occurrences and all
// together would exceed it. A change that adds none (a rename, a later date) is let through even while
// older rules keep the total past the bound, so the user can mend them one by one.
bool exceeds_backlog_bound(std::int64_t others, std::int64_t before, std::int64_t after);

// The rules that processing leaves due today for want of room under the bound. Rules are taken oldest
// first (next due date, then id) and each is posted whole or not at all: one that does not fit in what the
// rules before it left is skipped, and a later, smaller one may still fit. Processing takes the same order
// and the same decisions (process_recurring_rules).
std::vector<std::int64_t> rules_beyond_bound(std::vector<RuleBacklog> rules, Date today);

// A transfer must name another account to move money; income and expenses always do.
bool moves_money(const std::string& type, std::int64_t account_id, std::optional<std::int64_t> transfer_to_account_id);

}  // namespace tavrine
