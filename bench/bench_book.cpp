/*
 * Generates one master database per process in a temporary folder and gives each BenchBook a copy
 * of it, opened through init_database and served by a dispatcher. The first BenchBook starts the
 * generation through a function-local static; later ones just copy the file. A failed step ends
 * the process through die.
 */
#include "bench_book.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "commands/accounts/ledger.h"
#include "db/connection.h"
#include "app/commands.h"

namespace tavrine::bench {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

struct RunFolder {
    fs::path dir;
    fs::path master;
    int copies = 0;
    RunFolder() {
        std::string pattern = (fs::temp_directory_path() / "tavrine-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, so pattern then holds the
        // real path.
        if (mkdtemp(pattern.data()) == nullptr) die("cannot make a temporary folder");
        dir = pattern;
        master = dir / "book.db";
        auto db = init_database(master.string());
        if (!db) die(db.error());
        if (auto s = generate_book(**db, BenchBook::size()); !s) die("generation failed: " + s.error());
        // Everything into the main file, so a plain copy of it is the whole book.
        if (auto s = (*db)->exec("PRAGMA wal_checkpoint(TRUNCATE)"); !s) die(s.error());
    }
    ~RunFolder() {
        // The error_code overload reports failure without throwing, as a destructor must not
        // throw.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

RunFolder& run_folder() {
    static RunFolder folder;
    return folder;
}

}  // namespace

BookSize book_size_from_environment() {
    BookSize size;
    if (std::getenv("TAVRINE_BENCH_SMALL") != nullptr) size.transactions = 2000;
    // Read after the small switch, so an explicit count wins. Text that is no number parses as 0
    // and is raised to 100 below.
    if (const char* n = std::getenv("TAVRINE_BENCH_TRANSACTIONS")) size.transactions = std::strtoll(n, nullptr, 10);
    if (size.transactions < 100) size.transactions = 100;
    return size;
}

const BookSize& BenchBook::size() {
    static const BookSize size = book_size_from_environment();
    return size;
}

BenchBook::BenchBook() {
    RunFolder& folder = run_folder();
    // Counting up keeps the names distinct; copy_file fails if its target exists.
    path_ = folder.dir / ("case-" + std::to_string(++folder.copies) + ".db");
    fs::copy_file(folder.master, path_);
    auto db = init_database(path_.string());
    if (!db) die(db.error());
    state_ = std::make_unique<AppState>(std::nullopt, std::move(db).value());
    register_all_commands(table_);
    dispatcher_ = std::make_unique<Dispatcher>(table_);
    dispatcher_->set_context(CommandContext{state_.get(), nullptr});
}

BenchBook::~BenchBook() {
    // The dispatcher's context points into the state, so it goes first, and both go before the
    // files are removed.
    dispatcher_.reset();
    state_.reset();
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_.string() + suffix, ec);
}

std::string BenchBook::call(const std::string& command, const Json& args) {
    auto r = dispatcher_->call(command, args);
    if (!r) die(command + " failed: " + r.error());
    return std::move(r->text);
}

void BenchBook::warm_up() {
    auto db = state_->conn();
    for (int id = 1; id <= size().accounts; ++id)
        if (auto r = recompute_account_balance(*db, id); !r) die(r.error());
}

}  // namespace tavrine::bench
