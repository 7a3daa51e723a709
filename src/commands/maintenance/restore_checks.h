#pragma once
// What makes a chosen file a backup that restore may put in place. The file itself is judged as SQLite
// reads it where it lies, before anything is copied: its header, SQLite's own check and its schema. The
// staged copy SQLite makes of it is then brought up to date exactly as the program opens its own
// database and checked again, so only a file that opens as the current schema, holding values the
// program can read and would write, goes live.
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
// that mark this program's files, records a version this program knows, and has exactly the schema that
// this program's migrations make for that version.
Status check_chosen_file(Db& db);

// Opens the staged copy with the program's connection settings and runs the migrations on it; then its
// schema must be the current one, every column must hold what the program reads from it, it must pass
// SQLite's whole check (every row held to its CHECK and NOT NULL constraints, every index to its
// table), every reference must resolve and every amount must fit as money; last, every balance is
// derived from its ledger again.
Status bring_staged_copy_up_to_date(const std::filesystem::path& staged);

}  // namespace tavrine
