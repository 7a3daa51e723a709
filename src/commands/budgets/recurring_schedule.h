#pragma once
// When a recurring rule's occurrences fall, and which stored rules processing cannot post. Processing
// steps through the occurrences with these functions, and the rule commands and the listing count with the
// very same ones, so a rule is refused or flagged by exactly the rule that processing applies.
#include <cstdint>
#include <optional>
#include <string>

#include "commands/budgets/date_steps.h"

namespace tavrine {

// Ten years of a daily rule: more occurrences than this, due at once, are a mistyped date far more
// often than a real backlog, and posting them would keep the book busy for seconds.
inline constexpr std::int64_t kMaxOccurrencesAtOnce = 3660;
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

// More than kMaxOccurrencesAtOnce occurrences due today.
bool too_far_behind(const RuleSchedule& schedule, Date due, Date today);

// A transfer must name another account to move money; income and expenses always do.
bool moves_money(const std::string& type, std::int64_t account_id, std::optional<std::int64_t> transfer_to_account_id);

}  // namespace tavrine
