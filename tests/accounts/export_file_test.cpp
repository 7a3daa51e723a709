/*
 * Runs the save_export_file command against a real folder and checks what ends up on disk as well
 * as what the command answers. A save sends a file name and contents through the test app and gets
 * back either the full path written or an error text. The tests take the cleaning of names first,
 * then clashes with existing entries, then the choice of folder. Each builds its own TestApp and
 * reads or overrides the downloads and home paths held there, so none depends on files left by
 * another.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_app.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using testing::TestApp;

// Binary mode keeps line ends as written. A file that cannot be opened reads as "", just like an
// empty one.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Result<Json> save(TestApp& app, const std::string& name, const std::string& contents = "a,b\n1,2") {
    return app.call("save_export_file", {{"fileName", name}, {"contents", contents}});
}

TEST(ExportFile, NamesAreSanitisedAndNeverLeaveTheFolder) {
    struct Case {
        std::string given;
        std::string saved;  // "" = refused
    };
    // Leading dots go first, then each unsafe character becomes "_": "../../etc/passwd" loses its
    // first two dots, and the slashes of "/../etc/passwd" turn it into "_.._etc_passwd". A name
    // with nothing left is refused.
    const Case cases[] = {
        {"tavrine-transactions-2026-09-01.csv", "tavrine-transactions-2026-09-01.csv"},
        {"my report/2026.csv", "my_report_2026.csv"},
        {"..hidden.csv", "hidden.csv"},
        {"résumé.csv", "r_sum_.csv"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"/", "_"},
        {"a\\b:c*?.csv", "a_b_c__.csv"},
        {"\u20ac1\U0001F600.csv", "_1_.csv"},  // one "_" per character, three bytes or four
        {std::string(200, 'a'), std::string(200, 'a')},
        {"." + std::string(200, 'b'), std::string(200, 'b')},  // length counts after the dots go
        {std::string(201, 'a'), ""},
        {"....", ""},
        {"", ""},
    };
    TestApp app;
    const fs::path downloads = *app.app().downloads;
    for (const auto& c : cases) {
        // Removing the folder before each case lets a refusal prove it created nothing, and a save
        // prove it made the folder and exactly one entry.
        fs::remove_all(downloads);
        auto r = save(app, c.given);
        if (c.saved.empty()) {
            ASSERT_FALSE(r.ok()) << c.given;
            EXPECT_EQ(r.error(), "Invalid export file name") << c.given;
            EXPECT_FALSE(fs::exists(downloads)) << "nothing is created for " << c.given;
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.given << ": " << r.error();
        EXPECT_EQ(r->get<std::string>(), (downloads / c.saved).string());
        EXPECT_EQ(read_file(downloads / c.saved), "a,b\n1,2");
        EXPECT_EQ(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()), 1) << c.given;
    }
}

TEST(ExportFile, ClashesTakeTheNextFreeNameAndLinksAreNeverFollowed) {
    TestApp app;
    const fs::path downloads = *app.app().downloads;
    fs::create_directories(downloads);
    const fs::path outside = app.root() / "outside.txt";
    std::ofstream(outside) << "precious";
    fs::create_symlink(outside, downloads / "planted.csv");
    // An existence check that follows links reports this name as free, and writing through it
    // would create "missing" outside the folder.
    fs::create_symlink(app.root() / "missing", downloads / "dangling.csv");
    fs::create_directory(downloads / "folder.csv");

    struct Case {
        const char* given;
        const char* saved;
    };
    // Order matters: each repeat meets the files saved before it. The number goes before the last
    // extension, or at the end when there is none.
    const Case cases[] = {
        {"report.csv", "report.csv"},       {"report.csv", "report (1).csv"}, {"report.csv", "report (2).csv"},
        {"report", "report"},               {"report", "report (1)"},         {"planted.csv", "planted (1).csv"},
        {"dangling.csv", "dangling (1).csv"}, {"folder.csv", "folder (1).csv"}, {"a.b.csv", "a.b.csv"},
        {"a.b.csv", "a.b (1).csv"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string contents = "row " + std::to_string(++n);
        auto r = save(app, c.given, contents);
        ASSERT_TRUE(r.ok()) << c.given << ": " << r.error();
        EXPECT_EQ(r->get<std::string>(), (downloads / c.saved).string());
        EXPECT_EQ(read_file(downloads / c.saved), contents);
        EXPECT_FALSE(fs::is_symlink(downloads / c.saved));
    }
    EXPECT_EQ(read_file(outside), "precious");
    EXPECT_FALSE(fs::exists(app.root() / "missing"));
    EXPECT_EQ(read_file(downloads / "report.csv"), "row 1");
    struct stat st {};
    ASSERT_EQ(::stat((downloads / "report.csv").c_str(), &st), 0);
    // 0133 covers execute for everyone and write for group and others: 0644 passes, 0664 fails on
    // 020.
    EXPECT_EQ(st.st_mode & 0133, 0u) << "not executable, not writable by others";
}

TEST(ExportFile, FolderFallsBackToHomeAndIsCreated) {
    TestApp app;
    const fs::path home = *app.app().home;
    app.app().downloads = home / "deep" / "Downloads";
    auto r = save(app, "x.csv", "");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->get<std::string>(), (home / "deep" / "Downloads" / "x.csv").string());
    EXPECT_EQ(fs::file_size(home / "deep" / "Downloads" / "x.csv"), 0u);

    app.app().downloads.reset();
    EXPECT_EQ(save(app, "x.csv")->get<std::string>(), (home / "x.csv").string());

    app.app().home.reset();
    EXPECT_EQ(app.err("save_export_file", {{"fileName", "x.csv"}, {"contents", ""}}),
              "Could not find a folder to save into: unknown path");

    // A plain file as parent makes creating the folder fail whatever the user's permissions.
    std::ofstream(app.root() / "plain-file") << "";
    app.app().downloads = app.root() / "plain-file" / "Downloads";
    EXPECT_EQ(app.err("save_export_file", {{"fileName", "x.csv"}, {"contents", ""}}),
              "Failed to create \"" + (app.root() / "plain-file" / "Downloads").string() + "\": Not a directory");
}

}  // namespace
}  // namespace tavrine
