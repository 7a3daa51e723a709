#pragma once
// The application handle that commands receive: paths of the user's folders and the restart.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_handle.h"

namespace tavrine::platform {

class DesktopApp : public AppHandle {
public:
    // Reads the environment once, on the main thread, before any command can ask.
    DesktopApp(std::string identifier, std::vector<std::string> args);

    Result<std::filesystem::path> app_data_dir() const override { return data_dir_; }
    std::optional<std::filesystem::path> home_dir() const override { return home_; }
    std::optional<std::filesystem::path> download_dir() const override { return downloads_; }

    // Any thread: the main loop ends the window and the process starts again (see restart_target()).
    void restart() override;
    void note_installed_update(const std::filesystem::path& executable) override;
    // Main thread: what restart() hands the work to.
    void on_restart(std::function<void()> handler) { restart_handler_ = std::move(handler); }

    // The executable a restart runs: the one an update installed in this run, else this executable as
    // it was found at start-up.
    std::filesystem::path restart_target() const;
    const std::vector<std::string>& args() const { return args_; }

private:
    Result<std::filesystem::path> data_dir_;
    std::optional<std::filesystem::path> home_;
    std::optional<std::filesystem::path> downloads_;
    std::filesystem::path exe_at_start_;
    std::vector<std::string> args_;
    std::function<void()> restart_handler_;
    mutable std::mutex installed_mutex_;
    std::optional<std::filesystem::path> installed_update_;
};

}  // namespace tavrine::platform
