#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
