/*
 * Runs another program to its end and reports its exit status, with its standard output if asked
 * for. The arguments and environment are laid out as null-terminated arrays, redirections are
 * prepared, and the child is spawned. Captured output is read until it ends or passes the cap, and
 * only then is the child waited for, since a child blocked on a full pipe would never exit.
 */
#include "commands/maintenance/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace tavrine {
namespace {

// The inherited environment with `overrides` put in place of entries of the same name.
std::vector<std::string> child_environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry(*e);
        // Compares whole names up to '=', so an override of PATH leaves an entry such as PATHS
        // alone.
        const std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& o : overrides)
            if (std::string_view(o).substr(0, o.find('=')) == name) replaced = true;
        if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

// The pointers reach into `strings`, which must outlive the result and stay unchanged. The closing
// null marks the end of the array for the spawn call.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Retries when a signal interrupts the wait. A child ended by a signal has no exit code and gives
// -1, as does a failed wait.
int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ties the cleanup to scope, so each early return in run_child releases the actions.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

Result<ChildOutput> run_child(const std::vector<std::string>& argv, const ChildOptions& options) {
    std::vector<std::string> args = argv;
    std::vector<char*> c_argv = c_strings(args);
    std::vector<std::string> env = child_environment(options.env_overrides);
    std::vector<char*> c_env = c_strings(env);

    SpawnActions actions;
    int pipe_fds[2] = {-1, -1};
    if (options.capture_stdout) {
        // Close-on-exec keeps the original pipe ends out of the child; the copy that dup2 makes as
        // descriptor 1 does not carry the flag and stays open.
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) return Error{std::strerror(errno)};
        posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(actions.get(), pipe_fds[1], 1);
        posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0);
    }

    pid_t pid = 0;
    // Needs a non-empty `argv`, whose first entry is looked up along PATH. The error comes back as
    // the return value, so `rc` is used, not errno.
    const int rc = posix_spawnp(&pid, c_argv[0], actions.get(), nullptr, c_argv.data(), c_env.data());
    // While the parent held this write end, read would never report the end of output.
    if (options.capture_stdout) ::close(pipe_fds[1]);
    if (rc != 0) {
        if (options.capture_stdout) ::close(pipe_fds[0]);
        return Error{std::strerror(rc)};
    }

    ChildOutput out;
    if (options.capture_stdout) {
        char buf[65536];
        while (true) {
            const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // Tested before appending, so the kept bytes never exceed the cap: with a cap of 100
            // and 90 held, a chunk of 20 is dropped whole and 90 remain.
            if (out.stdout_bytes.size() + static_cast<std::size_t>(n) > options.output_cap) {
                // Past the cap: stop the download instead of holding an unbounded body in memory.
                out.output_too_large = true;
                ::kill(pid, SIGKILL);
                break;
            }
            out.stdout_bytes.append(buf, static_cast<std::size_t>(n));
        }
        ::close(pipe_fds[0]);
    }
    // Also needed after the kill, to reap the child; the status is then normally -1.
    out.exit_status = wait_for(pid);
    return out;
}

}  // namespace tavrine
