#pragma once
// Runs a helper program to its end: found through PATH, given an argument vector (never a shell, so no
// text is ever read as shell syntax), with standard input, output and error on /dev/null, and a bounded
// wait after which the child is killed and reaped.
#include <chrono>
#include <string>
#include <vector>

namespace tavrine {

struct ProcessOutcome {
    bool started = false;
    bool timed_out = false;  // killed after the wait ran out
    int exit_code = -1;      // when it exited on its own; -1 otherwise
};

ProcessOutcome run_process(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

}  // namespace tavrine
