#pragma once
// The numbered schema migrations, applied in order and each recorded with the transaction that applies it;
// they finish with the default rows.
#include <cstdint>

#include "db/database.h"

namespace tavrine {

// The schema version this program writes; a file at a higher version is opened without any migration.
inline constexpr int kSchemaVersion = 9;

// Creates the version table when missing, applies every recorded-as-missing migration and then writes
// the default rows (seed_defaults). Fails with the first error text; earlier migrations stay committed.
Status run_migrations(Db& db);

// What run_migrations_unless_newer found.
enum class MigrationOutcome {
    UpToDate,          // the file now has every migration of this program
    NewerThanProgram,  // the file records a migration this program does not know; nothing was applied
};

// run_migrations for a file that must not come from a newer program (a backup being restored): a file
// that records a version above kSchemaVersion is answered NewerThanProgram and left as it was.
Result<MigrationOutcome> run_migrations_unless_newer(Db& db);

// The highest applied migration, 0 for a new file. Needs the version table (run_migrations creates it).
Result<std::int64_t> read_schema_version(Db& db);

// Brings the file up to `last_version` (at most kSchemaVersion) without the default rows: run_migrations'
// first part, and the way tests build a file as an older release left it.
Status migrate_to(Db& db, int last_version);

}  // namespace tavrine
