/*
 * Hands the text of a file named in the environment to the view's content manager as a user
 * script. It has to run before the page is loaded, since a document-start script only reaches
 * documents loaded after it was added.
 */
#include "platform/automation_preload.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/app_context.h"

namespace tavrine::platform {

void add_automation_preload(WebKitWebView* view) {
    const char* path = std::getenv("TAVRINE_AUTOMATION_PRELOAD");
    // An empty value counts as unset and returns without a message.
    if (path == nullptr || *path == '\0') return;
    gchar* source = nullptr;
    GError* error = nullptr;
    if (!g_file_get_contents(path, &source, nullptr, &error)) {
        std::fprintf(stderr, "automation preload not read: %s\n", error->message);
        g_error_free(error);
        return;
    }
    const std::string pattern = std::string(kAppOrigin) + "/*";
    const gchar* allow[] = {pattern.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
    webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);
    // The manager keeps its own reference and the script its own copy of the text.
    webkit_user_script_unref(script);
    g_free(source);
}

}  // namespace tavrine::platform
