#pragma once
// The PIN check with its escalating lock-out, shared by verify_pin and change_pin.
#include <cstdint>
#include <string_view>

#include "db/database.h"
#include "lib/result.h"
#include "models/pin.h"

namespace tavrine {

inline constexpr std::int64_t PIN_MAX_ATTEMPTS = 5;
inline constexpr std::int64_t PIN_LOCKOUT_BASE_SECONDS = 30;
inline constexpr std::int64_t PIN_LOCKOUT_MAX_SECONDS = 900;

// Exactly six ASCII digits once Unicode white space is trimmed from both ends.
bool is_six_digit_pin(std::string_view text);

// Seconds of lock-out after the n-th failed check in a row: none for 1 to 4, then 30 doubling per
// failure (at most 10 doublings), capped at 900.
std::int64_t pin_lockout_seconds(std::int64_t failures_in_a_row);

// Checks `entered` against the stored hash and counts the outcome. The caller holds the connection
// lock, so reading and writing back the counters cannot interleave with another check. A wrong PIN is
// a result with `valid` false, not an error.
Result<PinVerifyResult> check_pin_with_lockout(Db& db, std::string_view entered);

}  // namespace tavrine
