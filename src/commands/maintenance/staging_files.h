#pragma once
// The unfinished files of backups and restores, and the removal of those a killed run left behind.
//
// A backup is written as "." + its name + "." + six random characters + ".partial" in its folder (SQLite
// adds "-journal" while it writes) and renamed once whole. A restore stages its copy beside the database
// as the database's name + ".restore." + six random characters (SQLite adds "-wal", "-shm" or "-journal"
// while the copy is migrated and checked) and writes it into the database through SQLite.
//
// Why unique names and a lock rather than fixed names or an age limit: a second copy of the program may
// run on the same data folder and be in the middle of a backup or a restore. Unique names keep two
// writers from ever writing, or removing, each other's files. Every writer holds a shared lock (flock)
// on one lock file in the data folder for as long as its unfinished files exist; the removal takes that
// lock exclusively without waiting, and removes nothing when it cannot have it. Holding it proves that no
// live writer of any copy of the program on this data folder is mid-write, so every file of these names
// is a killed run's. An age limit would have to guess how long a slow write (a large file onto a USB
// stick) may take. The kernel drops a killed process's lock, so a crash never blocks the removal. The
// lock file itself stays: removing it would race with a writer that has just opened it.
//
// Releases before this one wrote fixed names (".<backup>.partial", "tavrine.db.restore") and took no
// lock; those names are removed too. A copy of such a release running at the same time is not provided
// for.
#include <filesystem>
#include <string>

namespace tavrine {

inline constexpr const char* kStagingLockName = ".tavrine-staging.lock";
inline constexpr const char* kUnfinishedBackupSuffix = ".partial";

// The shared lock of a writer, held from before its first unfinished file until its last is gone. It
// waits only while a removal runs. Where the lock file cannot be had (a folder that refuses it) the write
// goes on unlocked; a removal cannot take the lock there either, so it removes nothing.
class StagingLock {
public:
    explicit StagingLock(const std::filesystem::path& data_folder);
    ~StagingLock();
    StagingLock(const StagingLock&) = delete;
    StagingLock& operator=(const StagingLock&) = delete;

private:
    int fd_ = -1;
};

// The start of an unfinished backup's name for the backup file `destination`: "." + its name + ".".
std::string unfinished_backup_prefix(const std::filesystem::path& destination);

// The start of a staged restore copy's name beside the database `db_path`: its name + ".restore.".
std::string staged_restore_prefix(const std::filesystem::path& db_path);

// Removes the unfinished backups that killed runs left in `folder`, when no writer on the data folder
// is live. Never fails; only regular files of exactly those names are removed, links never followed.
void remove_backup_leftovers(const std::filesystem::path& data_folder, const std::filesystem::path& folder);

// At start: the staged restore copies beside the database and the unfinished backups in the backups
// folder (which is not created here). Two short folder listings when nothing is left over.
void remove_leftovers_at_start(const std::filesystem::path& db_path);

}  // namespace tavrine
