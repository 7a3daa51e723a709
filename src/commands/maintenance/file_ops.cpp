/*
 * Creates, fills, flushes and removes files with POSIX calls, returning failures as the system's
 * error text. A new file's descriptor comes from one of two creators, one replacing whatever has
 * the name and one drawing unused names. It then passes to a shared fill step that writes, syncs
 * and closes it, and unlinks the file if one of these fails. The folder entry is not synced there,
 * so a caller that needs the name itself to survive a crash calls sync_folder afterwards.
 */
#include "commands/maintenance/file_ops.h"
#include "lib/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace tavrine {

namespace fs = std::filesystem;

namespace {

// Creates `to` afresh: whatever stood there (a file or a link) is removed, then O_EXCL | O_NOFOLLOW
// makes sure the new file is ours and not the target of a link planted meanwhile.
Result<int> create_fresh(const fs::path& to, unsigned mode) {
    if (::unlink(to.c_str()) != 0 && errno != ENOENT) return Error{system_error_text(errno)};
    // The umask still narrows `mode`: 0644 under umask 077 creates the file as 0600.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return Error{system_error_text(errno)};
    return fd;
}

constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// 62 characters in 6 places give 62^6, about 56.8 billion names, so a second draw is rare.
constexpr std::size_t kUniquePartLength = 6;

// Creates a new file under a name no other entry has: a taken name (EEXIST) is drawn again.
Result<int> create_unique(const fs::path& folder, const std::string& prefix, const std::string& suffix,
                          unsigned mode, fs::path& path) {
    // One generator per thread, so concurrent callers need no lock around it.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // Both bounds are inclusive, hence the -1: indexes run from 0 to 61.
    std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (std::size_t i = 0; i < kUniquePartLength; ++i) name += kNameCharacters[pick(random)];
        name += suffix;
        path = folder / name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        // Another name would not cure a missing folder or a full disk, so only EEXIST draws again.
        if (errno != EEXIST) return Error{system_error_text(errno)};
    }
    return Error{system_error_text(EEXIST)};
}

// Takes ownership of `fd`; `fill` only borrows it and must not close it.
template <class Fill>
Status fill_open_file(int fd, const fs::path& to, Fill fill) {
    UniqueFd out(fd);
    Status s = fill(out.get());
    if (s && ::fsync(out.get()) != 0) s = Error{system_error_text(errno)};
    // Closed explicitly because close can still report a write error, which must count as a failed
    // copy.
    if (s && out.close() != 0) s = Error{system_error_text(errno)};
    if (!s) ::unlink(to.c_str());
    return s;
}

template <class Fill>
Status fill_new_file(const fs::path& to, unsigned mode, Fill fill) {
    TAV_ASSIGN(const int fd, create_fresh(to, mode));
    return fill_open_file(fd, to, fill);
}

// Copies from the descriptor's current offset to its end and leaves the offset there; a caller
// that has already read from it must rewind first.
Status copy_contents(int from_fd, int out) {
    std::string buf(1 << 20, '\0');
    while (true) {
        const ssize_t n = ::read(from_fd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{system_error_text(errno)};
        }
        if (n == 0) return {};
        TAV_TRY(write_all(out, std::string_view(buf.data(), static_cast<std::size_t>(n))));
    }
}

}  // namespace

Status copy_fd_to_new_file(int from_fd, const fs::path& to, unsigned mode) {
    return fill_new_file(to, mode, [from_fd](int out) { return copy_contents(from_fd, out); });
}

Result<fs::path> copy_fd_to_unique_file(int from_fd, const fs::path& folder, const std::string& prefix,
                                        const std::string& suffix, unsigned mode) {
    fs::path path;
    TAV_ASSIGN(const int fd, create_unique(folder, prefix, suffix, mode, path));
    TAV_TRY(fill_open_file(fd, path, [from_fd](int out) { return copy_contents(from_fd, out); }));
    return path;
}

Result<fs::path> create_unique_empty_file(const fs::path& folder, const std::string& prefix, const std::string& suffix,
                                          unsigned mode) {
    fs::path path;
    TAV_ASSIGN(const int fd, create_unique(folder, prefix, suffix, mode, path));
    TAV_TRY(fill_open_file(fd, path, [](int) { return Status{}; }));
    return path;
}

Status copy_to_new_file(const fs::path& from, const fs::path& to, unsigned mode) {
    // Opened before the target is touched, so an unreadable source leaves an existing `to` in
    // place.
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return Error{system_error_text(errno)};
    return copy_fd_to_new_file(in.get(), to, mode);
}

Status write_new_file(const fs::path& to, std::string_view bytes, unsigned mode) {
    return fill_new_file(to, mode, [bytes](int out) { return write_all(out, bytes); });
}

Status sync_file(const fs::path& path) {
    // With O_NOFOLLOW a link at `path` is an error; its target is not flushed instead.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return Error{system_error_text(errno)};
    if (::fsync(fd.get()) != 0) return Error{system_error_text(errno)};
    return {};
}

void sync_folder(const fs::path& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Best effort: a folder that cannot be opened or synced is not reported.
    if (fd.get() >= 0) ::fsync(fd.get());
}

Status remove_file(const fs::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Error{system_error_text(errno)};
    return {};
}

}  // namespace tavrine
