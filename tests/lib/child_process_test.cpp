/*
 * Starts real programs with run_child and checks what comes back: exit status, captured bytes, and
 * the flags for a passed time limit or output cap. Most tests go through run, which also records a
 * failure to start; captured adds a shell script and a cap, and seen_on shows what a child writes
 * to an inherited stream. Several tests change state of the whole process, such as its standard
 * streams, environment or signal handling, and put it back before they end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "lib/child_process.h"

namespace tavrine {
namespace {

using namespace std::chrono_literals;

// A failed start is recorded and an empty ChildOutput returned, so callers can read the fields
// without a check. It uses EXPECT because ASSERT returns without a value and cannot stand in a
// function that has one.
ChildOutput run(const std::vector<std::string>& argv, ChildOptions options = {}) {
    auto r = run_child(argv, options);
    EXPECT_TRUE(r.ok()) << (r ? "" : r.error());
    return r ? *r : ChildOutput{};
}

// The default cap is 1 MiB.
ChildOutput captured(const std::string& script, std::size_t cap = 1 << 20) {
    ChildOptions options;
    options.capture_stdout = true;
    options.output_cap = cap;
    return run({"sh", "-c", script}, options);
}

// What reaches this process's standard stream `fd` while `body` runs.
std::string seen_on(int fd, const std::function<void()>& body) {
    // Text still buffered by this process must go out before the switch, or it would land in the
    // file and be taken for output of body.
    std::fflush(nullptr);
    std::FILE* file = std::tmpfile();
    // This copy is the only way back to the real stream once dup2 has replaced it.
    const int saved = ::dup(fd);
    ::dup2(::fileno(file), fd);
    body();
    // Flushed again while fd still leads to the file, so what body printed through stdio is caught
    // too. With fd 1 that includes the message of an EXPECT that fails inside body.
    std::fflush(nullptr);
    ::dup2(saved, fd);
    ::close(saved);
    // The duplicated descriptor shares its offset with the file, so writing has left the position
    // at the end; without this nothing would be read.
    std::rewind(file);
    std::string text;
    // c is an int so that a byte of 0xFF is not mistaken for EOF.
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

TEST(ChildProcess, AProgramThatCannotStartIsAnError) {
    auto none = run_child({}, {});
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "no program to run");
    // A missing program is an error of run_child with the system's text, and not an exit status
    // such as the 127 a shell would give.
    auto missing = run_child({"tavrine-no-such-program"}, {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
    // Capturing must not change how a failed start is reported.
    ChildOptions capture;
    capture.capture_stdout = true;
    capture.output_cap = 10;
    auto missing_captured = run_child({"tavrine-no-such-program"}, capture);
    ASSERT_FALSE(missing_captured.ok());
    EXPECT_EQ(missing_captured.error(), "No such file or directory");
}

TEST(ChildProcess, TheExitCodeIsKeptAndAnEndBySignalIsMinusOne) {
    const ChildOutput zero = run({"sh", "-c", "exit 0"});
    EXPECT_EQ(zero.exit_status, 0);
    EXPECT_FALSE(zero.timed_out);
    EXPECT_FALSE(zero.output_too_large);
    EXPECT_EQ(zero.stdout_bytes, "");
    EXPECT_EQ(run({"sh", "-c", "exit 3"}).exit_status, 3);
    // $$ is the shell's own process id, so the child kills itself and leaves no exit code.
    EXPECT_EQ(run({"sh", "-c", "kill -KILL $$"}).exit_status, -1);
    // Arguments reach the program as they are, never read by a shell.
    ChildOptions options;
    // "a b" stays one argument despite its space, and $HOME; is neither expanded nor split.
    options.capture_stdout = true;
    options.output_cap = 100;
    EXPECT_EQ(run({"printf", "%s|%s", "a b", "$HOME;"}, options).stdout_bytes, "a b|$HOME;");
}

// Captured output is kept up to the cap; past it the program is ended. Standard error is discarded and
// standard input is empty.
TEST(ChildProcess, OutputIsCapturedUpToItsCap) {
    // Ten bytes against a cap of ten: reaching the cap is not passing it, so the script runs to
    // its end with status 0.
    const ChildOutput at_cap = captured("printf 0123456789; echo oops >&2", 10);
    EXPECT_EQ(at_cap.stdout_bytes, "0123456789");
    EXPECT_FALSE(at_cap.output_too_large);
    EXPECT_EQ(at_cap.exit_status, 0);

    // yes never stops by itself, so the cap has to end it, which shows as -1.
    ChildOptions endless_options;
    endless_options.capture_stdout = true;
    endless_options.output_cap = 100000;
    endless_options.timeout = std::chrono::seconds(60);  // a bound on the test, should the cap not end it
    const ChildOutput endless = run({"yes"}, endless_options);
    EXPECT_TRUE(endless.output_too_large);
    EXPECT_FALSE(endless.timed_out);
    EXPECT_LE(endless.stdout_bytes.size(), 100000u);
    EXPECT_EQ(endless.exit_status, -1);

    // Ten bytes against a cap of nine: nothing is kept, not even the first nine. With exec the
    // sleeping program is the child itself, so ending the child leaves no sleeper behind.
    const ChildOutput past = captured("printf 0123456789; exec sleep 600", 9);
    EXPECT_TRUE(past.output_too_large);
    EXPECT_EQ(past.stdout_bytes, "");
    EXPECT_EQ(past.exit_status, -1);

    // Standard input, while captured, is empty even when this process has something on its own.
    int fds[2];
    // The write end is closed after the five bytes, so a child that did inherit this input would
    // print "typedend" and finish instead of waiting.
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "typed", 5), 5);
    ::close(fds[1]);
    const int saved_in = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
    const ChildOutput input = captured("cat; echo end", 100);
    ::dup2(saved_in, 0);
    ::close(saved_in);
    EXPECT_EQ(input.stdout_bytes, "end\n");

    std::string out;
    // The outer capture proves that the child's standard error is dropped and does not reach this
    // process's own.
    const std::string err = seen_on(2, [&] { out = captured("echo out; echo err >&2").stdout_bytes; });
    EXPECT_EQ(out, "out\n");
    EXPECT_EQ(err, "");
}

TEST(ChildProcess, QuietProgramsWriteNowhereAndOthersInheritTheStreams) {
    ChildOptions quiet;
    quiet.quiet = true;
    // quiet silences both streams and leaves the exit status as it was; without it the same
    // scripts reach the parent's streams.
    EXPECT_EQ(seen_on(1, [&] { EXPECT_EQ(run({"sh", "-c", "echo said"}, quiet).exit_status, 0); }), "");
    EXPECT_EQ(seen_on(2, [&] { run({"sh", "-c", "echo said >&2"}, quiet); }), "");
    EXPECT_EQ(seen_on(1, [&] { EXPECT_EQ(run({"sh", "-c", "echo said"}).exit_status, 0); }), "said\n");
    EXPECT_EQ(seen_on(2, [&] { run({"sh", "-c", "echo said >&2"}); }), "said\n");
}

TEST(ChildProcess, AProgramPastItsTimeIsEndedAndReaped) {
    ChildOptions options;
    options.timeout = 100ms;
    const ChildOutput late = run({"sleep", "600"}, options);
    EXPECT_TRUE(late.timed_out);
    EXPECT_EQ(late.exit_status, -1);
    // One that ends in time keeps its exit code.
    options.timeout = 60s;
    const ChildOutput in_time = run({"sh", "-c", "exit 4"}, options);
    EXPECT_FALSE(in_time.timed_out);
    EXPECT_EQ(in_time.exit_status, 4);
    // A time limit and capturing together must still give the output and the exit code.
    options.capture_stdout = true;
    options.output_cap = 100;
    const ChildOutput captured_in_time = run({"sh", "-c", "echo done; exit 5"}, options);
    EXPECT_EQ(captured_in_time.stdout_bytes, "done\n");
    EXPECT_EQ(captured_in_time.exit_status, 5);
    EXPECT_FALSE(captured_in_time.timed_out);
}

// The environment entries named TAVRINE_TEST_..., as the program received them, sorted.
std::vector<std::string> test_entries(const std::string& env_output) {
    std::vector<std::string> entries;
    // Walks the output line by line; 13 is the length of the prefix. Text after the last newline
    // is ignored, which is enough as env ends each entry with one.
    std::size_t from = 0;
    for (std::size_t end; (end = env_output.find('\n', from)) != std::string::npos; from = end + 1)
        if (env_output.compare(from, 13, "TAVRINE_TEST_") == 0) entries.push_back(env_output.substr(from, end - from));
    // The order of the environment is not fixed. Sorted, A= comes before AB= because '=' is below
    // 'B'.
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(ChildProcess, OverridesReplaceInheritedEntriesOfTheSameName) {
    // One name is the start of the other, so an override matched by prefix alone would wrongly
    // replace AB as well.
    ASSERT_EQ(setenv("TAVRINE_TEST_A", "inherited", 1), 0);
    ASSERT_EQ(setenv("TAVRINE_TEST_AB", "kept", 1), 0);
    ChildOptions options;
    options.capture_stdout = true;
    options.output_cap = 1 << 20;
    options.env_overrides = {"TAVRINE_TEST_A=given", "TAVRINE_TEST_NEW=new"};
    // env itself prints what it was given, each entry named twice included.
    EXPECT_EQ(test_entries(run({"env"}, options).stdout_bytes),
              (std::vector<std::string>{"TAVRINE_TEST_A=given", "TAVRINE_TEST_AB=kept", "TAVRINE_TEST_NEW=new"}));
    // The inherited value is back, so the override reached only the child and did not change this
    // process's environment.
    options.env_overrides.clear();
    EXPECT_EQ(test_entries(run({"env"}, options).stdout_bytes),
              (std::vector<std::string>{"TAVRINE_TEST_A=inherited", "TAVRINE_TEST_AB=kept"}));
    unsetenv("TAVRINE_TEST_A");
    unsetenv("TAVRINE_TEST_AB");
}

// Whatever this process blocks or ignores, the child starts with no blocked signals and the default
// action for a broken pipe.
TEST(ChildProcess, TheChildStartsWithNoBlockedSignalsAndTheDefaultBrokenPipe) {
    sigset_t block, before;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    // A blocked signal and an ignored one both pass through fork and exec unless they are reset.
    // The child would then survive its own kill and reach exit 0, so -1 proves the reset.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &block, &before), 0);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const int term = run({"sh", "-c", "kill -TERM $$; exit 0"}).exit_status;
    const int pipe = run({"sh", "-c", "kill -PIPE $$; exit 0"}).exit_status;
    // Both settings are put back before the checks, so later tests do not run with them.
    std::signal(SIGPIPE, previous);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    EXPECT_EQ(term, -1);
    EXPECT_EQ(pipe, -1);
}

}  // namespace
}  // namespace tavrine
