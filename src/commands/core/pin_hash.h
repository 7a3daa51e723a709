#pragma once
// bcrypt hashing and verification of the PIN through the system's crypt library.
#include <string>
#include <string_view>

#include "lib/result.h"

namespace tavrine {

// The cost of every new PIN hash (about a quarter of a second per hash on a desktop machine).
inline constexpr int kPinHashCost = 12;

// A standard 60-character "$2b$" string with a fresh salt from the operating system's random source.
// The error text is the hasher's own; it never contains the secret.
Result<std::string> bcrypt_hash(std::string_view secret, int cost = kPinHashCost);

// The costs a stored hash may carry to be checked at all (kPinHashCost, and cheaper ones for tests).
inline constexpr int kMinPinHashCost = 4;
inline constexpr int kMaxPinHashCost = 14;

// True when `secret` hashes to `stored` with the cost and salt that `stored` carries. An unparsable
// stored string, a cost outside kMinPinHashCost..kMaxPinHashCost or a failing hasher is a mismatch.
bool bcrypt_verify(std::string_view secret, const std::string& stored);

}  // namespace tavrine
