#include <gtest/gtest.h>

#include <cstdio>

#include "app/startup.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using testing::FakeAppHandle;
using testing::TempDir;

std::string read_all(std::FILE* f) {
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
}

// A database that cannot be opened leaves the program running on an empty placeholder, with the
// reason kept for get_startup_status and one line on standard error.
TEST(Startup, DegradedStartKeepsTheReasonAndWritesOneLine) {
    TempDir dir;
    FakeAppHandle app(dir.path());
    std::FILE* data = std::fopen((dir.path() / "data").c_str(), "w");  // a file where a parent folder belongs
    ASSERT_NE(data, nullptr);
    std::fclose(data);
    std::FILE* err = std::tmpfile();
    auto state = open_app_state(app, err);
    ASSERT_TRUE(state.ok()) << state.error();
    ASSERT_TRUE((*state)->startup_error().has_value());
    const std::string reason = *(*state)->startup_error();
    EXPECT_EQ(reason.rfind("Failed to create app data directory: ", 0), 0u) << reason;
    EXPECT_EQ(read_all(err), "[tavrine] database startup failed: " + reason + "\n");
    std::fclose(err);
    auto db = (*state)->conn();
    EXPECT_EQ(db->query_int64("SELECT count(*) FROM app_settings").error(), "no such table: app_settings");
}

TEST(Startup, HealthyStartHasNoReasonAndWritesNothing) {
    TempDir dir;
    FakeAppHandle app(dir.path());
    std::FILE* err = std::tmpfile();
    auto state = open_app_state(app, err);
    ASSERT_TRUE(state.ok()) << state.error();
    EXPECT_FALSE((*state)->startup_error().has_value());
    EXPECT_EQ(read_all(err), "");
    std::fclose(err);
}

// The list written ahead is kept for the page, and the connection goes on with its own page cache: a
// read ahead that left SQLite's small one behind would slow every command after it.
TEST(Startup, TheListReadAheadIsKeptAndTheConnectionKeepsItsCache) {
    TempDir dir;
    FakeAppHandle app(dir.path());
    std::FILE* err = std::tmpfile();
    auto state = open_app_state(app, err);
    std::fclose(err);
    ASSERT_TRUE(state.ok()) << state.error();
    read_ahead_transaction_list(**state);
    auto db = (*state)->conn();
    EXPECT_TRUE(db.book().prepared_list.has_value());
    EXPECT_EQ(*db->query_int64("PRAGMA cache_size"), -20000);
}

}  // namespace
}  // namespace tavrine
