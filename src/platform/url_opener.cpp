/*
 * Tries the desktop's launchers in turn and stops at the first that starts, keeping the latest
 * start error for the final message.
 */
#include "platform/url_opener.h"

#include <gio/gio.h>

namespace tavrine::platform {

const std::vector<std::vector<std::string>>& url_launchers() {
    static const std::vector<std::vector<std::string>> launchers = {
        {"xdg-open"}, {"gio", "open"}, {"gnome-open"}, {"kde-open"}};
    return launchers;
}

Status open_url(const std::string& url) {
    std::string last_error = "no launcher found";
    for (const auto& launcher : url_launchers()) {
        // Borrowed pointers: the static launcher list and url both outlive the call.
        std::vector<const char*> argv;
        for (const auto& part : launcher) argv.push_back(part.c_str());
        argv.push_back(url.c_str());
        // The argument vector must end in a null pointer.
        argv.push_back(nullptr);
        GError* error = nullptr;
        // GSubprocess reaps the child by itself once it exits; nothing waits for it here.
        GSubprocess* child = g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_NONE, &error);
        if (child != nullptr) {
            // Giving up the reference does not end the child.
            g_object_unref(child);
            return {};
        }
        // Copied before the error that owns it is freed.
        last_error = error->message;
        g_error_free(error);
    }
    return Error{"Failed to open " + url + ": " + last_error};
}

}  // namespace tavrine::platform
