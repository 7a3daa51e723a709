/*
 * Sets up the program's database, command table and dispatcher inside a temporary folder and lets
 * tests drive them by command name. A call goes through the dispatcher, its text is parsed, and an
 * answer laid out as a table is turned back into records; ok and err add a gtest expectation on
 * top. The dispatcher's context points at the state and the app handle, so both must outlive its
 * use.
 */
#include "support/test_app.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "db/connection.h"
#include "app/commands.h"
#include "support/table_records.h"

namespace tavrine::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp writes the generated name over the six X's, so the pattern has to be a mutable
    // string rather than a literal.
    std::string pattern = (fs::temp_directory_path() / "tavrine-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir() {
    // The error_code overload reports a failure instead of throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

TestApp::TestApp() : app_(std::make_unique<FakeAppHandle>(dir_.path())) {
    app_->home = dir_.path() / "home";
    app_->downloads = dir_.path() / "home" / "Downloads";
    register_all_commands(table_);
    reopen();
}

TestApp::~TestApp() = default;

std::string TestApp::db_path() const { return (dir_.path() / "data" / "com.tavrine.desktop" / "tavrine.db").string(); }

void TestApp::reopen() {
    // The dispatcher goes first because its context holds a raw pointer to the state; the old
    // state is gone before the same database is opened again.
    dispatcher_.reset();
    state_.reset();
    auto path = get_db_path(*app_);
    if (!path) throw std::runtime_error(path.error());
    auto db = init_database(*path);
    if (!db) throw std::runtime_error(db.error());
    state_ = std::make_unique<AppState>(std::nullopt, std::move(db).value());
    dispatcher_ = std::make_unique<Dispatcher>(table_);
    dispatcher_->set_context(CommandContext{state_.get(), app_.get()});
}

Result<Json> TestApp::call(const std::string& command, const Json& args) {
    auto r = dispatcher_->call(command, args);
    if (!r) return r.take_error();
    Json value = Json::parse(r->text);
    return r->layout.table ? records_of(value) : value;
}

Json TestApp::ok(const std::string& command, const Json& args) {
    auto r = call(command, args);
    EXPECT_TRUE(r.ok()) << command << " " << args.dump() << " failed: " << (r ? "" : r.error());
    return r ? *r : Json();
}

std::string TestApp::err(const std::string& command, const Json& args) {
    auto r = call(command, args);
    EXPECT_FALSE(r.ok()) << command << " " << args.dump() << " unexpectedly answered " << (r ? r->dump() : "");
    return r ? "" : r.error();
}

std::string TestApp::scalar(const std::string& sql) {
    auto guard = db();
    auto stmt = guard->prepare(sql);
    EXPECT_TRUE(stmt.ok()) << sql << ": " << (stmt ? "" : stmt.error());
    if (!stmt) return "";
    auto row = stmt->step();
    EXPECT_TRUE(row.ok()) << sql << ": " << (row ? "" : row.error());
    // A missing row and a NULL both come back as empty text, so a caller cannot tell them apart.
    if (!row || !*row || stmt->is_null(0)) return "";
    return stmt->text(0);
}

SecondProgram::SecondProgram(TestApp& first) {
    auto db = init_database(first.db_path());
    if (!db) throw std::runtime_error(db.error());
    state_ = std::make_unique<AppState>(std::nullopt, std::move(db).value());
    register_all_commands(table_);
    dispatcher_ = std::make_unique<Dispatcher>(table_);
    // The handle is borrowed from the first program, which must therefore outlive this one.
    dispatcher_->set_context(CommandContext{state_.get(), &first.app()});
}

bool wait_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tavrine::testing
