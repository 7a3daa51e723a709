/*
 * Steps calendar dates by day, month or year, and from those steps works out the window a budget
 * is in on a given day, plus the one before it. A period is read as text, its start parsed, and
 * the monthly or weekly walk then fills in both windows. Windows include their first and last day.
 * A step that would leave years 0 to 9999 returns its date unchanged, so callers compare the
 * result with the input to notice it.
 */
#include "commands/budgets/date_steps.h"

#include "lib/clock.h"

namespace tavrine {

namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;

constexpr year kFirstYear{0};
constexpr year kLastYear{9999};

bool in_range(Date d) { return d.ok() && d.year() >= kFirstYear && d.year() <= kLastYear; }

// The number of the month's last day; 28 when the month after it lies outside the supported range.
unsigned month_length(year y, month m) {
    const std::chrono::year_month_day_last last{y, std::chrono::month_day_last{m}};
    if (!last.ok() || y < kFirstYear || y > kLastYear) return 28;
    return static_cast<unsigned>(last.day());
}

}  // namespace

// The anchor is the wanted day of month, kept apart from the date so a short month does not shift
// later ones: with anchor 31, 31 January 2025 goes to 28 February, then to 31 March.
Date advance_month_anchored(Date date, std::uint32_t anchor) {
    const bool december = date.month() == std::chrono::December;
    const year target_year = december ? date.year() + std::chrono::years{1} : date.year();
    const month target_month = december ? std::chrono::January : date.month() + std::chrono::months{1};
    const unsigned clamped = anchor == 0 ? 1 : (anchor > 31 ? 31 : anchor);
    const unsigned length = month_length(target_year, target_month);
    const Date next{target_year, target_month, day{clamped < length ? clamped : length}};
    return in_range(next) ? next : date;
}

Date advance_month(Date date) { return advance_month_anchored(date, static_cast<unsigned>(date.day())); }

Date advance_year(Date date) {
    const year next_year = date.year() + std::chrono::years{1};
    // 29 February has no counterpart in the following year, so 2024-02-29 becomes 2025-02-28;
    // later steps stay on the 28th.
    const bool leap_day = date.month() == std::chrono::February && date.day() == day{29};
    const Date next{next_year, date.month(), leap_day ? day{28} : date.day()};
    return in_range(next) ? next : date;
}

std::int64_t days_between(Date from, Date to) { return (sys_days{to} - sys_days{from}).count(); }

Date add_days(Date date, std::int64_t count) {
    const Date next{sys_days{date} + days{count}};
    return in_range(next) ? next : date;
}

namespace {

// Started 2025-01-31 with today 2025-03-15, the current window is 02-28 to 03-30 and the previous
// one 01-31 to 02-27.
DateWindow monthly_window(Date start, Date today, std::optional<DateWindow>& previous) {
    const unsigned anchor = static_cast<unsigned>(start.day());
    Date begin = start;
    Date next = advance_month_anchored(begin, anchor);
    if (today >= start) {
        std::optional<Date> before;
        // A step that cannot leave the range stops the walk instead of repeating forever.
        while (next <= today && next != begin) {
            before = begin;
            begin = next;
            next = advance_month_anchored(begin, anchor);
        }
        if (before) previous = DateWindow{*before, add_days(begin, -1)};
    }
    return DateWindow{begin, next != begin ? add_days(next, -1) : begin};
}

DateWindow weekly_window(Date start, Date today, std::optional<DateWindow>& previous) {
    // Without this return, a negative count of elapsed days could place the window before the
    // start.
    if (today < start) return DateWindow{start, add_days(start, 6)};
    const std::int64_t elapsed = days_between(start, today);
    // Integer division drops the begun week: 16 days elapsed gives 2 full weeks, so the window
    // begins 14 days after the start.
    const Date begin = add_days(start, 7 * (elapsed / 7));
    if (elapsed >= 7) previous = DateWindow{add_days(begin, -7), add_days(begin, -1)};
    return DateWindow{begin, add_days(begin, 6)};
}

}  // namespace

BudgetPeriod calculate_budget_period(std::string_view period, std::string_view start_date,
                                     const std::optional<std::string>& end_date, Date today) {
    // An unreadable start date counts as today. The 31-day window below stays for an unknown
    // period, or a custom one whose end is absent or unreadable.
    const Date start = clock::parse_date(start_date).value_or(today);
    BudgetPeriod out{DateWindow{start, add_days(start, 30)}, std::nullopt};
    if (period == "monthly") {
        out.current = monthly_window(start, today, out.previous);
    } else if (period == "weekly") {
        out.current = weekly_window(start, today, out.previous);
    } else if (period == "custom" && end_date) {
        if (auto end = clock::parse_date(*end_date)) out.current = DateWindow{start, *end};
    }
    return out;
}

}  // namespace tavrine
