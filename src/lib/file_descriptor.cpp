/*
 * Closes descriptors once and writes whole buffers through short writes.
 */
#include "lib/file_descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrine {

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::close() {
    const int rc = ::close(fd_);
    // Cleared even when close fails, so the destructor cannot close a number that may by then
    // belong to another file.
    fd_ = -1;
    return rc;
}

std::string system_error_text(int err) { return std::strerror(err); }

Status write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{system_error_text(errno)};
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace tavrine
