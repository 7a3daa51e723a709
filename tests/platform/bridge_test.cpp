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

std::string evaluate(JSCContext* context, const std::string& script) {
    JSCValue* value = jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size()));
    JSCException* exception = jsc_context_get_exception(context);
    std::string text = exception ? std::string("threw: ") + jsc_exception_get_message(exception) : exact_page_string(value);
    jsc_context_clear_exception(context);
    g_object_unref(value);
    return text;
}

// The script built from the pages' source, with its settings filled in here, installs the bridge in a page
// of the application's origin and posts each call with the secret.
TEST(Bridge, TheInjectedScriptInstallsTheBridgeWithItsSettingsFilledIn) {
    const std::string script = bridge_script("0123456789abcdef");
    ASSERT_FALSE(script.empty()) << "no bridge script is embedded";
    for (const char* setting : {"@SECRET@", "@SCHEME@", "@HOST@", "@HANDLER@", "@REPLIES@"})
        EXPECT_EQ(script.find(setting), std::string::npos) << setting;

    JSCContext* context = jsc_context_new();
    const std::string page = R"js(
      var posted = [];
      var window = { location: { protocol: "tavrine:", host: "app" },
        webkit: { messageHandlers: { tavrine: { postMessage: function (m) {
          posted.push(m); return Promise.resolve('{"ok":true,"value":1}'); } } } } };
      window.top = window;
      "")js";
    ASSERT_EQ(evaluate(context, page), "");
    ASSERT_EQ(evaluate(context, script + "\n;\"\""), "");
    EXPECT_EQ(evaluate(context, R"js(window.__TAVRINE_IPC__.invoke("get_tags", { a: 1 }); JSON.stringify(posted))js"),
              R"([["0123456789abcdef","get_tags","{\"a\":1}"]])");
    g_object_unref(context);
}

TEST(Bridge, FrameworkOperationsAnswerUnreadableArgumentsWithATextOfTheirOwn) {
    const Bridge::OperationRunner echo = [](const std::string&, const Json& args) -> Result<Json> {
        if (args.contains("throw")) return Json(args.at("missing").get<std::string>());  // throws out_of_range
        return args;
    };
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"b\":1}";
    const auto error_of = [&](const std::string& args) {
        auto r = run_framework_operation(echo, "window:title", args);
        return r ? "ran: " + r->dump() : r.error();
    };
    EXPECT_EQ(error_of(R"({"url":"x"})"), R"(ran: {"url":"x"})");
    EXPECT_EQ(error_of(R"({"zzz":1e400})").rfind("invalid args for `window:title`: ", 0), 0u);
    EXPECT_EQ(error_of(deep), "invalid args for `window:title`: values are nested deeper than 256 levels");
    EXPECT_NE(error_of(R"({"throw":1})").find("key 'missing' not found"), std::string::npos);
    EXPECT_EQ(error_of(std::string(kMaxArgumentBytes + (std::size_t{1} << 20), ' ')),
              "The data sent to window:title is too large (33.0 MB; a call may send at most 32 MB)");
}

}  // namespace
}  // namespace tavrine::platform
