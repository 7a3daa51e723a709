/*
 * Splits the moment into whole seconds and a nanosecond remainder, has the C library turn the
 * seconds into local calendar fields, then appends the fraction and the offset in force at that
 * moment.
 */
#include "commands/goals/local_rfc3339.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tavrine {

std::string local_rfc3339(clock::TimePoint t) {
    using namespace std::chrono;
    const auto since_epoch = t.time_since_epoch();
    // Rounding down keeps the remainder non-negative before 1970 too: -0.5 s becomes -1 s plus
    // 500000000 ns.
    auto whole = floor<seconds>(since_epoch);
    const long long nanos = duration_cast<nanoseconds>(since_epoch - whole).count();

    const std::time_t tt = static_cast<std::time_t>(whole.count());
    std::tm tm{};
    localtime_r(&tt, &tm);
    char text[64];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string out(text, n);

    if (nanos != 0) {
        char fraction[32];
        if (nanos % 1000000 == 0) std::snprintf(fraction, sizeof fraction, ".%03lld", nanos / 1000000);
        else if (nanos % 1000 == 0) std::snprintf(fraction, sizeof fraction, ".%06lld", nanos / 1000);
        else std::snprintf(fraction, sizeof fraction, ".%09lld", nanos);
        out += fraction;
    }
    // The sign is printed apart from the magnitude: -12600 s gives -210 minutes, then "-03:30".
    const long offset_minutes = tm.tm_gmtoff / 60;
    const long magnitude = std::labs(offset_minutes);
    char offset[32];
    std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", offset_minutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return out + offset;
}

}  // namespace tavrine
