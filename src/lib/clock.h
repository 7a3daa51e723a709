#pragma once
// Local date and time. Every command reads "now" through this one seam so tests can move the clock.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrine::clock {

using TimePoint = std::chrono::system_clock::time_point;

TimePoint now();
// Tests only: replace the clock (an empty function restores the real one).
void set_now_for_tests(std::function<TimePoint()> fn);

// Local time as "%Y-%m-%d %H:%M:%S".
std::string local_timestamp(TimePoint t);
// Local calendar date as "%Y-%m-%d".
std::string local_date(TimePoint t);
inline std::string today() { return local_date(now()); }
inline std::string now_timestamp() { return local_timestamp(now()); }

// Strict "%Y-%m-%d" (four-digit year, two-digit month and day, a real calendar day).
std::optional<std::chrono::year_month_day> parse_date(std::string_view text);
std::string format_date(std::chrono::year_month_day d);

// The bound that every stored date of `day` sorts under, whatever form it was stored in ("2024-03-15",
// "2024-03-15 10:30", "2024-03-15T10:30:05.250"): dates compare as text, and '~' sorts after the
// space, the 'T' and every digit. A filter's end day is "txn_date < end_of_day_bound(day)".
inline std::string end_of_day_bound(std::string_view day) { return std::string(day) + '~'; }

}  // namespace tavrine::clock
