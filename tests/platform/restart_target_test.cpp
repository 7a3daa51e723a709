#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/desktop_app.h"

namespace tavrine::platform {
namespace {

namespace fs = std::filesystem;

// An executable left in ~/.local/bin by an earlier install is not what a restart runs: only an update
// installed in this run is, and otherwise the executable found at start-up (after a rename,
// /proc/self/exe would name the deleted old file).
TEST(RestartTarget, IsTheUpdateInstalledInThisRunElseTheStartingExecutable) {
    std::string pattern = (fs::temp_directory_path() / "tavrine-restart-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path home = pattern;
    const fs::path installed = home / ".local" / "bin" / "tavrine";
    fs::create_directories(installed.parent_path());
    std::ofstream(installed) << "#!old";
    fs::permissions(installed, fs::perms::owner_all);
    const char* old_home = std::getenv("HOME");
    const std::string saved = old_home ? old_home : "";
    setenv("HOME", home.c_str(), 1);

    DesktopApp app("com.tavrine.desktop", {"tavrine"});
    EXPECT_EQ(app.restart_target(), fs::read_symlink("/proc/self/exe"));
    app.note_installed_update(installed);
    EXPECT_EQ(app.restart_target(), installed);

    if (old_home) setenv("HOME", saved.c_str(), 1);
    else unsetenv("HOME");
    fs::remove_all(home);
}

}  // namespace
}  // namespace tavrine::platform
