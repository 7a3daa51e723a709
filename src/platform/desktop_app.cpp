/*
 * Reads the user's folders at construction and answers from the stored values later. A restart is
 * only queued here: the main loop runs the handler, and the executable to start is kept under a
 * mutex.
 */
#include "platform/desktop_app.h"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/app_paths.h"

namespace tavrine::platform {

namespace fs = std::filesystem;

DesktopApp::DesktopApp(std::string identifier, std::vector<std::string> args)
    : data_dir_(app_data_dir_for(identifier, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))),
      home_(home_dir_from(std::getenv("HOME"))),
      args_(std::move(args)) {
    if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) downloads_ = fs::path(downloads);
    // Resolved now: after a self-update /proc/self/exe names the replaced file.
    std::error_code ec;
    // With the error code a failed read leaves an empty path instead of throwing.
    exe_at_start_ = fs::read_symlink("/proc/self/exe", ec);
}

fs::path DesktopApp::restart_target() const {
    std::lock_guard lock(installed_mutex_);
    return installed_update_.value_or(exe_at_start_);
}

void DesktopApp::note_installed_update(const fs::path& executable) {
    std::lock_guard lock(installed_mutex_);
    installed_update_ = executable;
}

void DesktopApp::restart() {
    // Queued rather than called, so the handler runs once on the main loop; `this` must still
    // exist by then.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer self) -> gboolean {
            auto* app = static_cast<DesktopApp*>(self);
            if (app->restart_handler_) app->restart_handler_();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

}  // namespace tavrine::platform
