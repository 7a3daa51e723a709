#pragma once
// A chosen backup read through SQLite exactly as it lies, its write-ahead log included, with nothing
// written beside it.
//
// SQLite reads only through descriptors the caller opened: a file renamed over the chosen path later
// changes nothing that is read, so what is checked is what is copied. The connection is read-only,
// takes no file locks and keeps the log's index in its own memory (exclusive locking mode), so neither
// a "-shm" nor a "-wal" is ever created next to the chosen file, and the log is never checkpointed into
// it. A book copied while a program ran has its newest rows in that log; they are read as SQLite reads
// them, committed transactions only.
#include <memory>

#include "db/database.h"

namespace tavrine {

// Descriptors opened read-only by the caller: the chosen file, and the "-wal" beside it or -1 when there
// is none. Both must stay open for as long as the connection lives.
struct ChosenBookFiles {
    int book = -1;
    int log = -1;
};

// sqlite3_db_config for one on/off setting: sets it, and reports the setting now in force through `now`.
using DbConfig = int (*)(sqlite3* db, int op, int on, int* now);
int real_db_config(sqlite3* db, int op, int on, int* now);

// The settings under which a connection may read a file from outside: a schema it does not trust (its
// triggers and views may call no function with side effects) and defensive mode (no writes that could
// corrupt a file). The setting in force is read back; a refusal stops with a text naming it.
Status distrust_schema(Db& db, DbConfig config = real_db_config);

// A read-only connection that reads those two descriptors and nothing else (no temporary files either).
// The schema of the file is not trusted: it may call no function while it is read.
Result<std::unique_ptr<Db>> open_chosen_book(const ChosenBookFiles& files, DbConfig config = real_db_config);

}  // namespace tavrine
