// The bridge's reading of the strings a page sends, against a real JavaScript context.
#include <gtest/gtest.h>

#include <string>

#include "platform/bridge.h"

namespace tavrine::platform {
namespace {

std::string page_string(JSCContext* context, const char* script) {
    JSCValue* value = jsc_context_evaluate(context, script, -1);
    std::string text = exact_page_string(value);
    g_object_unref(value);
    return text;
}

TEST(Bridge, StringsFromThePageArriveWhole) {
    JSCContext* context = jsc_context_new();
    struct Case {
        const char* script;
        std::string text;
    };
    const Case cases[] = {
        {R"js("get_accounts")js", "get_accounts"},
        // A plain conversion ends these at the NUL or at the lone surrogate, which would run get_accounts.
        {R"js("get_accounts\u0000zzz")js", std::string("get_accounts\0zzz", 16)},
        {R"js("get_accounts\ud800zzz")js", "get_accounts\xEF\xBF\xBDzzz"},
        {R"js("\udfffget_accounts")js", "\xEF\xBF\xBDget_accounts"},
        // A pair is one character; quotes and backslashes (even one before "ud800") stay as they were.
        {R"js("a\ud83d\ude00b")js", "a\xF0\x9F\x98\x80" "b"},
        {R"js("q\"\\ud800")js", "q\"\\ud800"},
    };
    for (const Case& c : cases) EXPECT_EQ(page_string(context, c.script), c.text) << c.script;
    g_object_unref(context);
}

}  // namespace
}  // namespace tavrine::platform
