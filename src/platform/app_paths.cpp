/*
 * Works out per-user paths from values the caller passes in, falling back from the XDG value to
 * the home value and then to the password database. No directory is created here.
 */
#include "platform/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace tavrine::platform {

namespace fs = std::filesystem;

std::optional<fs::path> home_dir_from(const char* home) {
    if (home != nullptr && *home != '\0') return fs::path(home);
    // getpwuid_r, not getpwuid: commands ask from worker threads.
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to report; 16384 bytes are used then.
    std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 with found still null means the user has no entry. pw_dir points into buf, so
    // it is copied into a path before buf is freed.
    if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0')
        return fs::path(found->pw_dir);
    return std::nullopt;
}

std::optional<fs::path> user_data_dir(const char* xdg_data_home, const char* home) {
    if (xdg_data_home != nullptr && fs::path(xdg_data_home).is_absolute()) return fs::path(xdg_data_home);
    auto base = home_dir_from(home);
    if (!base) return std::nullopt;
    return *base / ".local" / "share";
}

Result<fs::path> app_data_dir_for(std::string_view identifier, const char* xdg_data_home, const char* home) {
    auto base = user_data_dir(xdg_data_home, home);
    if (!base) return Error{"the user's data directory is unknown (neither XDG_DATA_HOME nor a home directory is set)"};
    // An identifier starting with a slash would replace the base, so it must be relative.
    return *base / fs::path(identifier);
}

fs::path installed_executable(const fs::path& home) { return home / ".local" / "bin" / "tavrine"; }

}  // namespace tavrine::platform
