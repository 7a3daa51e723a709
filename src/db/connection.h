#pragma once
// Finding tavrine.db in the application data directory and opening it ready for use.
#include <memory>
#include <string>

#include "db/database.h"
#include "lib/app_handle.h"

namespace tavrine {

// The path of tavrine.db; creates the data directory and carries over a legacy varneloth.db.
Result<std::string> get_db_path(const AppHandle& app);

// Opens, applies the connection pragmas, migrates and writes the default rows. A file made by a newer
// program fails with kNewerDatabase (migrations.h) and is left as it was.
Result<std::unique_ptr<Db>> init_database(const std::string& path);

// The six connection pragmas, busy_timeout first.
Status apply_connection_pragmas(Db& db);

// The command connection's page cache, as `PRAGMA cache_size` takes it (negative: KiB), and SQLite's own
// default, for a read that passes a whole table once and gains nothing from keeping its pages.
inline constexpr const char* kConnectionCacheSize = "PRAGMA cache_size = -20000";
inline constexpr const char* kOnePassCacheSize = "PRAGMA cache_size = -2000";

// "path" with backslash escapes for quotes, backslashes and control characters.
std::string quoted_path(const std::string& path);

}  // namespace tavrine
