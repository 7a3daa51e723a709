#pragma once
// Runs one job on a thread of its own with a given stack size and waits for it.
#include <cstddef>
#include <functional>

#include "lib/result.h"

namespace tavrine::platform {

inline constexpr std::size_t kConfigurationStackSize = 8u * 1024u * 1024u;

// Fails (with the system's error text) only when the thread cannot be created.
Status run_on_own_thread(std::size_t stack_size, const std::function<void()>& job);

}  // namespace tavrine::platform
