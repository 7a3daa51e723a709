// restore_backup: the chosen file is read through SQLite where it lies, its write-ahead log included
// (chosen_book.h), and judged there (its header, SQLite's check, its version, its text encoding); SQLite
// then copies exactly what it read into a staged file beside the database, which is migrated the way the
// program opens its own file (restore_checks.h). Its rows are then copied into a new book made by this
// program's migrations and checked there (restore_book.h); the staged copy's own schema goes no further.
//
// Only then, under the connection lock and after the safety copy, is the new book written into the
// live book through SQLite's online backup API on the command connection, its id counters first raised
// to the live book's. The book stays the same file: every other connection on it (a second copy of the
// program, this program's own backup readers) sees the restored data at its next read, and what it
// writes after that is kept. Renaming a file over the book instead would leave those connections
// writing into the old, deleted file. The command connection is then opened afresh, so no
// per-connection state of the old data (TEMP tables, the transaction journal, ledger checkpoints)
// survives in this program either; other programs notice through PRAGMA data_version.
// Only one restore runs at a time.
#include "commands/maintenance/restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "commands/maintenance/backup_files.h"
#include "commands/maintenance/book_copy.h"
#include "commands/maintenance/chosen_book.h"
#include "db/book_mark.h"
#include "commands/maintenance/file_ops.h"
#include "commands/maintenance/register.h"
#include "commands/maintenance/restore_book.h"
#include "commands/maintenance/restore_checks.h"
#include "commands/maintenance/staging_files.h"
#include "db/connection.h"
#include "lib/text_case.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

// The database path, its folder and the restore's own files beside it and in the backups folder.
struct RestorePaths {
    std::string db;
    fs::path data_folder;
    fs::path staged;  // the book built from the chosen file, to go live
    fs::path safety;
};

// Held for a whole restore: a second one would stage, check and write while the first is between its
// steps.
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

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool unchanged(const struct stat& before, const struct stat& after) {
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

// The chosen file and the log beside it, opened once: everything SQLite reads of them comes through
// these descriptors.
class ChosenFile {
public:
    // Errors as the restore reports them: not found, not readable, or the book in use itself.
    Status open(const std::string& path, const std::string& db_path) {
        const std::string not_found = "Backup file not found at " + quoted_path(path);
        if (::stat(path.c_str(), &book_stat_) != 0 || !S_ISREG(book_stat_.st_mode)) return Error{not_found};
        // Closing a descriptor of the book drops every lock this process holds on it, the live
        // connection's included; so the book in use is never opened here.
        struct stat live {};
        if (::stat(db_path.c_str(), &live) == 0 && same_file(live, book_stat_))
            return Error{std::string(kNotTavrineBackup) + ": it is the database in use"};
        // Without O_NONBLOCK a pipe put in a file's place would hold the open until something writes to it;
        // what is opened is checked to be a file before anything is read.
        book_.emplace(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (book_->get() < 0) return Error{std::string(kNotSqliteDatabase) + ": " + system_error_text(errno)};
        if (::fstat(book_->get(), &book_stat_) != 0 || !S_ISREG(book_stat_.st_mode)) return Error{not_found};
        log_.emplace(::open((path + "-wal").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (log_->get() < 0) {
            if (errno == ENOENT) return {};
            return Error{std::string(kNotSqliteDatabase) + ": its write-ahead log cannot be read: " +
                         system_error_text(errno)};
        }
        if (::fstat(log_->get(), &log_stat_) != 0 || !S_ISREG(log_stat_.st_mode))
            return Error{std::string(kNotSqliteDatabase) + ": its write-ahead log is not a file"};
        return {};
    }

    ChosenBookFiles files() const { return {book_->get(), has_log() ? log_->get() : -1}; }
    std::uint64_t book_size() const { return static_cast<std::uint64_t>(book_stat_.st_size); }
    std::uint64_t size_with_log() const {
        return book_size() + (has_log() ? static_cast<std::uint64_t>(log_stat_.st_size) : 0);
    }

    // Neither file was written to since it was opened.
    bool unchanged_since_opened() const {
        struct stat now {};
        if (::fstat(book_->get(), &now) != 0 || !unchanged(book_stat_, now)) return false;
        return !has_log() || (::fstat(log_->get(), &now) == 0 && unchanged(log_stat_, now));
    }

private:
    bool has_log() const { return log_ && log_->get() >= 0; }

    std::optional<UniqueFd> book_;
    std::optional<UniqueFd> log_;
    struct stat book_stat_ {};
    struct stat log_stat_ {};
};

// SQLite's files beside a copy it has opened (closing normally removes them).
void remove_companions(const fs::path& file) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) (void)remove_file(file.string() + suffix);
}

void discard_staged(const fs::path& staged) {
    (void)remove_file(staged);
    remove_companions(staged);
}

// The page size of the book: the staged copy must have it to be written into a WAL book.
Result<std::int64_t> book_page_size(const std::string& db_path) {
    TAV_ASSIGN(auto book, open_copy_source(db_path));
    return book->query_int64("PRAGMA page_size");
}

// SQLite copies what it read of the chosen file into the staged file.
Status copy_into_staged(Db& source, const fs::path& staged) {
    TAV_ASSIGN(auto copy, Db::open(staged.string()));
    return copy_pages(source, *copy);
}

// Stages a copy of the chosen file beside the database under a name of its own, once the file, read
// where it lies, proves to be a sound file of this program and the disk has room for it. A file written
// to meanwhile is refused.
Result<fs::path> stage_chosen_file(const std::string& chosen_path, const RestorePaths& paths,
                                   const RestoreSteps& steps) {
    ChosenFile chosen;
    TAV_TRY(chosen.open(chosen_path, paths.db));
    TAV_TRY(check_sqlite_header(chosen.files().book, chosen.book_size()));
    TAV_ASSIGN(auto source, open_chosen_book(chosen.files()));
    TAV_TRY(check_chosen_file(*source));
    // Room for the staged copy and for the book built from its rows.
    if (const auto room = steps.free_space(paths.data_folder); room && *room / 2 < chosen.size_with_log())
        return Error{"Not enough free space to restore this backup"};

    auto staged = create_unique_empty_file(paths.data_folder, staged_restore_prefix(paths.db), "", 0644);
    if (!staged) return Error{"Failed to stage backup file: " + staged.error()};
    Status copied = copy_into_staged(*source, *staged);
    if (copied && !chosen.unchanged_since_opened())
        copied = Error{"Selected file changed while it was being restored. Restore aborted."};
    else if (!copied)
        copied = Error{"Failed to stage backup file: " + copied.error()};
    if (!copied) {
        discard_staged(*staged);
        return copied.take_error();
    }
    return staged;
}

// The book that goes live, built beside the database from the rows of the staged copy; the staged copy
// itself is discarded either way.
Result<fs::path> build_book_from_chosen_file(const std::string& chosen_path, const RestorePaths& paths,
                                             const RestoreSteps& steps) {
    TAV_ASSIGN(const fs::path staged, stage_chosen_file(chosen_path, paths, steps));
    Status built = migrate_staged_copy(staged);
    remove_companions(staged);
    auto page_size = book_page_size(paths.db);
    auto book = create_unique_empty_file(paths.data_folder, staged_restore_prefix(paths.db), "", 0644);
    if (built && !page_size) built = Error{"Failed to stage backup file: " + page_size.error()};
    if (built && !book) built = Error{"Failed to stage backup file: " + book.error()};
    if (built) built = build_restored_book(staged, *book, *page_size);
    discard_staged(staged);
    if (!built) {
        if (book) discard_staged(*book);
        return built.take_error();
    }
    remove_companions(*book);
    return *book;
}

bool is_book(Db& db) {
    const char* file = sqlite3_db_filename(db.handle(), "main");
    return file != nullptr && *file != '\0';
}

// Puts the safety copy back into the book through the connection that wrote the restored data. Only a
// book that really holds the safety copy again lets the answer say the previous data was kept; the
// connection's own state then describes the data it holds once more.
Status recover(AppState::Guard& guard, const RestorePaths& paths, const RestoreSteps& steps, const std::string& first) {
    auto back = steps.write_into_book(*guard, paths.safety.string());
    if (back) return Error{"Restore failed, your previous data was kept: " + first};
    // What the book holds is uncertain: no command may run on it until the program starts again.
    if (auto placeholder = Db::open(":memory:")) guard.replace(std::move(placeholder).value());
    return Error{"Restore failed (" + first + ") and the previous database could not be reopened (the safety copy "
                 "could not be put back: " + back.error() + "). Your pre-restore data is saved at " +
                 quoted_path(paths.safety.string()) + "."};
}

}  // namespace

RestoreSteps RestoreSteps::real() { return RestoreSteps{real_write_into_book, init_database, real_free_space}; }

Status RestoreSteps::real_write_into_book(Db& book, const std::string& from) {
    TAV_ASSIGN(auto source, open_copy_source(from));
    return copy_pages(*source, book);
}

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
    TAV_ASSIGN(paths.staged, build_book_from_chosen_file(chosen, paths, steps));
    auto backups = get_backups_dir(app);
    if (!backups) {
        discard_staged(paths.staged);
        return backups.take_error();
    }

    auto guard = state.conn();
    // After a restore that could not be undone the connection is an empty placeholder: the book is
    // opened again first, so that the restore writes into it and not into memory.
    if (!is_book(*guard)) {
        auto reopened = steps.open_database(paths.db);
        if (!reopened) {
            discard_staged(paths.staged);
            return reopened.take_error();
        }
        guard.replace(std::move(reopened).value());
    }
    paths.safety = *backups / backup_file_name(kSafetyCopyPrefix, clock::now());
    if (auto s = snapshot_database(*guard, paths.safety, paths.data_folder); !s) {
        discard_staged(paths.staged);
        return Error{"Could not create safety backup, restore aborted: " + s.error()};
    }
    Status written = keep_live_counters(*guard, paths.staged);
    if (written) written = steps.write_into_book(*guard, paths.staged.string());
    discard_staged(paths.staged);
    if (!written)
        return Error{"Restore failed, your previous data was kept: Failed to replace database file: " + written.error()};

    auto reopened = steps.open_database(paths.db);
    if (!reopened) return recover(guard, paths, steps, reopened.error());
    guard.replace(std::move(reopened).value());
    // Other windows reload as after a restore of their own (and lock for a restored PIN). Without the mark
    // they still see that the book changed, so a failure here does not undo a restore that is in place.
    (void)mark_book_replaced(*guard);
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
