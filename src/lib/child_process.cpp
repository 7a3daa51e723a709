/*
 * Starts another program with posix_spawnp, optionally collects its standard output, and waits for
 * it to end. run_child() prepares the arguments, environment, signal state and redirections before
 * the spawn; afterwards it reads the pipe to its end and only then waits. Once a spawn has
 * succeeded, every way out goes through a wait, so that the child is reaped. An exit status of -1
 * covers several outcomes, which the flags in ChildOutput help to tell apart.
 */
#include "lib/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace tavrine {
namespace {

// The inherited environment with `overrides` put in place of entries of the same name.
std::vector<std::string> child_environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry(*e);
        // For "LANG=C" the name is "LANG". An entry without '=' counts as a name in full, because
        // find() then gives npos and substr() takes everything.
        const std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& o : overrides)
            if (std::string_view(o).substr(0, o.find('=')) == name) replaced = true;
        if (!replaced) env.emplace_back(entry);
    }
    // Overrides are added whether or not they replaced something, so new variables get in too.
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

// The result borrows the strings' own buffers: `strings` must outlive it and stay unchanged while
// it is in use. The closing null is how the spawn call finds the end of argv and of the
// environment.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// A child ended by a signal has no exit code of its own and gives -1.
int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int wait_for(pid_t pid) {
    int status = 0;
    // A signal handled in this process can interrupt the wait; giving up then would leave the
    // child unreaped.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return exit_code(status);
}

// Waits at most `timeout`; past it the child is killed and reaped.
int wait_at_most(pid_t pid, std::chrono::milliseconds timeout, bool& timed_out) {
    // The steady clock keeps a change of the system time from stretching or cutting the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return exit_code(status);
        if (r == -1 && errno != EINTR) return -1;  // not ours to wait for any more
        if (std::chrono::steady_clock::now() >= deadline) break;
        // The child's end is noticed up to about 10 ms late, and a timeout of 25 ms is typically
        // acted on at the fourth look, near 30 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    timed_out = true;
    // A killed child stays a zombie until it is waited for. The pid cannot be reused before that,
    // so the kill above cannot hit another process even if the child has just ended by itself.
    wait_for(pid);
    return -1;
}

// Owns the two spawn objects for one call, so that every return path of run_child() releases them.
// Blocked and ignored signals are inherited across exec, so the child is given an empty signal
// mask and the default SIGPIPE action, whatever this process has set for itself.
class SpawnSettings {
public:
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attr_);
        sigset_t none, pipe;
        sigemptyset(&none);
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &pipe);
        // Without these flags the mask and the default set stored above would have no effect.
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attr_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    // A copy would share the underlying data and destroy it a second time.
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
    posix_spawn_file_actions_t* actions() { return &actions_; }
    const posix_spawnattr_t* attr() const { return &attr_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

}  // namespace

Result<ChildOutput> run_child(const std::vector<std::string>& argv, const ChildOptions& options) {
    // A copy, because the spawn call wants pointers to non-const char and argv is const.
    std::vector<std::string> args = argv;
    std::vector<char*> c_argv = c_strings(args);
    std::vector<std::string> env = child_environment(options.env_overrides);
    std::vector<char*> c_env = c_strings(env);

    // Must come before the spawn: with no arguments, c_argv[0] is the closing null.
    if (argv.empty()) return Error{"no program to run"};
    SpawnSettings settings;
    int pipe_fds[2] = {-1, -1};
    if (options.capture_stdout) {
        // Close-on-exec keeps both pipe ends out of the new program; the duplicate made on
        // descriptor 1 does not carry the flag and stays open there.
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) return Error{std::strerror(errno)};
        posix_spawn_file_actions_addopen(settings.actions(), 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(settings.actions(), pipe_fds[1], 1);
        posix_spawn_file_actions_addopen(settings.actions(), 2, "/dev/null", O_WRONLY, 0);
    } else if (options.quiet) {
        posix_spawn_file_actions_addopen(settings.actions(), 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(settings.actions(), 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(settings.actions(), 2, "/dev/null", O_WRONLY, 0);
    }

    pid_t pid = 0;
    // The error comes back as the return value, so `rc` and not errno is what gets turned into
    // text.
    const int rc = posix_spawnp(&pid, c_argv[0], settings.actions(), settings.attr(), c_argv.data(), c_env.data());
    // The parent must let go of its write end, or the read loop below would never see the end of
    // the output.
    if (options.capture_stdout) ::close(pipe_fds[1]);
    if (rc != 0) {
        if (options.capture_stdout) ::close(pipe_fds[0]);
        return Error{std::strerror(rc)};
    }

    ChildOutput out;
    // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and
    // would never exit if the parent were already waiting.
    if (options.capture_stdout) {
        char buf[65536];
        while (true) {
            const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // Checked before appending, so the kept bytes never exceed the cap and the chunk that
            // would cross it is dropped whole. With a cap of 100000 and 65536 bytes held, a chunk
            // of 40000 would make 105536 and ends the loop; output of exactly 100000 still fits.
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
    // Also reaps a child killed for too much output; its status is then normally -1, and
    // output_too_large tells why.
    out.exit_status = options.timeout ? wait_at_most(pid, *options.timeout, out.timed_out) : wait_for(pid);
    return out;
}

}  // namespace tavrine
