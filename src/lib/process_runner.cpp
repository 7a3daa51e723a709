/*
 * Starts a program with its standard streams on /dev/null and waits for it up to a time limit. The
 * settings object prepares the streams and signals for the spawn, then the runner polls for the
 * child's end, killing and reaping it once the limit passes. The outcome tells apart a program
 * that never started, one that ran out of time and one that ended.
 */
#include "lib/process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace tavrine {

namespace {

// Reaps the child if it has ended; true when it has.
bool reaped(pid_t pid, int& status, int flags) {
    while (true) {
        const pid_t r = waitpid(pid, &status, flags);
        if (r == pid) return true;
        if (r == -1 && errno == EINTR) continue;
        // Someone else reaped it (or it is not ours): nothing is left to wait for.
        if (r == -1) {
            // Marks the exit status as unknown, so the caller reports no exit code; this happens,
            // for example, when the process ignores SIGCHLD.
            status = -1;
            return true;
        }
        // With WNOHANG, waitpid answers 0 while the child still runs.
        return false;
    }
}

class SpawnSettings {
public:
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_init(&attr_);
        // The child starts with no blocked signals and the default action for a broken pipe.
        sigset_t none, pipe;
        sigemptyset(&none);
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &pipe);
        // Without these flags the mask and default set above would be ignored.
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attr_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attr() const { return &attr_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

}  // namespace

ProcessOutcome run_process(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    ProcessOutcome outcome;
    if (argv.empty()) return outcome;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const SpawnSettings settings;
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], settings.actions(), settings.attr(), args.data(), environ) != 0) return outcome;
    outcome.started = true;

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool done = false;
    // The child is checked before the clock, so one that ends during the last sleep still counts
    // as finished, and a zero timeout still gets one check.
    while (!(done = reaped(pid, status, WNOHANG)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) {
        kill(pid, SIGKILL);
        // Blocks until the kill takes effect, so no zombie is left.
        reaped(pid, status, 0);
        outcome.timed_out = true;
        return outcome;
    }
    if (status != -1 && WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    return outcome;
}

}  // namespace tavrine
