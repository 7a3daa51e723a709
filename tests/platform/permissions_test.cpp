/*
 * Checks the gate a page's call to a framework operation passes through. check_operation gets the
 * operation's name and its JSON arguments, and its status is true when the call is allowed and
 * otherwise carries the refusal text in error(). Most names are decided on the name alone, while
 * opener:open_url is also judged by its url argument, which has to match one of a few scope
 * patterns. The refusal texts are compared whole, so rewording one means changing it here too. The
 * wildcard matching is also tested directly, apart from any operation.
 */
#include <gtest/gtest.h>

#include "config/app_config.h"
#include "platform/permissions.h"

namespace tavrine::platform {
namespace {

TEST(Permissions, TheConfiguredTableHoldsNinetyFourOperations) {
    // The sum runs over every module, so adding or removing a single operation anywhere in the
    // table fails here until the number is changed too, while moving one between modules does not.
    std::size_t count = 0;
    for (std::size_t i = 0; i < config::kPermittedModuleCount; ++i) count += config::kPermittedOperations[i].operations.size();
    EXPECT_EQ(count, 94u);
}

TEST(Permissions, OperationsOutsideTheTableAreRefused) {
    struct Case {
        const char* name;
        bool allowed;
    };
    // Both halves of the name have to be there and match exactly: "window:" and ":inner_size" each
    // lack one, and "Window:inner_size" is refused for its capital although window:inner_size is
    // allowed.
    for (auto [name, allowed] : {Case{"window:inner_size", true}, Case{"window:outer_size", true},
                                 Case{"window:theme", true}, Case{"window:toggle_maximize", true},
                                 Case{"app:version", true}, Case{"window:set_title", false},
                                 Case{"window:set_size", false}, Case{"window:close", false},
                                 Case{"window:set_position", false}, Case{"window:hide", false},
                                 Case{"shell:execute", false}, Case{"window:", false}, Case{":inner_size", false},
                                 Case{"Window:inner_size", false}}) {
        EXPECT_EQ(static_cast<bool>(check_operation(name, Json::object())), allowed) << name;
    }
}

TEST(Permissions, EveryNotificationOperationIsRefusedWithItsReason) {
    for (const char* name : {"notification:notify", "notification:request_permission",
                             "notification:is_permission_granted", "notification:show"}) {
        auto status = check_operation(name, Json::object());
        ASSERT_FALSE(status) << name;
        EXPECT_EQ(status.error(), std::string("Framework operation ") + name +
                                      " is not permitted: desktop notifications are sent by the application "
                                      "itself, not by the page");
    }
}

TEST(Permissions, TheOpenerAcceptsOnlyItsScope) {
    struct Case {
        const char* url;
        bool allowed;
    };
    for (auto [url, allowed] : {Case{"https://example.org/releases", true}, Case{"http://example.org", true},
                                Case{"mailto:someone@example.org", true}, Case{"tel:+4912345", true},
                                Case{"https://", true}, Case{"file:///etc/passwd", false}, Case{"/etc/passwd", false},
                                Case{"tavrine://app/index.html", false}, Case{"javascript:alert(1)", false},
                                Case{"HTTPS://example.org", false}, Case{" https://example.org", false},
                                Case{"ftp://example.org", false}, Case{"", false}}) {
        auto status = check_operation("opener:open_url", Json{{"url", url}});
        EXPECT_EQ(static_cast<bool>(status), allowed) << url;
        // An empty url is still a text, so it is refused by the scope with this message and not by
        // the one for a missing url.
        if (!allowed) {
            EXPECT_EQ(status.error(), std::string("Opening ") + url +
                                          " is not permitted: the opener accepts only URLs matching mailto:*, tel:*, "
                                          "http://*, https://*");
        }
    }
}

TEST(Permissions, TheOpenerNeedsAUrlText) {
    // A missing url, a number, a null and arguments that are not even an object all end in the
    // same refusal, so the arguments' shape has to be checked before the url is read as text.
    for (const Json& args : {Json::object(), Json{{"url", 5}}, Json{{"url", nullptr}}, Json::array()}) {
        auto status = check_operation("opener:open_url", args);
        ASSERT_FALSE(status) << args.dump();
        EXPECT_EQ(status.error(), "Framework operation opener:open_url needs a url text");
    }
}

TEST(Permissions, ScopePatterns) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // In "a*c" against "abcbc" the star cannot stop at the first c, which would leave "bc" over;
    // it has to stretch over "bcb" to reach the last one.
    for (auto [pattern, text, matches] :
         {Case{"https://*", "https://a", true}, Case{"https://*", "http://a", false}, Case{"*", "", true},
          Case{"a*b*c", "aXbYc", true}, Case{"a*b*c", "aXbY", false}, Case{"a*c", "abcbc", true},
          Case{"abc", "abcd", false}, Case{"**", "x", true}}) {
        EXPECT_EQ(matches_scope_pattern(pattern, text), matches) << pattern << " ~ " << text;
    }
}

}  // namespace
}  // namespace tavrine::platform
