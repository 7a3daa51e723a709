// A backup and a restore of the generated book through the real commands, each beside what SQLite and the
// file system alone would do with the same durability: for the backup its own VACUUM INTO through a
// read-only connection opened for it with the command's settings (the command copies beside the command
// connection, never through it), flushed and renamed into place; for the restore a flushed safety copy, a
// copy of the backup made by SQLite and checked for integrity, written into the live book through the
// online backup API. Registered when the program starts, so the cases run with the others and are paired
// by the ratio report.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench_book.h"
#include "commands/maintenance/backup_files.h"
#include "db/connection.h"
#include "app/commands.h"

namespace tavrine::bench {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

// The application handle of a program whose data folder is a temporary one.
class BenchHandle : public AppHandle {
public:
    BenchHandle() {
        std::string pattern = (fs::temp_directory_path() / "tavrine-maint-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a temporary folder");
        root_ = pattern;
        fs::create_directories(root_ / "data");
    }
    ~BenchHandle() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    Result<fs::path> app_data_dir() const override { return root_ / "data"; }
    std::optional<fs::path> home_dir() const override { return root_; }
    std::optional<fs::path> download_dir() const override { return root_; }
    void restart() override {}
    void note_installed_update(const fs::path&) override {}
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

// The book as the program's own database in the handle's data folder, behind the real command table.
class MaintenanceBench {
public:
    MaintenanceBench() {
        BenchBook book;
        const std::string path = (handle_.root() / "data" / "tavrine.db").string();
        {
            auto db = book.state().conn();
            if (auto s = db->run("VACUUM INTO ?1", path); !s) fail(s.error());
        }
        auto db = init_database(path);
        if (!db) fail(db.error());
        state_ = std::make_unique<AppState>(std::nullopt, std::move(db).value());
        register_all_commands(table_);
        dispatcher_ = std::make_unique<Dispatcher>(table_);
        dispatcher_->set_context(CommandContext{state_.get(), &handle_});
    }
    ~MaintenanceBench() {
        dispatcher_.reset();
        state_.reset();
    }

    std::string call(const std::string& command, const Json& args) {
        auto r = dispatcher_->call(command, args);
        if (!r) fail(command + " failed: " + r.error());
        return std::move(r->text);
    }
    AppState& state() { return *state_; }
    fs::path scratch(const char* name) const { return handle_.root() / name; }
    std::string db_path() const { return (handle_.root() / "data" / "tavrine.db").string(); }

private:
    BenchHandle handle_;
    std::unique_ptr<AppState> state_;
    CommandTable table_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

void backup_command(benchmark::State& state) {
    MaintenanceBench bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.call("create_backup", {{"customDestFolder", nullptr}}));
}

// Flushes a written file or folder to the disk, as the commands do before they count a copy as made.
void sync_to_disk(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) fail("cannot flush " + path.string());
    ::close(fd);
}

// The copy under a temporary name, flushed, renamed into place and the folder flushed, then the mark.
void backup_plain(benchmark::State& state) {
    MaintenanceBench bench;
    const fs::path partial = bench.scratch("plain-backup.db.partial");
    const fs::path out = bench.scratch("plain-backup.db");
    for (auto _ : state) {
        fs::remove(partial);
        {
            sqlite3* handle = nullptr;
            if (sqlite3_open_v2(bench.db_path().c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK)
                fail("cannot open the book read-only");
            Db source(handle);
            if (auto s = source.exec(kCopySourceSettings); !s) fail(s.error());
            if (auto s = source.run("VACUUM INTO ?1", partial.string()); !s) fail(s.error());
        }
        sync_to_disk(partial);
        fs::rename(partial, out);
        sync_to_disk(out.parent_path());
        auto db = bench.state().conn();
        if (auto s = db->run("UPDATE app_settings SET last_backup_at = datetime('now') WHERE id = 1"); !s) fail(s.error());
    }
}

void restore_command(benchmark::State& state) {
    MaintenanceBench bench;
    const std::string backup = Json::parse(bench.call("create_backup", {{"customDestFolder", nullptr}})).get<std::string>();
    for (auto _ : state) benchmark::DoNotOptimize(bench.call("restore_backup", {{"backupFilePath", backup}}));
}

// All pages of `from` written into `to` by SQLite's online backup API, in one step.
void copy_all_pages(Db& from, Db& to) {
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (backup == nullptr) fail(to.last_error());
    const int stepped = sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK || stepped != SQLITE_DONE) fail("the page copy failed");
}

// What a restore must do at least: a flushed safety copy of the live data; the backup read through SQLite
// and copied by it beside the database, the copy's integrity checked; the copy written into the live book
// through the online backup API (the book stays the same file for every other connection on it); every
// account's balance set from its ledger; the applied migrations read again.
void restore_plain(benchmark::State& state) {
    MaintenanceBench bench;
    const std::string backup = Json::parse(bench.call("create_backup", {{"customDestFolder", nullptr}})).get<std::string>();
    const fs::path safety = bench.scratch("plain-safety.db");
    const fs::path staged = bench.scratch("plain-restore.db.staged");
    for (auto _ : state) {
        fs::remove(safety);
        fs::remove(staged);
        {
            auto db = bench.state().conn();
            if (auto s = db->run("VACUUM INTO ?1", safety.string()); !s) fail(s.error());
        }
        sync_to_disk(safety);
        {
            sqlite3* handle = nullptr;
            if (sqlite3_open_v2(backup.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
                fail("cannot open the backup read-only");
            Db chosen(handle);
            auto copy = Db::open(staged.string());
            if (!copy) fail(copy.error());
            copy_all_pages(chosen, **copy);
            auto stmt = (*copy)->prepare("PRAGMA integrity_check");
            if (!stmt || !stmt->step().ok() || stmt->text(0) != "ok") fail("integrity check of the plain copy failed");
        }
        {
            auto copy = Db::open(staged.string());
            if (!copy) fail(copy.error());
            auto db = bench.state().conn();
            copy_all_pages(**copy, *db);
            if (auto s = db->run("UPDATE accounts SET current_balance = (SELECT COALESCE(SUM(amount), 0) FROM"
                                 " account_ledger l WHERE l.account_id = accounts.id)");
                !s)
                fail(s.error());
            if (auto applied = db->query_int64("SELECT count(*) FROM schema_migrations"); !applied) fail(applied.error());
        }
    }
}

[[maybe_unused]] const bool kRegistered = [] {
    benchmark::RegisterBenchmark("backup/command", backup_command)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("backup/plain", backup_plain)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("restore/command", restore_command)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("restore/plain", restore_plain)->Iterations(5)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace tavrine::bench
