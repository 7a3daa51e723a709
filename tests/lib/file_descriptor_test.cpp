#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "lib/file_descriptor.h"

namespace tavrine {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, ClosesOnceWhenItGoesOrWhenAskedToClose) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        UniqueFd read_end(fds[0]);
        EXPECT_EQ(read_end.get(), fds[0]);
    }
    EXPECT_FALSE(is_open(fds[0]));
    UniqueFd write_end(fds[1]);
    EXPECT_EQ(write_end.close(), 0);
    EXPECT_EQ(write_end.get(), -1);
    EXPECT_FALSE(is_open(fds[1]));
    // Closing what is not open answers as close does.
    UniqueFd none(-1);
    EXPECT_EQ(none.close(), -1);
}

TEST(FileDescriptor, EveryByteIsWrittenAcrossPartialWrites) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    UniqueFd in(fds[0]);
    UniqueFd out(fds[1]);
    // More than a pipe holds, so the writer must go on after the pipe fills.
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>('a' + i % 26);
    std::string received;
    std::thread reader([&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(in.get(), buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
    });
    const Status written = write_all(out.get(), bytes);
    EXPECT_TRUE(written.ok()) << (written ? "" : written.error());
    out.close();
    reader.join();
    EXPECT_EQ(received, bytes);
    EXPECT_TRUE(write_all(-1, "").ok());
}

std::atomic<int> g_interruptions{0};
void count_interruption(int) { ++g_interruptions; }

// A write cut short by a signal, with part of the bytes written or none, goes on with the rest.
TEST(FileDescriptor, InterruptedWritesGoOnWithTheRest) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    UniqueFd in(fds[0]);
    UniqueFd out(fds[1]);
    const int capacity = ::fcntl(out.get(), F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    struct sigaction action {};
    struct sigaction before {};
    action.sa_handler = count_interruption;  // no SA_RESTART: a blocked write returns early
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
    std::string bytes;
    for (int i = 0; i < 4 * capacity; ++i) bytes += static_cast<char>('a' + i % 26);
    std::atomic<bool> done{false};
    Status written;
    std::thread writer([&] {
        written = write_all(out.get(), bytes);
        done = true;
        out.close();  // the reader then sees the end
    });
    // Each time the pipe is full the writer waits in write: interrupt it there, twenty times.
    for (int sent = 0; sent < 20 && !done;) {
        int queued = 0;
        ::ioctl(in.get(), FIONREAD, &queued);
        if (queued < capacity) {
            std::this_thread::yield();
            continue;
        }
        const int seen = g_interruptions;
        pthread_kill(writer.native_handle(), SIGUSR1);
        while (g_interruptions == seen && !done) std::this_thread::yield();
        ++sent;
    }
    std::string received;
    char buf[4096];
    for (ssize_t n; (n = ::read(in.get(), buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
    writer.join();
    sigaction(SIGUSR1, &before, nullptr);
    EXPECT_TRUE(written.ok()) << (written ? "" : written.error());
    EXPECT_EQ(received.size(), bytes.size());
    EXPECT_EQ(received, bytes);
}

// Past the largest file this process may write, a write is partial and the next one fails.
TEST(FileDescriptor, AWriteThatStopsPartWayAnswersWhyTheRestFailed) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status written = write_all(::fileno(file), std::string(250, 'x'));
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "File too large");
    EXPECT_EQ(::lseek(::fileno(file), 0, SEEK_END), 100);
    std::fclose(file);
}

TEST(FileDescriptor, AFailedWriteAnswersTheSystemsText) {
    const Status bad = write_all(-1, "x");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "Bad file descriptor");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    UniqueFd in(fds[0]);
    const Status read_only = write_all(in.get(), "x");
    ASSERT_FALSE(read_only.ok());
    EXPECT_EQ(read_only.error(), "Bad file descriptor");
    ::close(fds[1]);
    EXPECT_EQ(system_error_text(ENOENT), "No such file or directory");
    EXPECT_EQ(system_error_text(EACCES), "Permission denied");
}

}  // namespace
}  // namespace tavrine
