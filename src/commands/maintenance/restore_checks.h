#pragma once
// What makes a chosen file one that restore may read. The file itself is judged as SQLite reads it where
// it lies, before anything is copied: its header, SQLite's own check, its version and its text encoding.
// The staged copy SQLite makes of it is then brought up to date as the program opens its own database;
// its rows become a book of this program in restore_book.h.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

inline constexpr const char* kNotSqliteDatabase = "Selected file is not a valid SQLite database";
inline constexpr const char* kNotTavrineBackup = "Selected file is not a valid Tavrine database backup";
inline constexpr const char* kNewerBackup = "This backup was made by a newer version of Tavrine";

// The open file `fd`, `size` bytes long, starts with SQLite's header and is as long as that header says.
// Reads only the header.
Status check_sqlite_header(int fd, std::uint64_t size);

// The room left for an unprivileged writer on the file system of `folder`; nothing when it cannot say.
std::optional<std::uint64_t> available_space(const std::filesystem::path& folder);

// The chosen file, read through `db` (chosen_book.h): it passes SQLite's quick check, has the tables
// that mark this program's files, records a version this program knows, and keeps its text in UTF-8.
Status check_chosen_file(Db& db);

// Runs the migrations on the staged copy, as the program opens its own file, so that an older file has
// the tables and columns its rows are copied from (restore_book.h).
Status migrate_staged_copy(const std::filesystem::path& staged);

}  // namespace tavrine
