#pragma once
// Where the program keeps its files, computed the way the desktop expects (XDG base directories).
#include <filesystem>
#include <optional>
#include <string_view>

#include "lib/result.h"

namespace tavrine::platform {

// The user's data directory: XDG_DATA_HOME when it is an absolute path, otherwise ".local/share" in
// the home directory. Relative values are ignored, as the XDG rules require.
std::optional<std::filesystem::path> user_data_dir(const char* xdg_data_home, const char* home);

// The per-user application data directory for `identifier`, or the resolver's error text.
Result<std::filesystem::path> app_data_dir_for(std::string_view identifier, const char* xdg_data_home,
                                               const char* home);

// The home directory: HOME when set and not empty, otherwise the account's entry in the password database.
std::optional<std::filesystem::path> home_dir_from(const char* home);

// The executable that an update installs, which a restart runs when it exists.
std::filesystem::path installed_executable(const std::filesystem::path& home);

}  // namespace tavrine::platform
