/*
 * Checks how packed pages are looked up and unpacked, first on a small table with deliberately
 * damaged entries and then on the table built into the program. read_page answers in two layers:
 * an empty optional means the path is unknown, and a failed result inside it means the entry
 * exists but cannot be unpacked. Request addresses are turned into table paths by a separate
 * function.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "platform/embedded_pages.h"

namespace tavrine::platform {
namespace {

// "Tavrine pages\n" and "", Brotli-compressed.
const unsigned char kPageBytes[] = {139, 6, 128, 84, 97, 118, 114, 105, 110, 101, 32, 112, 97, 103, 101, 115, 10, 3};
// An empty text still takes one byte when compressed, so the stored size is 1 while the recorded
// size is 0.
const unsigned char kEmpty[] = {59};

// The last number is the size the unpacked bytes must have. The three damaged entries reuse the
// good page's bytes: two misstate the 14, and the third keeps it but drops the last 3 stored
// bytes.
const assets::EmbeddedFile kFixture[] = {
    {"/index.html", "text/html; charset=utf-8", kPageBytes, sizeof kPageBytes, 14},
    {"/empty.txt", "text/plain; charset=utf-8", kEmpty, sizeof kEmpty, 0},
    {"/short.js", "text/javascript", kPageBytes, sizeof kPageBytes, 10},   // recorded size too small
    {"/long.js", "text/javascript", kPageBytes, sizeof kPageBytes, 20},    // recorded size too large
    {"/cut.js", "text/javascript", kPageBytes, sizeof kPageBytes - 3, 14}, // stream cut short
};

TEST(EmbeddedPages, AnswersTheExactUncompressedBytes) {
    auto page = read_page(kFixture, "/index.html");
    ASSERT_TRUE(page.has_value());
    ASSERT_TRUE(*page) << page->error();
    EXPECT_EQ((*page)->bytes, "Tavrine pages\n");
    EXPECT_EQ((*page)->content_type, "text/html; charset=utf-8");

    auto empty = read_page(kFixture, "/empty.txt");
    // Both layers are checked, because an empty page is a success and must not be mistaken for a
    // missing one.
    ASSERT_TRUE(empty && *empty);
    EXPECT_EQ((*empty)->bytes, "");
}

TEST(EmbeddedPages, UnknownPathsAreNotFoundAndDamagedEntriesFail) {
    EXPECT_FALSE(read_page(kFixture, "/missing.js").has_value());
    // Lookup is case-sensitive.
    EXPECT_FALSE(read_page(kFixture, "/INDEX.HTML").has_value());
    for (const char* path : {"/short.js", "/long.js", "/cut.js"}) {
        auto page = read_page(kFixture, path);
        ASSERT_TRUE(page.has_value()) << path;
        ASSERT_FALSE(*page) << path;
        EXPECT_EQ(page->error(), std::string("embedded file ") + path + " is damaged");
    }
}

TEST(EmbeddedPages, RequestPathsMapToTablePaths) {
    struct Case {
        const char* request;
        const char* table;
    };
    // The query or fragment is cut off first, so `/?x=1` becomes `/` and then the entry page; a
    // missing leading slash is added.
    for (auto [request, table] : {Case{"/", "/index.html"}, Case{"", "/index.html"}, Case{"/?x=1", "/index.html"},
                                  Case{"/assets/a.js", "/assets/a.js"}, Case{"/assets/a.js?v=2", "/assets/a.js"},
                                  Case{"/logo.png#top", "/logo.png"}, Case{"logo.png", "/logo.png"}}) {
        EXPECT_EQ(table_path_for(request, "/index.html"), table) << request;
    }
}

// The table compiled into this build: every entry unpacks to its recorded size, and each script has a digest.
TEST(EmbeddedPages, TheCompiledTableIsWhole) {
    // A build without pages has an empty table, which is skipped rather than reported as a
    // failure.
    const auto files = embedded_files();
    if (files.empty()) GTEST_SKIP() << "built without the pages";
    // Counted from the table itself, so the number of digests expected below follows the pages as
    // they change.
    std::size_t scripts = 0;
    for (const auto& file : files) {
        auto bytes = unpack(file);
        ASSERT_TRUE(bytes) << bytes.error();
        EXPECT_EQ(bytes->size(), file.size) << file.path;
        if (std::string_view(file.content_type) == "text/javascript") ++scripts;
    }
    EXPECT_NE(find_file(files, "/index.html"), nullptr);
    EXPECT_NE(find_file(files, "/logo.png"), nullptr);
    const auto digests = embedded_script_digests();
    EXPECT_EQ(digests.size(), scripts);
    // A SHA-256 digest has 32 bytes, which Base64 writes as 44 characters ending in a single =,
    // hence the ending looked for before the closing quote.
    for (const auto& digest : digests) EXPECT_TRUE(digest.starts_with("'sha256-") && digest.ends_with("='")) << digest;
}

}  // namespace
}  // namespace tavrine::platform
