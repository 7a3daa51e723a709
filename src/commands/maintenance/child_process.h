#pragma once
// Runs a helper program (curl, tar) from an argument vector, found through PATH and never through a
// shell, and waits for it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lib/result.h"

namespace tavrine {

struct ChildOutput {
    int exit_status = -1;      // the program's exit code; -1 when it was ended by a signal
    std::string stdout_bytes;  // empty unless captured
    bool output_too_large = false;  // more than the cap arrived; the program was ended
};

struct ChildOptions {
    // Captures standard output (at most `output_cap` bytes) and discards standard error; stdin is empty.
    // Without it the three standard streams are inherited.
    bool capture_stdout = false;
    std::size_t output_cap = 0;
    // Extra environment entries ("NAME=value"), which replace inherited ones of the same name.
    std::vector<std::string> env_overrides;
};

// Fails only when the program cannot be started, with the system error's text.
Result<ChildOutput> run_child(const std::vector<std::string>& argv, const ChildOptions& options);

}  // namespace tavrine
