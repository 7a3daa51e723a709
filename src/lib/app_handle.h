#pragma once
// What commands that "receive the application handle" may ask of the running application.
// The desktop layer implements it; tests use a fake with temporary folders.
#include <filesystem>
#include <optional>

#include "lib/result.h"

namespace tavrine {

class AppHandle {
public:
    virtual ~AppHandle() = default;
    // The per-user application data directory (XDG_DATA_HOME/com.tavrine.desktop).
    virtual Result<std::filesystem::path> app_data_dir() const = 0;
    virtual std::optional<std::filesystem::path> home_dir() const = 0;
    virtual std::optional<std::filesystem::path> download_dir() const = 0;
    // Ends this process and starts the installed executable again; hands the work to the main loop.
    virtual void restart() = 0;
    // Any thread: an update has just put `executable` in place, so a later restart() runs that file.
    virtual void note_installed_update(const std::filesystem::path& executable) = 0;
};

}  // namespace tavrine
