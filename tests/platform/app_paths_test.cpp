/*
 * Checks how the data directory, the home directory and the installed executable's path are worked
 * out. The environment's values are passed in as arguments, so the tests need not change the
 * process's environment.
 */
#include <gtest/gtest.h>

#include "platform/app_paths.h"

namespace tavrine::platform {
namespace {

TEST(AppPaths, DataDirectoryFollowsXdgDataHomeThenHome) {
    // A null `xdg` stands for an unset variable, which must give the same result as an empty one.
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    for (auto [xdg, home, expected] : {
             Case{"/tmp/x/data", "/home/ann", "/tmp/x/data/com.tavrine.desktop"},
             Case{nullptr, "/home/ann", "/home/ann/.local/share/com.tavrine.desktop"},
             Case{"", "/home/ann", "/home/ann/.local/share/com.tavrine.desktop"},
             // A relative XDG_DATA_HOME is not a valid setting and is ignored.
             Case{"relative/data", "/home/ann", "/home/ann/.local/share/com.tavrine.desktop"},
             Case{"/data/", "/home/ann", "/data/com.tavrine.desktop"},
         }) {
        auto dir = app_data_dir_for("com.tavrine.desktop", xdg, home);
        ASSERT_TRUE(dir) << dir.error();
        // Paths are compared in normal form, so a redundant separator would not count as a
        // difference.
        EXPECT_EQ(dir->lexically_normal(), std::filesystem::path(expected)) << (xdg ? xdg : "(unset)");
    }
}

// The account's directory depends on the machine running the test, so it is checked for being
// absolute, and then an empty string has to lead to that same directory.
TEST(AppPaths, WithoutHomeTheAccountsOwnDirectoryIsUsed) {
    auto from_account = home_dir_from(nullptr);
    ASSERT_TRUE(from_account.has_value());
    EXPECT_TRUE(from_account->is_absolute());
    EXPECT_EQ(home_dir_from(""), from_account);
    EXPECT_EQ(home_dir_from("/home/ann"), std::filesystem::path("/home/ann"));
}

TEST(AppPaths, TheInstalledExecutableLivesInLocalBin) {
    EXPECT_EQ(installed_executable("/home/ann"), std::filesystem::path("/home/ann/.local/bin/tavrine"));
}

}  // namespace
}  // namespace tavrine::platform
