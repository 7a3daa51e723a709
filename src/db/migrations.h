#pragma once
// The numbered schema migrations, applied in order and each recorded with the transaction that applies it;
// they finish with the default rows.
#include <cstdint>

#include "db/database.h"

namespace tavrine {

// The schema version this program writes. A file that records a later migration is refused, unchanged:
// this program cannot know what the newer one's tables mean.
inline constexpr int kSchemaVersion = 10;

inline constexpr const char* kNewerDatabase = "This database was made by a newer version of Tavrine";

// Creates the version table when missing, applies every recorded-as-missing migration and then writes
// the default rows (seed_defaults). Fails with the first error text; earlier migrations stay committed.
// Each migration begins IMMEDIATE and reads the applied list again inside its transaction, so two
// programs opening the same new file at once apply each migration once. A file at a version above
// kSchemaVersion fails with kNewerDatabase before anything is written.
Status run_migrations(Db& db);

// The highest applied migration, 0 for a new file. Needs the version table (run_migrations creates it).
Result<std::int64_t> read_schema_version(Db& db);

// Reads only: the highest migration the file records (0 when it has no version table yet), once the
// migrations this program knows are found recorded without a gap.
Result<std::int64_t> recorded_schema_version(Db& db);

// Brings the file up to `last_version` (at most kSchemaVersion) without the default rows: run_migrations'
// first part, and the way tests build a file as an older release left it.
Status migrate_to(Db& db, int last_version);

}  // namespace tavrine
