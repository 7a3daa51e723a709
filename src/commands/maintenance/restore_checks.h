#pragma once
// What makes a chosen file a backup that restore may put in place. The file itself is judged by its
// header before anything is copied; the staged copy is then checked and brought up to date exactly as
// the program opens its own database, so only a file that would open as the current schema goes live.
#include <cstdint>
#include <filesystem>

#include "lib/result.h"

namespace tavrine {

inline constexpr const char* kNotSqliteDatabase = "Selected file is not a valid SQLite database";
inline constexpr const char* kNotTavrineBackup = "Selected file is not a valid Tavrine database backup";
inline constexpr const char* kNewerBackup = "This backup was made by a newer version of Tavrine";

// The open file `fd`, `size` bytes long, starts with SQLite's header and is as long as that header says.
// Reads only the header.
Status check_sqlite_header(int fd, std::uint64_t size);

// The file system of `folder` has room for `bytes` more (for an unprivileged writer).
Status check_free_space(const std::filesystem::path& folder, std::uint64_t bytes);

// Read-only: the copy opens, passes the integrity check and has the three tables that mark this program's
// files.
Status check_staged_copy(const std::filesystem::path& staged);

// Opens the copy with the program's connection settings and runs the migrations on it; a newer program's
// file is refused, and afterwards the copy must hold every table of the current schema.
Status bring_staged_copy_up_to_date(const std::filesystem::path& staged);

}  // namespace tavrine
