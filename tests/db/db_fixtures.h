#pragma once
// Helpers for the database tests: files as an older release left them, and a structural description
// of a schema that two databases can be compared by.
#include <filesystem>
#include <memory>
#include <string>

#include "db/database.h"

namespace tavrine::testing {

// Opens a file with the connection pragmas, as init_database does, but without migrating it.
std::unique_ptr<Db> open_configured(const std::filesystem::path& path);

// A file at schema version `version`: only the first `version` migrations applied, no default rows.
std::unique_ptr<Db> open_at_version(const std::filesystem::path& path, int version);

// The rows of a query as "a|b" lines joined by '\n' (NULL as "NULL"); fails the test on an SQL error.
std::string rows(Db& db, const std::string& sql);

// Runs statements; fails the test on an error.
void exec(Db& db, const std::string& sql);

// Tables (kind, columns with type, NOT NULL, default and key, foreign keys with their actions, CHECKs)
// and indexes (columns, uniqueness, origin), one fact per line, SQLite's own tables left out.
std::string describe_schema(Db& db);

// describe_schema of tests/db/expected_schema.sql loaded into an empty database.
std::string expected_schema_description();

}  // namespace tavrine::testing
