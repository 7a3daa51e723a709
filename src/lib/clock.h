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

}  // namespace tavrine::clock
