/*
 * Steps a rule's due date forward one occurrence at a time and counts those falling up to today,
 * under a ceiling the caller gives. next_occurrence makes the step, one occurrences_due overload
 * loops over it, and the RuleBacklog overload filters and parses before handing over to that loop.
 * The total and the list of skipped rules are built on those counts. Today's date is passed in, so
 * results depend only on the arguments.
 */
#include "commands/budgets/recurring_schedule.h"

#include <algorithm>
#include <tuple>

#include "lib/clock.h"

namespace tavrine {

namespace {

// The same month a year on, on the anchor day or the month's last day (29 February in leap years only).
Date advance_year_anchored(Date date, std::uint32_t anchor) {
    using namespace std::chrono;
    const year next_year = date.year() + years{1};
    const unsigned length = static_cast<unsigned>(year_month_day_last{next_year, month_day_last{date.month()}}.day());
    // Anchor 31 with 2023-02-28 gives 2024-02-29: the anchor, not the shortened day, is measured
    // against the new month length.
    const Date next{next_year, date.month(), day{anchor < length ? anchor : length}};
    // An unchanged date means there is no further occurrence; a loop over these steps must stop on
    // it.
    return next.ok() && next.year() <= year{9999} ? next : date;
}

}  // namespace

std::optional<std::uint32_t> clamped_anchor(std::optional<std::int64_t> stored) {
    if (!stored) return std::nullopt;
    // Clamping comes before the narrowing cast, since -1 would otherwise wrap to 4294967295.
    return static_cast<std::uint32_t>(*stored < 1 ? 1 : (*stored > 31 ? 31 : *stored));
}

Date next_occurrence(const RuleSchedule& schedule, Date due) {
    // Without an anchor a shortened day sticks: yearly from 2024-02-29 goes to 2025-02-28 and
    // stays on the 28th, even in 2028.
    const std::uint32_t anchor = schedule.anchor.value_or(static_cast<unsigned>(due.day()));
    if (schedule.frequency == "weekly") return add_days(due, 7);
    if (schedule.frequency == "monthly") return advance_month_anchored(due, anchor);
    if (schedule.frequency == "yearly") return advance_year_anchored(due, anchor);
    return add_days(due, 1);  // "daily", and any other text
}

std::int64_t occurrences_due(const RuleSchedule& schedule, Date due, Date today, std::int64_t stop_at) {
    std::int64_t count = 0;
    while (due <= today && count < stop_at) {
        ++count;
        const Date next = next_occurrence(schedule, due);
        if (next <= due) break;  // the last supported date: processing posts it once and stops there too
        due = next;
    }
    return count;
}

std::int64_t occurrences_due(const RuleBacklog& rule, Date today, std::int64_t stop_at) {
    if (!rule.posts || stop_at <= 0) return 0;
    const auto due = clock::parse_date(rule.next_due_date);
    return due ? occurrences_due(rule.schedule, *due, today, stop_at) : 0;
}

std::int64_t total_occurrences_due(const std::vector<RuleBacklog>& rules, Date today,
                                   std::optional<std::int64_t> except) {
    constexpr std::int64_t cap = kMaxOccurrencesAtOnce + 1;
    std::int64_t total = 0;
    for (const RuleBacklog& rule : rules) {
        if (rule.id == except) continue;
        // Each rule may only use the room still left, so the total stops at exactly 3661, which
        // already means over the bound.
        total += occurrences_due(rule, today, cap - total);
        if (total >= cap) break;
    }
    return total;
}

bool exceeds_backlog_bound(std::int64_t others, std::int64_t before, std::int64_t after) {
    // With others at 3700, going from 10 to 10 passes and 10 to 11 is refused; 5000 to 4000 is
    // refused too, being over the bound alone.
    return after > kMaxOccurrencesAtOnce || (after > before && others + after > kMaxOccurrencesAtOnce);
}

std::vector<std::int64_t> rules_beyond_bound(std::vector<RuleBacklog> rules, Date today) {
    std::sort(rules.begin(), rules.end(), [](const RuleBacklog& a, const RuleBacklog& b) {
        return std::tie(a.next_due_date, a.id) < std::tie(b.next_due_date, b.id);
    });
    std::int64_t left = kMaxOccurrencesAtOnce;
    std::vector<std::int64_t> beyond;
    for (const RuleBacklog& rule : rules) {
        // Counting to one past the room is enough to show a misfit. With 3000, 1000 and 600 due,
        // the second stops at 661 against 660 left and is listed; the third still fits, leaving
        // 60.
        const std::int64_t due = occurrences_due(rule, today, left + 1);
        if (due > left) beyond.push_back(rule.id);
        else left -= due;
    }
    return beyond;
}

bool moves_money(const std::string& type, std::int64_t account_id, std::optional<std::int64_t> transfer_to_account_id) {
    if (type != "transfer") return true;
    return transfer_to_account_id && *transfer_to_account_id != account_id;
}

}  // namespace tavrine
