/*
 * Supplies the current time, from the system clock or a function set in its place, and converts
 * times and calendar dates to and from text. The replacement is shared by all threads and guarded
 * by one mutex. Time points pass through the local time zone on their way to text; calendar dates
 * involve no zone.
 */
#include "lib/clock.h"

#include <ctime>
#include <mutex>

namespace tavrine::clock {

namespace {
std::mutex g_mutex;
std::function<TimePoint()> g_override;

std::tm local_tm(TimePoint t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

std::string format_tm(const std::tm& tm, const char* pattern) {
    char buf[64];
    std::size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}
}  // namespace

TimePoint now() {
    std::lock_guard lock(g_mutex);
    // The replacement runs with the mutex held, so it must not call back into now() or
    // set_now_for_tests().
    return g_override ? g_override() : std::chrono::system_clock::now();
}

void set_now_for_tests(std::function<TimePoint()> fn) {
    std::lock_guard lock(g_mutex);
    g_override = std::move(fn);
}

std::string local_timestamp(TimePoint t) { return format_tm(local_tm(t), "%Y-%m-%d %H:%M:%S"); }
std::string local_date(TimePoint t) { return format_tm(local_tm(t), "%Y-%m-%d"); }

std::optional<std::chrono::year_month_day> parse_date(std::string_view s) {
    // The length check comes first, so the indexing below stays in bounds.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    auto digits = [&](std::size_t from, std::size_t count, int& out) {
        out = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, m, d;
    if (!digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d)) return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                    std::chrono::day{static_cast<unsigned>(d)}};
    // Digits alone are not enough: "2023-02-29" gets this far and is refused here.
    if (!ymd.ok()) return std::nullopt;
    return ymd;
}

std::string format_date(std::chrono::year_month_day d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return buf;
}

}  // namespace tavrine::clock
