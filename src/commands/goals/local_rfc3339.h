#pragma once
// A moment as local time in RFC 3339 form with its offset ("2024-03-10T14:05:09+05:30"); fractional
// seconds only when they are not zero, with 3, 6 or 9 digits.
#include <string>

#include "lib/clock.h"

namespace tavrine {

std::string local_rfc3339(clock::TimePoint t);

}  // namespace tavrine
