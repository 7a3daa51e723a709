// restore_backup: the chosen file is copied beside the database first and every check runs on that
// copy, so exactly the file that was checked is put in place. From the safety copy on, the connection
// lock is held; the live connection is swapped for an empty in-memory one while the file is replaced,
// and the database is then opened afresh, so no per-connection state of the old file survives.
#include "commands/maintenance/restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "lib/text_case.h"
#include "commands/maintenance/backup_files.h"
#include "commands/maintenance/file_ops.h"
#include "commands/maintenance/register.h"
#include "db/connection.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

fs::path with_suffix(const std::string& db_path, const char* suffix) { return fs::path(db_path + suffix); }

// The database path's companions: the staged copy and the write-ahead log files.
struct RestorePaths {
    std::string db;
    fs::path staged;
    fs::path safety;
};

// Copies the chosen file to the staged name. The file is opened once and checked on that handle, so a
// link or a file swapped after the check cannot change what is copied.
Status stage_chosen_file(const std::string& chosen, const fs::path& staged) {
    const std::string not_found = "Backup file not found at " + quoted_path(chosen);
    struct stat st {};
    if (::stat(chosen.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Error{not_found};
    const int fd = ::open(chosen.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error{"Selected file is not a valid SQLite database: " + system_error_text(errno)};
    Status copied;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) copied = Error{not_found};
    else if (auto s = copy_fd_to_new_file(fd, staged, 0644); !s) copied = Error{"Failed to stage backup file: " + s.error()};
    ::close(fd);
    return copied;
}

class ReadOnlyDb {
public:
    explicit ReadOnlyDb(const fs::path& path) {
        rc_ = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    }
    ~ReadOnlyDb() { sqlite3_close_v2(db_); }
    bool opened() const { return rc_ == SQLITE_OK; }
    std::string error() const { return db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc_); }
    // The first column of the first row as text, or nothing when the query fails or yields no row.
    std::optional<std::string> first_text(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::optional<std::string> out;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out = text ? std::string(text) : std::string();
        }
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_OK;
};

// A sound database of this program: it opens read-only, passes the integrity check and has the three
// tables that mark it.
Status check_backup_file(const fs::path& staged) {
    ReadOnlyDb check(staged);
    if (!check.opened()) return Error{"Selected file is not a valid SQLite database: " + check.error()};
    const auto integrity = check.first_text("PRAGMA integrity_check");
    if (!integrity) return Error{"Selected file is not a valid SQLite database"};
    if (*integrity != "ok") return Error{"Backup file is corrupted (" + *integrity + "). Restore aborted."};
    const auto tables = check.first_text(
        "SELECT COUNT(*) = 3 FROM sqlite_master WHERE type = 'table' AND name IN ('app_settings', 'accounts', "
        "'transactions')");
    if (!tables || *tables != "1") return Error{"Selected file is not a valid Tavrine database backup"};
    return {};
}

// A read-only open of a file in WAL mode leaves empty log files beside it.
void remove_companions(const fs::path& file) {
    (void)remove_file(file.string() + "-wal");
    (void)remove_file(file.string() + "-shm");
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

// Puts the safety copy back and reopens it. Every step is checked: only a database that was really
// reopened from the safety copy lets the answer say the previous data was kept.
Status recover(AppState::Guard& guard, const RestorePaths& paths, const RestoreSteps& steps, const std::string& first) {
    discard_staged(paths.staged);
    Result<std::unique_ptr<Db>> reopened = Error{""};
    Status back = remove_log_files(paths.db);  // a log of the failed file must not be replayed onto the copy
    const fs::path returning = with_suffix(paths.db, ".restore");
    if (back) back = copy_to_new_file(paths.safety, returning, 0644);
    if (back) back = steps.move_into_place(returning.string(), paths.db);
    if (!back) {
        (void)remove_file(returning);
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

RestoreSteps RestoreSteps::real() { return RestoreSteps{rename_over, init_database}; }

Status restore_backup(AppState& state, const AppHandle& app, const std::string& backup_file_path,
                      const RestoreSteps& steps) {
    const std::string chosen(trim_white_space(backup_file_path));
    RestorePaths paths;
    TAV_ASSIGN(paths.db, get_db_path(app));
    paths.staged = with_suffix(paths.db, ".restore");

    TAV_TRY(stage_chosen_file(chosen, paths.staged));
    if (auto s = check_backup_file(paths.staged); !s) {
        discard_staged(paths.staged);
        return s;
    }
    remove_companions(paths.staged);
    auto backups = get_backups_dir(app);
    if (!backups) {
        discard_staged(paths.staged);
        return backups.take_error();
    }

    auto guard = state.conn();
    paths.safety = *backups / backup_file_name(kSafetyCopyPrefix, clock::now());
    if (auto s = snapshot_database(*guard, paths.safety); !s) {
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
