#pragma once
// A real application for tests: a temporary data folder, a migrated tavrine.db, the real command table
// and dispatcher. Commands are called by name with JSON arguments, exactly as the pages call them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "db/app_state.h"
#include "commands/command_table.h"
#include "app/dispatcher.h"
#include "lib/json.h"

namespace tavrine::testing {

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class FakeAppHandle : public AppHandle {
public:
    explicit FakeAppHandle(std::filesystem::path root) : root_(std::move(root)) {}
    Result<std::filesystem::path> app_data_dir() const override { return root_ / "data" / "com.tavrine.desktop"; }
    std::optional<std::filesystem::path> home_dir() const override { return home; }
    std::optional<std::filesystem::path> download_dir() const override { return downloads; }
    void restart() override { ++restarts; }
    void note_installed_update(const std::filesystem::path& executable) override { installed_update = executable; }

    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> downloads;
    int restarts = 0;
    std::optional<std::filesystem::path> installed_update;

private:
    std::filesystem::path root_;
};

class TestApp {
public:
    TestApp();
    ~TestApp();

    // The command's answer as the page receives it: parsed, and a list sent as one table made records again.
    Result<Json> call(const std::string& command, const Json& args = Json::object());
    // Asserts success and returns the result.
    Json ok(const std::string& command, const Json& args = Json::object());
    // Asserts failure and returns the error text.
    std::string err(const std::string& command, const Json& args = Json::object());

    // Direct access for arranging rows and reading them back.
    AppState& state() { return *state_; }
    AppState::Guard db() { return state_->conn(); }
    // One value of a query, as text ("" for NULL); fails the test on an SQL error.
    std::string scalar(const std::string& sql);

    FakeAppHandle& app() { return *app_; }
    const std::filesystem::path& root() const { return dir_.path(); }
    std::string db_path() const;

    // Closes and reopens the database, as a restart of the program would.
    void reopen();

private:
    TempDir dir_;
    std::unique_ptr<FakeAppHandle> app_;
    std::unique_ptr<AppState> state_;
    CommandTable table_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

// Another copy of the program on the same data folder: a connection, a command table and a dispatcher
// of its own, as a second window would have.
class SecondProgram {
public:
    explicit SecondProgram(TestApp& first);
    // The command's answer as the text it wrote.
    Result<std::string> call(const std::string& command, const Json& args = Json::object()) const {
        auto r = dispatcher_->call(command, args);
        if (!r) return r.take_error();
        return std::move(r->text);
    }

private:
    std::unique_ptr<AppState> state_;
    CommandTable table_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

// Polls `done` until it holds; false after a minute (a bound that holds on a loaded machine).
bool wait_until(const std::function<bool()>& done);

}  // namespace tavrine::testing
