/*
 * Checks the pure decisions behind a self-update: which version is newer, which download URL may
 * be used, what a feed body turns into, and which digest a checksum list gives for a package. The
 * inputs are plain strings, so no server or installed file is involved. The feed test depends on
 * the rules of the two tests before it, because a check result combines a version comparison with
 * a URL that must be trusted. The checksum tests cover the two sides of a later comparison, the
 * published digest and the computed one, which both have to be lower-case hex to match.
 */
#include <gtest/gtest.h>

#include "commands/maintenance/update_feed.h"
#include "lib/json.h"

namespace tavrine {
namespace {

// The order of the prefixes matters here: the feed test expects the default package URL to be
// built under the one at index 1, so swapping the two entries breaks its expectations.
const std::string kWeb = TRUSTED_UPDATE_URL_PREFIXES[0];
const std::string kRaw = TRUSTED_UPDATE_URL_PREFIXES[1];

TEST(UpdateVersions, NumbersAreComparedPartByPart) {
    struct Case {
        const char* latest;
        const char* current;
        bool greater;
    };
    const Case cases[] = {
        {"0.1.10", "0.1.9", true}, {"v0.1.10", "0.1.9", true}, {"vv0.2", "0.1.9", true},  {"1.10", "1.9", true},
        {"0.1.9", "0.1.9", false}, {"0.1.9.0", "0.1.9", false}, {"v0.1.9", "0.1.9", false}, {"0.1.8", "0.1.9", false},
        {"1.2.x.4", "1.2.3", true},  // reads as 1.2.4
        {"1.0.0-beta", "1.0", false}, {"+1.0.1", "1.0", true}, {"V1.0", "0.1", false},  // only lower-case v
        {"4294967296.0", "0.1", false},  // beyond 32 bits: dropped
        {"", "0.0.0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_version_greater(c.latest, c.current), c.greater) << c.latest;
}

TEST(UpdateUrls, OnlyPlainHttpsUrlsUnderATrustedPrefixAreTrusted) {
    const std::string package = kRaw + "main/dist-packages/tavrine-0.2.0-linux-x86_64.tar.gz";
    EXPECT_TRUE(is_trusted_update_url(package));
    EXPECT_TRUE(is_trusted_update_url(kWeb + "releases/download/v0.2.0/tavrine.tar.gz"));
    EXPECT_TRUE(is_trusted_update_url(kRaw + "main/~user/!x.tar.gz"));  // the last printable characters are plain
    // Each entry breaks one rule while staying close to an accepted URL. The character limits are
    // tested from both sides: "!" (0x21) and "~" (0x7e) are accepted above, while their
    // neighbours, the space (0x20) and 0x7f, are refused here. "%2e%2e" is refused without being
    // decoded, so an escaped ".." gets no further than a plain one. The scheme is compared with
    // case, and a trusted prefix counts only at the very start of the URL.
    const std::string refused[] = {
        "",
        "http://" + package.substr(8),
        kRaw.substr(0, kRaw.size() - 1) + ".evil.example/x.tar.gz",  // host differs
        kRaw + "../../other/x.tar.gz",
        kRaw + "%2e%2e/x.tar.gz",
        kRaw + "a\\b.tar.gz",
        kRaw + "x.tar.gz?y=1",
        kRaw + "x.tar.gz#frag",
        kRaw + "x y.tar.gz",
        kRaw + "x\n.tar.gz",
        kRaw + "user@x.tar.gz",
        kRaw + "x\x7f.tar.gz",
        kRaw + "x\x1f.tar.gz",
        kRaw + "x\xc3\xa9.tar.gz",
        "https://user@" + package.substr(8),
        "https://evil.example/" + kRaw,
        "HTTPS://" + package.substr(8),
        kRaw.substr(0, kRaw.size() - 1),  // the prefix without its closing "/"
    };
    for (const auto& url : refused) EXPECT_FALSE(is_trusted_update_url(url)) << url;
}

TEST(UpdateFeed, EachFeedGivesItsCheckResult) {
    const std::string default_url = kRaw + "main/dist-packages/tavrine-0.2.0-linux-x86_64.tar.gz";
    struct Case {
        std::string body;
        Json expected;
    };
    // The one answer for every feed that cannot be used: the latest version repeats the current
    // one, so nothing looks newer, and the install mode is "none". The feed body does not carry
    // the current version, so a change of the program's own version means changing "0.1.9"
    // throughout this table.
    const Json unusable = {{"has_update", false}, {"current_version", "0.1.9"}, {"latest_version", "0.1.9"},
                           {"release_notes", ""},  {"published_at", ""},         {"download_url", ""},
                           {"install_mode", "none"}};
    // Missing notes and notes of the wrong type get the default sentence, but an empty text is
    // kept as it is. An older version still yields a URL and "in_app"; only has_update tells that
    // there is nothing to install. The default URL uses the version as written, so "v0.1.10" keeps
    // its "v" in the file name. One untrusted URL makes the whole feed unusable, even with a good
    // version. Brackets inside a text do not count towards the nesting limit, not even after an
    // escaped quote.
    const Case cases[] = {
        {R"({"version": "0.2.0"})",
         {{"has_update", true}, {"current_version", "0.1.9"}, {"latest_version", "0.2.0"},
          {"release_notes", "Performance improvements and bug fixes."}, {"published_at", ""},
          {"download_url", default_url}, {"install_mode", "in_app"}}},
        {R"({"version": "0.1.9", "notes": "", "release_date": "2026-01-01", "tarball_url": ")" + kWeb + R"(a.tar.gz", "x": 1})",
         {{"has_update", false}, {"current_version", "0.1.9"}, {"latest_version", "0.1.9"}, {"release_notes", ""},
          {"published_at", "2026-01-01"}, {"download_url", kWeb + "a.tar.gz"}, {"install_mode", "in_app"}}},
        {R"({"version": "v0.1.10", "notes": 5, "release_date": null})",
         {{"has_update", true}, {"current_version", "0.1.9"}, {"latest_version", "v0.1.10"},
          {"release_notes", "Performance improvements and bug fixes."}, {"published_at", ""},
          {"download_url", kRaw + "main/dist-packages/tavrine-v0.1.10-linux-x86_64.tar.gz"}, {"install_mode", "in_app"}}},
        {R"({"version": "0.0.1"})",
         {{"has_update", false}, {"current_version", "0.1.9"}, {"latest_version", "0.0.1"},
          {"release_notes", "Performance improvements and bug fixes."}, {"published_at", ""},
          {"download_url", kRaw + "main/dist-packages/tavrine-0.0.1-linux-x86_64.tar.gz"}, {"install_mode", "in_app"}}},
        {R"({"version": 2})", unusable},
        {R"({"notes": "x"})", unusable},
        {R"(["0.2.0"])", unusable},
        {"not json", unusable},
        {"", unusable},
        {R"({"version": "0.2.0", "tarball_url": "https://evil.example/t.tar.gz"})", unusable},
        {R"({"version": "0.2.0", "tarball_url": ")" + kRaw + R"(../x.tar.gz"})", unusable},
        {R"({"version": "0.2/../../x"})", unusable},  // the default URL then holds ".."
        {R"({"version": "0.2.0", "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}", unusable},
        // Nested 32 deep, the feed's own object included, and one more.
        {R"({"version": "0.2.0", "x": )" + std::string(31, '[') + std::string(31, ']') + "}",
         {{"has_update", true}, {"current_version", "0.1.9"}, {"latest_version", "0.2.0"},
          {"release_notes", "Performance improvements and bug fixes."}, {"published_at", ""},
          {"download_url", default_url}, {"install_mode", "in_app"}}},
        {R"({"version": "0.2.0", "x": )" + std::string(32, '[') + std::string(32, ']') + "}", unusable},
        {R"({"version": "0.2.0", "x": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"", "notes": "{{"})",
         {{"has_update", true}, {"current_version", "0.1.9"}, {"latest_version", "0.2.0"},
          {"release_notes", "{{"}, {"published_at", ""}, {"download_url", default_url}, {"install_mode", "in_app"}}},
    };
    // Going through the written text and back checks the field names and value types a reader of
    // the JSON gets, not just the members of the result.
    for (const auto& c : cases) EXPECT_EQ(Json::parse(to_json_text(read_update_feed(c.body))), c.expected) << c.body;
}

TEST(UpdateChecksums, TheFirstValidLineForThePackageWins) {
    const std::string a(64, 'a'), b(64, 'b');
    const std::string upper = "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789";
    struct Case {
        std::string sums;
        std::optional<std::string> digest;
    };
    // A line counts when it has exactly 64 hex digits, white space, optional asterisks and then
    // the exact package name; later words are ignored. Upper-case digits are accepted but returned
    // in lower case. An unusable line is skipped, so the search goes on: 63 digits for the package
    // on line one still let line two supply b. The name is compared with case and without
    // stripping a folder or suffix, and a digest never joins a name on the next line.
    const Case cases[] = {
        {a + "  pkg.tar.gz\n", a},
        {a + "  pkg.tar.gz\r\n" + b + "  other.tar.gz\r\n", a},
        {b + "  other.tar.gz\r\n" + a + "  pkg.tar.gz\r\n", a},
        {upper + " *pkg.tar.gz extra tokens\n", "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789"},
        {a.substr(1) + "  pkg.tar.gz\n" + b + "  pkg.tar.gz\n", b},  // 63 digits do not count
        {std::string(63, 'a') + "g  pkg.tar.gz\n" + b + "\tpkg.tar.gz", b},
        {a + "  pkg.tar.gz.sig\n" + a + "  PKG.tar.gz\n" + a + "  dir/pkg.tar.gz\n", std::nullopt},
        {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\v\f**pkg.tar.gz\n",
         "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"},
        {std::string(63, 'a') + "G  pkg.tar.gz\n" + std::string(63, 'a') + "/  pkg.tar.gz\n" + std::string(63, 'a') +
             ":  pkg.tar.gz\n" + std::string(63, 'a') + "@  pkg.tar.gz\n" + std::string(63, 'a') + "`  pkg.tar.gz\n",
         std::nullopt},  // the characters beside each range of hex digits
        {a + "\n" + "pkg.tar.gz\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_published_digest(c.sums, "pkg.tar.gz"), c.digest) << c.sums;
}

TEST(UpdateChecksums, DigestsAreLowerCaseHex) {
    // Standard SHA-256 results for the empty input and "abc". The second contains the bytes 01 and
    // 03, so it also fails if a byte below 16 is written without its leading zero.
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace tavrine
