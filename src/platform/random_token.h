#pragma once
// Random texts that nothing outside this process can guess: the bridge's per-run secret, the tokens of
// the kept replies.
#include <cstddef>
#include <string>

namespace tavrine::platform {

// `bytes` random bytes from the system's source, as 2 * `bytes` lower-case hex digits.
std::string random_hex(std::size_t bytes);

}  // namespace tavrine::platform
