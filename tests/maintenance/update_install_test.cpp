#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "lib/child_process.h"
#include "commands/maintenance/update_feed.h"
#include "commands/maintenance/update_install.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using namespace testing;
namespace fs = std::filesystem;

const std::string kRawFeed = TRUSTED_UPDATE_URL_PREFIXES[1];
const std::string kPackageUrl = kRawFeed + "main/dist-packages/tavrine-0.2.0-linux-x86_64.tar.gz";
const std::string kSumsUrl = kRawFeed + "main/dist-packages/SHA256SUMS";
const std::string kPackageName = "tavrine-0.2.0-linux-x86_64.tar.gz";

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A `curl` first on PATH that answers the URLs it was given from files and fails (as curl -f does on
// an HTTP error) for any other; every call's arguments are logged one per line, and each call first runs
// the commands given to on_each_call, if any.
class FakeReleaseServer {
public:
    explicit FakeReleaseServer(const fs::path& root) : dir_(root / "fake-curl") {
        fs::create_directories(dir_ / "files");
        write_file(dir_ / "curl",
                   "#!/bin/sh\n"
                   "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$FAKE_CURL_DIR/log\"; done\n"
                   "echo --- >> \"$FAKE_CURL_DIR/log\"\n"
                   "if [ -f \"$FAKE_CURL_DIR/on-call\" ]; then . \"$FAKE_CURL_DIR/on-call\"; fi\n"
                   "for url in \"$@\"; do :; done\n"
                   "while IFS=' ' read -r known file; do\n"
                   "  if [ \"$known\" = \"$url\" ]; then exec cat \"$FAKE_CURL_DIR/files/$file\"; fi\n"
                   "done < \"$FAKE_CURL_DIR/urls\"\n"
                   "exit 22\n");
        fs::permissions(dir_ / "curl", fs::perms::owner_all);
        write_file(dir_ / "urls", "");
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
        setenv("FAKE_CURL_DIR", dir_.c_str(), 1);
    }
    ~FakeReleaseServer() {
        setenv("PATH", old_path_.c_str(), 1);
        unsetenv("FAKE_CURL_DIR");
    }

    // Serves `bytes` at `url` from now on, in place of what it served before.
    void serve(const std::string& url, const std::string& bytes) {
        const std::string file = std::to_string(++files_);
        write_file(dir_ / "files" / file, bytes);
        urls_[url] = file;
        write_urls();
    }
    // Forgets every URL served so far, and the commands run on each call.
    void reset() {
        urls_.clear();
        write_urls();
        fs::remove(dir_ / "on-call");
    }
    // Shell commands run at every call from now on, before it answers.
    void on_each_call(const std::string& commands) { write_file(dir_ / "on-call", commands + "\n"); }
    void hide_curl() { setenv("PATH", "/nonexistent", 1); }
    std::string log() const { return file_text(dir_ / "log"); }

private:
    void write_urls() {
        std::string lines;
        for (const auto& [url, file] : urls_) lines += url + " " + file + "\n";
        write_file(dir_ / "urls", lines);
    }

    fs::path dir_;
    std::string old_path_;
    int files_ = 0;
    std::map<std::string, std::string> urls_;
};

// A gzip'd tar of `members` (paths under `tree`), made by the real tar; `transform` renames members.
std::string make_archive(const fs::path& tree, const std::vector<std::string>& members, const std::string& transform = "") {
    const fs::path out = tree.parent_path() / (tree.filename().string() + ".tar.gz");
    std::vector<std::string> argv = {"tar", "-czf", out.string(), "-C", tree.string()};
    if (!transform.empty()) argv.insert(argv.end(), {"-P", "--transform", transform});
    argv.insert(argv.end(), members.begin(), members.end());
    auto run = run_child(argv, ChildOptions{});
    EXPECT_TRUE(run.ok() && run->exit_status == 0);
    return file_text(out);
}

class SelfUpdate : public ::testing::Test {
protected:
    SelfUpdate() : server(app.root()) {}

    fs::path home() { return *app.app().home_dir(); }
    fs::path target() { return home() / ".local" / "bin" / "tavrine"; }
    fs::path tree(const std::string& name) { return app.root() / "trees" / name; }

    void offer(const std::string& version, const std::string& url = kPackageUrl) {
        server.serve(UPDATE_FEED_URL, Json{{"version", version}, {"tarball_url", url}}.dump());
        const Json info = app.ok("check_app_update");
        ASSERT_EQ(info["install_mode"], "in_app");
    }
    void publish(const std::string& package, const std::string& sums_line_name = kPackageName) {
        server.serve(kPackageUrl, package);
        server.serve(kSumsUrl, std::string(64, '0') + "  other.tar.gz\n" + sha256_hex(package) + " *" + sums_line_name + "\n");
    }
    std::string install(const Json& url = kPackageUrl) {
        auto r = app.call("install_app_update", {{"downloadUrl", url}});
        return r ? r->get<std::string>() : r.error();
    }
    bool staging_left() {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home() / ".cache" / "tavrine", ec))
            if (e.path().filename().string().rfind("update-", 0) == 0) return true;
        return false;
    }

    TestApp app;
    FakeReleaseServer server;
};

TEST_F(SelfUpdate, ThePackageTheCheckOfferedIsVerifiedUnpackedAndPutInPlace) {
    for (const bool nested : {false, true}) {
        const fs::path t = tree(nested ? "nested" : "flat");
        write_file(t / (nested ? "tavrine-0.2.0/tavrine" : "tavrine"), nested ? "#!new nested" : "#!new flat");
        write_file(t / "README", "notes");
        offer("0.2.0");
        publish(make_archive(t, {nested ? "tavrine-0.2.0" : "tavrine", "README"}));
        write_file(target(), "#!old");
        // A link planted at the staging name is replaced, never written through.
        write_file(app.root() / "victim", "keep");
        fs::remove(target().parent_path() / "tavrine.new");
        fs::create_symlink(app.root() / "victim", target().parent_path() / "tavrine.new");

        EXPECT_EQ(install(), "Update installed successfully!");
        EXPECT_EQ(file_text(app.root() / "victim"), "keep");
        EXPECT_EQ(file_text(target()), nested ? "#!new nested" : "#!new flat");
        EXPECT_EQ(fs::status(target()).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
        EXPECT_FALSE(fs::exists(target().parent_path() / "tavrine.new"));
        EXPECT_FALSE(staging_left());
        EXPECT_EQ(app.app().installed_update, target());
    }
    // A restart now runs the installed file.
    EXPECT_TRUE(app.ok("restart_application").is_null());
    EXPECT_EQ(app.app().restarts, 1);

    // Every download is bounded in time and size and limited to https.
    const std::string log = server.log();
    EXPECT_NE(log.find("-fsSL\n--proto\n=https\n--tlsv1.2\n--connect-timeout\n10\n--max-time\n8\n--max-filesize\n1048576\n" +
                       UPDATE_FEED_URL + "\n"),
              std::string::npos);
    EXPECT_NE(log.find("--max-time\n300\n--max-filesize\n268435456\n" + kPackageUrl + "\n"), std::string::npos);
    EXPECT_NE(log.find("--max-time\n20\n--max-filesize\n1048576\n" + kSumsUrl + "\n"), std::string::npos);
}

TEST_F(SelfUpdate, OnlyANewerVersionOfferedByTheLatestCheckIsInstalled) {
    const std::string not_offered =
        "This package is not a newer version offered by the latest update check. Check for updates again.";
    offer("0.1.9");  // the same version: nothing to install
    EXPECT_EQ(install(), not_offered);
    offer("0.1.8", kRawFeed + "main/dist-packages/old.tar.gz");
    EXPECT_EQ(install(kRawFeed + "main/dist-packages/old.tar.gz"), not_offered);
    offer("0.2.0");
    EXPECT_EQ(install(kRawFeed + "main/dist-packages/other.tar.gz"), not_offered);

    EXPECT_EQ(install(nullptr), "No update package URL provided");
    const std::string untrusted =
        "Untrusted update source. Update binaries must originate from the verified official repository.";
    for (const std::string& url : {std::string(""), std::string("https://evil.example/tavrine.tar.gz"),
                                  kRawFeed + "main/../x.tar.gz", "http://" + kPackageUrl.substr(8)})
        EXPECT_EQ(install(url), untrusted) << url;
    EXPECT_EQ(install(kRawFeed + "main/dist-packages/tavrine.zip"), "Update URL does not point to a .tar.gz package");

    // An unusable check (the feed is gone) keeps the offer of the latest usable one.
    server.hide_curl();
    EXPECT_EQ(app.ok("check_app_update")["install_mode"], "none");
    EXPECT_EQ(install(), "Failed to run curl: No such file or directory");
    EXPECT_FALSE(fs::exists(target()));
}

struct PackageRefusal {
    const char* name;
    std::function<void()> arrange;
    std::string error;
};

TEST_F(SelfUpdate, RefusedPackagesLeaveTheInstalledFileAndNoStagingFolder) {
    write_file(tree("evil") / "tavrine", "#!evil");
    fs::create_symlink("/etc/passwd", tree("evil") / "passwd");
    write_file(tree("deep") / "a" / "b" / "tavrine", "#!deep");
    write_file(tree("ok") / "tavrine", "#!ok");
    const std::string with_link = make_archive(tree("evil"), {"tavrine", "passwd"});
    const std::string with_dots = make_archive(tree("ok"), {"tavrine"}, "s,^,../,");
    const std::string with_absolute = make_archive(tree("ok"), {"tavrine"}, "s,^,/tmp/,");
    const std::string deep = make_archive(tree("deep"), {"a"});
    const std::string ok = make_archive(tree("ok"), {"tavrine"});
    write_file(tree("notes") / "README", "notes");
    const std::string no_executable = make_archive(tree("notes"), {"README"});
    // A folder outside the staging folder, with an executable in it.
    write_file(app.root() / "elsewhere" / "tavrine", "#!elsewhere");

    const PackageRefusal cases[] = {
        {"link", [&] { publish(with_link); },
         "Update package holds an unsafe entry (passwd). Update aborted for safety."},
        {"dots", [&] { publish(with_dots); },
         "Update package holds an unsafe entry (../tavrine). Update aborted for safety."},
        {"absolute", [&] { publish(with_absolute); },
         "Update package holds an unsafe entry (/tmp/tavrine). Update aborted for safety."},
        {"two folders down", [&] { publish(deep); }, "Extracted package is missing 'tavrine' executable"},
        {"a link to a folder put beside the package by another program",
         [&] {
             publish(no_executable);
             server.on_each_call("for d in '" + (home() / ".cache" / "tavrine").string() + "'/update-*; do"
                                 " [ -d \"$d\" ] && ln -sfn '" + (app.root() / "elsewhere").string() + "' \"$d/linked\"; done");
         },
         "Extracted package is missing 'tavrine' executable"},
        {"not an archive", [&] { publish("plain bytes"); }, "Failed to extract update archive"},
        {"wrong digest",
         [&] {
             server.serve(kPackageUrl, ok);
             server.serve(kSumsUrl, sha256_hex("something else") + "  " + kPackageName + "\n");
         },
         "Update package failed checksum verification (file corrupted or tampered). Update aborted."},
        {"no line", [&] { publish(ok, "another.tar.gz"); },
         "No checksum published for " + kPackageName + ". Update aborted for safety."},
        {"no list", [&] { server.serve(kPackageUrl, ok); },
         "Could not download SHA256SUMS to verify the update. Update aborted for safety."},
        {"oversized list",
         [&] {
             server.serve(kPackageUrl, ok);
             server.serve(kSumsUrl, sha256_hex(ok) + "  " + kPackageName + "\n" + std::string(1 << 20, '#'));
         },
         "Could not download SHA256SUMS to verify the update. Update aborted for safety."},
        {"no package", [] {}, "Download failed. Please check your internet connection."},
    };
    for (const auto& c : cases) {
        server.reset();
        offer("0.2.0");
        c.arrange();
        write_file(target(), "#!old");
        EXPECT_EQ(install(), c.error) << c.name;
        EXPECT_EQ(file_text(target()), "#!old") << c.name;
        EXPECT_FALSE(staging_left()) << c.name;
        EXPECT_FALSE(fs::exists(home() / ".cache" / "tavrine" / "tavrine")) << c.name;
    }
    EXPECT_FALSE(app.app().installed_update.has_value());
    // The staging folder went without anything being removed through the link.
    EXPECT_EQ(file_text(app.root() / "elsewhere" / "tavrine"), "#!elsewhere");
}

// A few hundred kilobytes of package can unpack to hundreds of megabytes: the archive stream and the
// members it lists are each held to 200 MB, and what lies past that is never written.
TEST_F(SelfUpdate, APackageThatUnpacksPastTwoHundredMegabytesIsRefusedBeforeItIsWritten) {
    const std::uint64_t kMegabyte = 1u << 20;
    // Files of zeros that take no room here: holes, read back as zeros.
    const auto zeros = [&](const fs::path& file, std::uint64_t megabytes) {
        write_file(file, "");
        fs::resize_file(file, megabytes * kMegabyte);
    };
    write_file(tree("stream") / "tavrine", "#!new");
    zeros(tree("stream") / "padding", 210);
    write_file(tree("sparse") / "tavrine", "#!new");
    zeros(tree("sparse") / "a", 150);
    zeros(tree("sparse") / "b", 150);
    // Stored whole, the 210 MB of zeros make the archive stream itself too long; stored sparse (-S), the
    // two members take almost nothing in the stream, but are listed at what they unpack to.
    const auto archive = [&](const char* name, std::vector<std::string> argv) {
        const fs::path out = app.root() / (std::string(name) + ".tar.gz");
        argv.insert(argv.begin() + 2, out.string());  // the archive named right after the switches
        EXPECT_TRUE(run_child(argv, ChildOptions{}).ok());
        return file_text(out);
    };
    const std::string stream = archive("stream", {"tar", "-czf", "-C", tree("stream").string(), "tavrine", "padding"});
    const std::string sparse = archive("sparse", {"tar", "-Sczf", "-C", tree("sparse").string(), "tavrine", "a", "b"});
    // The stream is cut where it passes the cap, before any of it is written; the listing is read
    // before any member is unpacked.
    const std::pair<std::string, std::string> cases[] = {
        {stream, "Update package unpacks to more than 200 MB. Update aborted for safety."},
        {sparse, "Update package holds more than 200 MB of files. Update aborted for safety."},
    };
    for (const auto& [package, error] : cases) {
        ASSERT_LT(package.size(), 4 * kMegabyte);
        server.reset();
        offer("0.2.0");
        publish(package);
        write_file(target(), "#!old");
        EXPECT_EQ(install(), error);
        EXPECT_EQ(file_text(target()), "#!old");
        EXPECT_FALSE(staging_left());
    }
}

// The listings tar prints (LC_ALL=C, --numeric-owner), judged before anything is unpacked: a ".." part
// anywhere in a name, the last part included, is refused, and the listed sizes may add up to the cap exactly
// (a cap of 100 bytes here; the refusal names the real one).
TEST(ArchiveMembers, NamesWithADotDotPartAndSizesPastTheCapAreRefused) {
    const auto line = [](char type, std::uint64_t size, const std::string& name) {
        return std::string(1, type) + "rw-r--r-- 0/0 " + std::to_string(size) + " 2025-01-01 00:00 " + name + "\n";
    };
    struct Case {
        std::string verbose, names;
        const char* error;  // nullptr: taken
    };
    const Case cases[] = {
        {line('d', 0, "app/") + line('-', 60, "app/tavrine") + line('-', 40, "app/data"), "app/\napp/tavrine\napp/data\n",
         nullptr},
        {line('-', 60, "tavrine") + line('-', 41, "data"), "tavrine\ndata\n",
         "Update package holds more than 200 MB of files. Update aborted for safety."},
        {line('d', 0, ".."), "..\n", "Update package holds an unsafe entry (..). Update aborted for safety."},
        {line('d', 0, "app/.."), "app/..\n", "Update package holds an unsafe entry (app/..). Update aborted for safety."},
        {line('-', 1, "app/../tavrine"), "app/../tavrine\n",
         "Update package holds an unsafe entry (app/../tavrine). Update aborted for safety."},
        {"", "", "Update package could not be listed. Update aborted for safety."},
        {line('-', 1, "tavrine"), "tavrine\nmore\n", "Update package could not be listed. Update aborted for safety."},
    };
    for (const Case& c : cases) {
        const Status checked = check_archive_members(c.verbose, c.names, 100);
        if (c.error) EXPECT_EQ(checked.ok() ? std::string("taken") : checked.error(), c.error) << c.names;
        else EXPECT_TRUE(checked.ok()) << c.names << ": " << checked.error();
    }
}

}  // namespace
}  // namespace tavrine
