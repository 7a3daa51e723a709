/*
 * Makes, names, lists and prunes copies of the database in a folder. A copy is read through a
 * given connection into a staged file, synced, and renamed to its final name. The names carry the
 * local time, largest unit first, and the rest leans on that: the list is sorted by name, and
 * pruning counts down that list to decide which copies are old.
 */
#include "commands/maintenance/backup_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <system_error>

#include "commands/maintenance/file_ops.h"
#include "commands/maintenance/staging_files.h"
#include "db/connection.h"

namespace tavrine {

namespace fs = std::filesystem;

namespace {

// strftime returns 0 when the text does not fit, so a pattern giving more than 31 characters would
// yield an empty string. The longer of the two used here gives 19 for a four-digit year.
std::string format_local(std::time_t t, const char* pattern) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// If lstat fails, for example because the file has just been deleted, the entry stays with size 0
// and "Unknown". The time shown is the last modification.
BackupFileInfo describe(const fs::path& path) {
    BackupFileInfo info;
    info.filename = path.filename().string();
    info.file_path = path.string();
    info.created_at = "Unknown";
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {  // the entry itself: a link is not followed here
        info.size_bytes = static_cast<std::uint64_t>(st.st_size);
        info.created_at = format_local(st.st_mtim.tv_sec, "%Y-%m-%d %H:%M:%S");
    }
    return info;
}

}  // namespace

// Zero-padded fields of fixed width make text order equal time order under one prefix: 9 March,
// 14:05:07 ends in 0309_140507.db, which sorts before 0310_080000.db.
std::string backup_file_name(const char* prefix, clock::TimePoint at) {
    return std::string(prefix) + format_local(std::chrono::system_clock::to_time_t(at), "%Y%m%d_%H%M%S") + ".db";
}

Result<fs::path> get_data_folder(const AppHandle& app) {
    auto data = app.app_data_dir();
    if (!data) return Error{"Failed to get app data dir: " + data.error()};
    return *data;
}

fs::path backups_folder_in(const fs::path& data_folder) { return data_folder / "backups"; }

Result<fs::path> get_backups_dir(const AppHandle& app) {
    TAV_ASSIGN(const fs::path data, get_data_folder(app));
    const fs::path dir = backups_folder_in(data);
    struct stat st {};
    // lstat also succeeds on a link whose target is gone, so nothing is created in the place of
    // such a link.
    if (::lstat(dir.c_str(), &st) != 0) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) return Error{"Failed to create backups directory: " + ec.message()};
    }
    return dir;
}

Result<std::unique_ptr<Db>> open_copy_source(const std::string& db_path) {
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(db_path.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    auto db = std::make_unique<Db>(handle);  // closes the handle on every path, a failed open included
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle holding the detailed message; SQLite leaves
        // it null when it cannot allocate one, and then only the code's general text is available.
        return Error{"Failed to open " + quoted_path(db_path) + ": " +
                     (handle != nullptr ? db->last_error() : std::string(sqlite3_errstr(rc)))};
    }
    sqlite3_busy_timeout(handle, 5000);  // a writer's checkpoint can hold the WAL index for a moment
    TAV_TRY(db->exec(kCopySourceSettings));
    return db;
}

Status snapshot_database(Db& db, const fs::path& destination, const fs::path& data_folder) {
    const std::string quoted = quoted_path(destination.string());
    const fs::path folder = destination.parent_path();
    remove_backup_leftovers(data_folder, folder);
    // Lives to the end of the function, so it spans creating, filling and renaming the partial
    // file. Leftovers are cleared before this call has a partial file of its own.
    const StagingLock writing(data_folder);
    // VACUUM INTO writes into an empty file, so the unique name is reserved before it starts.
    auto partial =
        create_unique_empty_file(folder, unfinished_backup_prefix(destination), kUnfinishedBackupSuffix, 0644);
    if (!partial) return Error{"Failed to write backup to " + quoted + ": " + partial.error()};

    Status written = db.run("VACUUM INTO ?1", partial->string());
    // Must come before the rename; otherwise a power cut could leave the final name on data that
    // never reached the disk.
    if (written) written = sync_file(*partial);
    if (!written) {
        (void)remove_file(*partial);
        return Error{"Failed to write backup to " + quoted + ": " + written.error()};
    }
    std::error_code ec;
    // The partial file lies in the destination's own folder, so the rename stays within one
    // directory and needs no copying.
    fs::rename(*partial, destination, ec);  // replaces an older copy of the same name in one step
    if (ec) {
        (void)remove_file(*partial);
        return Error{"Failed to replace existing file " + quoted + ": " + ec.message()};
    }
    // The new name is an entry in the folder, so the folder needs its own sync after the file's.
    sync_folder(folder);
    return {};
}

Result<std::vector<BackupFileInfo>> list_backups(const AppHandle& app) {
    TAV_ASSIGN(const fs::path dir, get_backups_dir(app));
    std::vector<BackupFileInfo> list;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    // A folder that cannot be read gives an empty list, not an error; a failure midway keeps what
    // was found so far.
    if (ec) return list;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path path = it->path();
        std::error_code type_ec;
        // is_regular_file follows links, so a link to a regular file is listed, while describe
        // reports the size and time of the link itself.
        if (!fs::is_regular_file(path, type_ec) || path.extension() != ".db") continue;
        list.push_back(describe(path));
    }
    // Descending order puts "tavrine_pre_restore_" ahead of the dated names because 'p' sorts
    // above the digits.
    std::stable_sort(list.begin(), list.end(),
                     [](const BackupFileInfo& a, const BackupFileInfo& b) { return a.filename > b.filename; });
    return list;
}

void prune_internal_backups(const AppHandle& app) {
    auto list = list_backups(app);
    if (!list) return;
    std::size_t kept = 0;
    for (const auto& entry : *list) {
        // Skipped before counting, so safety copies are neither deleted here nor take up one of
        // the kept places.
        if (starts_with(entry.filename, kSafetyCopyPrefix)) continue;
        // Relies on the descending order: with 12 counted entries, the first 10 stay and the 11th
        // and 12th are removed. Every other listed name counts, whatever its prefix.
        if (++kept <= INTERNAL_BACKUPS_KEPT) continue;
        std::error_code ec;
        fs::remove(entry.file_path, ec);  // a failed removal is skipped; the next one is still tried
    }
}

}  // namespace tavrine
