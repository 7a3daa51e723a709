// restore_backup: the chosen file is judged where it lies first (its header, SQLite's check, its schema
// against what the migrations make), then copied beside the database under a name of its own; the copy
// is migrated the way the program opens its own file and checked again, so exactly the file that was
// checked, already up to date, is put in place.
// Only one restore runs at a time. From the safety copy on, the connection lock is held; the live
// connection is swapped for an empty in-memory one while the file is replaced, and the database is then
// opened afresh, so no per-connection state of the old file survives.
#include "commands/maintenance/restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "lib/text_case.h"
#include "commands/maintenance/backup_files.h"
#include "commands/maintenance/file_ops.h"
#include "commands/maintenance/register.h"
#include "commands/maintenance/restore_checks.h"
#include "commands/maintenance/staging_files.h"
#include "db/connection.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

fs::path with_suffix(const std::string& db_path, const char* suffix) { return fs::path(db_path + suffix); }

// The database path, its folder and the restore's own files beside it and in the backups folder.
struct RestorePaths {
    std::string db;
    fs::path data_folder;
    fs::path staged;
    fs::path safety;
};

// Held for a whole restore: a second one would stage, check and swap files while the first is between
// its steps.
class OneRestoreAtATime {
public:
    OneRestoreAtATime() : held_(!running_.exchange(true)) {}
    ~OneRestoreAtATime() {
        if (held_) running_.store(false);
    }
    OneRestoreAtATime(const OneRestoreAtATime&) = delete;
    OneRestoreAtATime& operator=(const OneRestoreAtATime&) = delete;
    bool held() const { return held_; }

private:
    static inline std::atomic<bool> running_{false};
    bool held_;
};

// Copies the chosen file beside the database under a staged name of its own, once the file, read where
// it lies, proves to be a sound book of this program and the disk has room for it. The file is opened
// once and checked and copied on that handle, so a link or a file swapped after the check cannot change
// what is copied; a file written to meanwhile is refused.
Result<fs::path> stage_chosen_file(const std::string& chosen, const RestorePaths& paths, const RestoreSteps& steps) {
    const std::string not_found = "Backup file not found at " + quoted_path(chosen);
    struct stat st {};
    if (::stat(chosen.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Error{not_found};
    UniqueFd fd(::open(chosen.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return Error{std::string(kNotSqliteDatabase) + ": " + system_error_text(errno)};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Error{not_found};
    const auto size = static_cast<std::uint64_t>(st.st_size);
    TAV_TRY(check_sqlite_header(fd.get(), size));
    TAV_TRY(check_chosen_file(fd.get()));
    if (const auto room = steps.free_space(paths.data_folder); room && *room < size)
        return Error{"Not enough free space to restore this backup"};
    auto staged = copy_fd_to_unique_file(fd.get(), paths.data_folder, staged_restore_prefix(paths.db), "", 0644);
    if (!staged) return Error{"Failed to stage backup file: " + staged.error()};
    struct stat after {};
    if (::fstat(fd.get(), &after) != 0 || after.st_size != st.st_size || after.st_mtim.tv_sec != st.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != st.st_mtim.tv_nsec) {
        (void)remove_file(*staged);
        return Error{"Selected file changed while it was being restored. Restore aborted."};
    }
    return staged;
}

// SQLite's files beside a copy it has opened (closing normally removes them).
void remove_companions(const fs::path& file) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) (void)remove_file(file.string() + suffix);
}

void discard_staged(const fs::path& staged) {
    (void)remove_file(staged);
    remove_companions(staged);
}

Status remove_log_files(const std::string& db_path) {
    for (const char* suffix : {"-wal", "-shm"})
        if (auto s = remove_file(with_suffix(db_path, suffix)); !s) return s;
    return {};
}

Status rename_over(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) return Error{ec.message()};
    sync_folder(fs::path(to).parent_path());
    return {};
}

Result<fs::path> copy_safety_copy_to_staging(const RestorePaths& paths) {
    UniqueFd in(::open(paths.safety.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return Error{system_error_text(errno)};
    return copy_fd_to_unique_file(in.get(), paths.data_folder, staged_restore_prefix(paths.db), "", 0644);
}

// Puts the safety copy back and reopens it. Every step is checked: only a database that was really
// reopened from the safety copy lets the answer say the previous data was kept.
Status recover(AppState::Guard& guard, const RestorePaths& paths, const RestoreSteps& steps, const std::string& first) {
    discard_staged(paths.staged);
    Result<std::unique_ptr<Db>> reopened = Error{""};
    Status back = remove_log_files(paths.db);  // a log of the failed file must not be replayed onto the copy
    fs::path returning;
    if (back) {
        auto copied = copy_safety_copy_to_staging(paths);
        if (copied) returning = *copied;
        else back = copied.take_error();
    }
    if (back) back = steps.move_into_place(returning.string(), paths.db);
    if (!back) {
        if (!returning.empty()) (void)remove_file(returning);
        reopened = Error{"the safety copy could not be put back: " + back.error()};
    } else {
        reopened = steps.open_database(paths.db);
    }
    if (reopened) {
        guard.replace(std::move(reopened).value());
        return Error{"Restore failed, your previous data was kept: " + first};
    }
    return Error{"Restore failed (" + first + ") and the previous database could not be reopened (" +
                 reopened.error() + "). Your pre-restore data is saved at " + quoted_path(paths.safety.string()) + "."};
}

}  // namespace

RestoreSteps RestoreSteps::real() { return RestoreSteps{rename_over, init_database, real_free_space}; }

std::optional<std::uint64_t> RestoreSteps::real_free_space(const fs::path& folder) { return available_space(folder); }

Status restore_backup(AppState& state, const AppHandle& app, const std::string& backup_file_path,
                      const RestoreSteps& steps) {
    const OneRestoreAtATime only_one;
    if (!only_one.held()) return Error{"A restore is already running"};
    const std::string chosen(trim_white_space(backup_file_path));
    // The text reaches here whole, "\u0000" included; the file system would read only the part before it.
    if (chosen.find('\0') != std::string::npos)
        return Error{std::string(kNotSqliteDatabase) + ": the path contains a NUL character"};
    RestorePaths paths;
    TAV_ASSIGN(paths.db, get_db_path(app));
    paths.data_folder = fs::path(paths.db).parent_path();

    const StagingLock staging(paths.data_folder);
    TAV_ASSIGN(paths.staged, stage_chosen_file(chosen, paths, steps));
    if (Status checked = bring_staged_copy_up_to_date(paths.staged); !checked) {
        discard_staged(paths.staged);
        return checked;
    }
    remove_companions(paths.staged);
    auto backups = get_backups_dir(app);
    if (!backups) {
        discard_staged(paths.staged);
        return backups.take_error();
    }

    auto guard = state.conn();
    paths.safety = *backups / backup_file_name(kSafetyCopyPrefix, clock::now());
    if (auto s = snapshot_database(*guard, paths.safety, paths.data_folder); !s) {
        discard_staged(paths.staged);
        return Error{"Could not create safety backup, restore aborted: " + s.error()};
    }
    auto placeholder = Db::open(":memory:");
    if (!placeholder) {
        discard_staged(paths.staged);
        return placeholder.take_error();
    }

    std::unique_ptr<Db> live = guard.replace(std::move(placeholder).value());
    (void)live->exec("PRAGMA wal_checkpoint(TRUNCATE);");
    live.reset();

    (void)remove_log_files(paths.db);
    if (auto moved = steps.move_into_place(paths.staged.string(), paths.db); !moved)
        return recover(guard, paths, steps, "Failed to replace database file: " + moved.error());
    auto reopened = steps.open_database(paths.db);
    if (!reopened) return recover(guard, paths, steps, reopened.error());
    guard.replace(std::move(reopened).value());
    return {};
}

namespace {

Status restore_backup_command(AppState& state, AppHandle& app, const std::string& path) {
    return restore_backup(state, app, path, RestoreSteps::real());
}

}  // namespace

void register_restore(CommandTable& table) {
    table.async("restore_backup", needs_state_and_app, Arg<std::string>{"backupFilePath"}, restore_backup_command);
}

}  // namespace tavrine
