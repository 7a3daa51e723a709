#pragma once
// One generated book per run, and a fresh copy of it for each benchmark case, opened the way the
// program opens its database, with the real command table behind a dispatcher.
#include <filesystem>
#include <memory>
#include <string>

#include "book_generator.h"
#include "db/app_state.h"
#include "commands/command_table.h"
#include "app/dispatcher.h"

namespace tavrine::bench {

// The size comes from TAVRINE_BENCH_TRANSACTIONS (default 100000; at least 100), or 2000 when
// TAVRINE_BENCH_SMALL is set, so CI can run it small.
BookSize book_size_from_environment();

class BenchBook {
public:
    // Copies the run's generated book (made on first use) into a new file and opens it.
    BenchBook();
    ~BenchBook();

    AppState& state() { return *state_; }
    // Calls a command by name; aborts the run on failure, since a failing case measures nothing.
    std::string call(const std::string& command, const Json& args);
    // Rebuilds every account once, as the first writes after start-up would.
    void warm_up();

    static const BookSize& size();

private:
    std::filesystem::path path_;
    std::unique_ptr<AppState> state_;
    CommandTable table_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace tavrine::bench
