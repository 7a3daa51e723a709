#pragma once
// The schema a backup must have to become the user's book: exactly what this program's migrations make
// for the version the file records. A file from outside can carry triggers, views and indexes of its own;
// opening it runs nothing, but a trigger fires on the program's own later writes, and a dropped or
// retyped column breaks every read of its table. So every table is compared with its columns and
// foreign keys and CHECK constraints, and every index, trigger and view must be one the migrations make.
#include <cstdint>

#include "db/database.h"

namespace tavrine {

// The first difference between the schema of `db` and what migrations 1..`version` make, as the end of a
// sentence ("it lacks the table bills"); success when there is none. A column, table or index that a
// later migration makes, declared exactly as it makes it, is accepted too (an earlier release that
// stopped half-way through that migration left it; the runner then skips it). The reference for each
// version is built once, by running the migrations on an empty in-memory database.
Status compare_with_migrated_schema(Db& db, int version);

// The first value of the wrong storage class in a column of the current schema, read with typeof(): a
// REAL column holds numbers, an INTEGER column integers, a TEXT column text (NULL is left to the
// constraints), which is what the program's row reader accepts.
Status check_column_types(Db& db);

}  // namespace tavrine
