#pragma once
// The parts of a CSV import too large for one call, held on the connection until the import call that
// names them. At most one import is staged at a time: starting another drops it. The staged rows live
// in TEMP tables, so they never reach the book file and vanish with the connection; the token and the
// next expected part are kept beside them, so a reopened connection simply knows no token.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.h"
#include "lib/result.h"
#include "models/csv_import.h"

namespace tavrine {

// The refusal of a part or an import whose token is not the one staged (another import started since,
// a part failed, or the program was restarted).
inline constexpr const char* kCsvStagingGone =
    "The earlier parts of this import are no longer held (a part failed or another import started): "
    "nothing was imported";

// Adds one part. The first part (no token) drops whatever was staged and starts anew; every later part
// must carry the token and the next part number. A part that is refused or cannot be stored drops the
// whole staging, so no later part or import can complete a file with a hole in it.
Result<CsvStaged> stage_csv_part(Db& db, const CsvStagePart& part);

// Calls `each` with every row staged under `token`, in order. Fails with kCsvStagingGone when `token`
// is not the staged one; a failure of `each` stops the reading and is returned.
Status for_each_staged_row(Db& db, std::string_view token, const std::function<Status(const CsvParsedRow&)>& each);

// Forgets the staging when `token` names it (nothing happens otherwise); the rows are deleted.
Status drop_csv_staging(Db& db, std::string_view token);

}  // namespace tavrine
