#pragma once
// The backups folder and what lies in it: names, the copy itself, the list and the pruning.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/database.h"
#include "lib/app_handle.h"
#include "lib/clock.h"
#include "models/record.h"

namespace tavrine {

inline constexpr std::size_t INTERNAL_BACKUPS_KEPT = 10;
inline constexpr const char* kRegularBackupPrefix = "tavrine_";
inline constexpr const char* kSafetyCopyPrefix = "tavrine_pre_restore_";

struct BackupFileInfo {
    std::string filename;
    std::string file_path;
    std::uint64_t size_bytes = 0;
    std::string created_at;
};

template <>
struct RecordFields<BackupFileInfo> {
    static constexpr auto fields = std::make_tuple(
        field("filename", &BackupFileInfo::filename), field("file_path", &BackupFileInfo::file_path),
        field("size_bytes", &BackupFileInfo::size_bytes), field("created_at", &BackupFileInfo::created_at));
};

// `prefix` + the local time as "%Y%m%d_%H%M%S" + ".db".
std::string backup_file_name(const char* prefix, clock::TimePoint at);

// The application data directory: the folder of the database, and of the lock its writers share.
Result<std::filesystem::path> get_data_folder(const AppHandle& app);

// "backups" in the application data directory, as a path only.
std::filesystem::path backups_folder_in(const std::filesystem::path& data_folder);

// "backups" in the application data directory, created when nothing stands there.
Result<std::filesystem::path> get_backups_dir(const AppHandle& app);

// The copy source's settings. VACUUM INTO copies every table and index in the order it is stored, so it
// sorts nothing: it reads each page of the book once and writes each page of the copy once, and the copy's
// page cache takes the source's size. SQLite's own 2 MB are all that needs; the command connection's 20 MB
// held some 35 MiB more at the program's peak on 100,000 transactions (both caches filled with pages never
// read again) and copied more slowly.
inline constexpr const char* kCopySourceSettings = "PRAGMA cache_size = -2000; PRAGMA temp_store = MEMORY;";

// A read-only connection of its own on the book at `db_path`: a copy read through it never holds the
// command connection, however long it takes.
Result<std::unique_ptr<Db>> open_copy_source(const std::string& db_path);

// A complete copy of the database at `destination`. It is written under a hidden name of its own beside
// it (staging_files.h) and renamed only once whole and on the disk, so no half-written file ever carries a
// backup name; what killed backups left in that folder is removed first.
Status snapshot_database(Db& db, const std::filesystem::path& destination, const std::filesystem::path& data_folder);

// The ".db" regular files of the backups folder, names descending (safety copies first, then the
// regular backups, newest first).
Result<std::vector<BackupFileInfo>> list_backups(const AppHandle& app);

// Deletes the regular backups beyond the newest INTERNAL_BACKUPS_KEPT; never fails.
void prune_internal_backups(const AppHandle& app);

}  // namespace tavrine
