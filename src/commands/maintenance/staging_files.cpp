#include "commands/maintenance/staging_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <regex>
#include <system_error>
#include <vector>

#include "commands/maintenance/backup_files.h"

namespace tavrine {

namespace fs = std::filesystem;

namespace {

// The six characters that make a writer's names unique (file_ops.cpp draws them).
constexpr const char* kUniquePart = R"((\.[A-Za-z0-9]{6})?)";

std::string regex_escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') out += '\\';
        out += c;
    }
    return out;
}

// "." + a backup's name (either prefix, the local time) + the unique part (absent in older releases'
// names) + ".partial", and SQLite's journal of it.
std::regex unfinished_backup_names() {
    return std::regex("\\.(" + regex_escaped(kRegularBackupPrefix) + "|" + regex_escaped(kSafetyCopyPrefix) +
                      ")[0-9]{8}_[0-9]{6}\\.db" + kUniquePart + regex_escaped(kUnfinishedBackupSuffix) +
                      "(-journal)?");
}

// The database's name + ".restore" + the unique part (absent in older releases' name), and the files
// SQLite keeps beside it.
std::regex staged_restore_names(const fs::path& db_path) {
    return std::regex(regex_escaped(db_path.filename().string() + ".restore") + kUniquePart + "(-wal|-shm|-journal)?");
}

// The regular files of `folder` whose whole name matches; links, folders and anything else are left out.
std::vector<fs::path> matching_files(const fs::path& folder, const std::regex& names) {
    std::vector<fs::path> found;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return found;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path path = it->path();
        if (!std::regex_match(path.filename().string(), names)) continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(path);
    }
    return found;
}

int open_lock_file(const fs::path& data_folder) {
    return ::open((data_folder / kStagingLockName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Removes the matching files only while holding the exclusive lock, taken without waiting. The folder
// is listed again under the lock: what a writer made after the first listing is gone or stale by then.
void remove_matching(const fs::path& data_folder, const fs::path& folder, const std::regex& names) {
    if (matching_files(folder, names).empty()) return;  // the usual case: the lock file is not touched
    const int fd = open_lock_file(data_folder);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        for (const fs::path& path : matching_files(folder, names)) ::unlink(path.c_str());  // removes a link itself
    }
    ::close(fd);  // releases the lock
}

}  // namespace

StagingLock::StagingLock(const fs::path& data_folder) : fd_(open_lock_file(data_folder)) {
    if (fd_ < 0) return;
    int rc;
    do rc = ::flock(fd_, LOCK_SH);
    while (rc != 0 && errno == EINTR);
}

StagingLock::~StagingLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string unfinished_backup_prefix(const fs::path& destination) {
    return "." + destination.filename().string() + ".";
}

std::string staged_restore_prefix(const fs::path& db_path) { return db_path.filename().string() + ".restore."; }

void remove_backup_leftovers(const fs::path& data_folder, const fs::path& folder) {
    remove_matching(data_folder, folder, unfinished_backup_names());
}

void remove_leftovers_at_start(const fs::path& db_path) {
    const fs::path data_folder = db_path.parent_path();
    remove_matching(data_folder, data_folder, staged_restore_names(db_path));
    remove_backup_leftovers(data_folder, backups_folder_in(data_folder));
}

}  // namespace tavrine
