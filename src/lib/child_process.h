#pragma once
// Runs a helper program (notify-send, curl, tar) from an argument vector, found through PATH and never
// through a shell, so no text is ever read as shell syntax; the child starts with no blocked signals
// and the default action for a broken pipe.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lib/result.h"

namespace tavrine {

struct ChildOutput {
    int exit_status = -1;           // the program's exit code; -1 when it was ended by a signal
    std::string stdout_bytes;       // empty unless captured
    bool output_too_large = false;  // more than the cap arrived; the program was ended
    bool timed_out = false;         // the wait ran out; the program was ended and reaped
};

struct ChildOptions {
    // Captures standard output (at most `output_cap` bytes) and discards standard error; stdin is empty.
    bool capture_stdout = false;
    std::size_t output_cap = 0;
    // All three standard streams on /dev/null (a notifier's chatter is of no use to anyone).
    bool quiet = false;
    // Without capture or quiet, the three standard streams are inherited.
    // Ends the program (SIGKILL) and reaps it once this has passed; without it the wait has no bound.
    std::optional<std::chrono::milliseconds> timeout;
    // Extra environment entries ("NAME=value"), which replace inherited ones of the same name.
    std::vector<std::string> env_overrides;
};

// Fails only when the program cannot be started, with the system error's text.
Result<ChildOutput> run_child(const std::vector<std::string>& argv, const ChildOptions& options);

}  // namespace tavrine
