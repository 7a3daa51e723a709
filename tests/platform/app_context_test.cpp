/*
 * Checks what is put together before the window opens: the context built from configuration and
 * embedded pages, the version parser, and the thread that configuration runs on. The context
 * either comes back complete or as an error text, so the tests assert success before looking
 * inside it.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include "platform/app_context.h"
#include "platform/config_thread.h"

namespace tavrine::platform {
namespace {

const unsigned char kText[] = {139, 6, 128, 84, 97, 118, 114, 105, 110, 101, 32, 112, 97, 103, 101, 115, 10, 3};
// The last number is the recorded size of the unpacked page, which differs from the size of the
// stored bytes before it.
const assets::EmbeddedFile kPages[] = {{"/index.html", "text/html; charset=utf-8", kText, sizeof kText, 14}};

TEST(AppContext, IsBuiltFromTheConfiguration) {
    auto ctx = build_app_context(kPages, {"'sha256-AAA='"});
    ASSERT_TRUE(ctx) << ctx.error();
    EXPECT_EQ(ctx->entry_url, "tavrine://app/index.html");
    EXPECT_EQ(std::string(ctx->window->title), "Tavrine \u2014 Personal Finance & Investments");
    EXPECT_EQ(ctx->window->width, 1280);
    EXPECT_EQ(ctx->window->height, 840);
    EXPECT_EQ(ctx->window->min_width, 960);
    EXPECT_EQ(ctx->window->min_height, 640);
    EXPECT_EQ(ctx->version.major, 0);
    EXPECT_EQ(ctx->version.minor, 1);
    EXPECT_EQ(ctx->version.patch, 9);
    EXPECT_NE(ctx->content_policy.find("script-src 'self' 'sha256-AAA=';"), std::string::npos);
    // The icon is opaque everywhere.
    for (int i = 0; i < ctx->icon_size * ctx->icon_size; ++i) ASSERT_EQ(ctx->icon_rgba[i * 4 + 3], 255) << i;
}

TEST(AppContext, FailsWithoutTheEntryPage) {
    auto ctx = build_app_context({}, {});
    ASSERT_FALSE(ctx);
    EXPECT_EQ(ctx.error(), "the embedded pages hold no /index.html (was the program built without its pages?)");
}

TEST(AppContext, SemanticVersions) {
    // Pre-release and build suffixes are accepted; a leading zero as in `01.2.3` or a fourth
    // number is not.
    for (const char* good : {"0.1.9", "10.20.30", "1.0.0-beta.1", "1.2.3+build"})
        EXPECT_TRUE(parse_semantic_version(good)) << good;
    for (const char* bad : {"", "1", "1.2", "1.2.", "01.2.3", "1.2.3.4", "a.b.c", "1..3", "-1.2.3"})
        EXPECT_FALSE(parse_semantic_version(bad)) << bad;
}

TEST(ConfigurationThread, RunsWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    // `stack` is captured by reference and read right after the call, which relies on the function
    // having finished by the time run_on_own_thread returns.
    auto started = run_on_own_thread(kConfigurationStackSize, [&stack] {
        pthread_attr_t attr;
        // A failed ASSERT leaves just the lambda; `stack` then stays 0 and the size check at the
        // end fails as well.
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
    });
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(stack, 8u * 1024u * 1024u);
}

}  // namespace
}  // namespace tavrine::platform
