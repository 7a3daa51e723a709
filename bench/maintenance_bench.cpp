// A backup and a restore of the generated book through the real commands, each beside what SQLite alone
// would do: for the backup its own VACUUM INTO of the same connection, for the restore a plain copy of
// the file followed by an integrity check of the copy. Registered when the program starts, so the cases
// run with the others and are paired by the ratio report.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench_book.h"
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
        return std::move(r).value();
    }
    AppState& state() { return *state_; }
    fs::path scratch(const char* name) const { return handle_.root() / name; }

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

void backup_plain(benchmark::State& state) {
    MaintenanceBench bench;
    const fs::path out = bench.scratch("plain-backup.db");
    for (auto _ : state) {
        fs::remove(out);
        auto db = bench.state().conn();
        if (auto s = db->run("VACUUM INTO ?1", out.string()); !s) fail(s.error());
    }
}

void restore_command(benchmark::State& state) {
    MaintenanceBench bench;
    const std::string backup = Json::parse(bench.call("create_backup", {{"customDestFolder", nullptr}})).get<std::string>();
    for (auto _ : state) benchmark::DoNotOptimize(bench.call("restore_backup", {{"backupFilePath", backup}}));
}

void restore_plain(benchmark::State& state) {
    MaintenanceBench bench;
    const std::string backup = Json::parse(bench.call("create_backup", {{"customDestFolder", nullptr}})).get<std::string>();
    const fs::path copy = bench.scratch("plain-restore.db");
    for (auto _ : state) {
        fs::copy_file(backup, copy, fs::copy_options::overwrite_existing);
        auto db = Db::open(copy.string());
        if (!db) fail(db.error());
        auto stmt = (*db)->prepare("PRAGMA integrity_check");
        if (!stmt || !stmt->step().ok() || stmt->text(0) != "ok") fail("integrity check of the plain copy failed");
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
