#pragma once
// Whole copies between open SQLite databases through the online backup API: the restore's staged copy
// is made from the chosen file this way, and written into the live book this way, so the book stays the
// same file and every connection on it sees the new contents at its next read.
#include "db/database.h"

namespace tavrine {

// Every page of `from` into `to`, as one write transaction of `to`: afterwards `to` holds exactly what
// `from` holds, or, after a failure, what it held before. A writer elsewhere holding `to`'s write lock
// is waited for within `to`'s busy timeout; then the copy fails with kBookBusy.
Status copy_pages(Db& from, Db& to);

inline constexpr const char* kBookBusy =
    "another program is writing to the database; try again when it has finished (database is locked)";

}  // namespace tavrine
