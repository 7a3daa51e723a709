#pragma once
// The journal behind the transaction list's changes (transaction_changes.h): TEMP tables and triggers on
// the reading connection. The triggers note the id of every transaction inserted, edited or deleted and
// of every tag link added or removed, inside the writer's own database transaction (a rolled-back write
// leaves no entry). A change that many rows show at once (an account's or category's name, a tag's name, a
// deleted account or category) writes a reset mark instead.
//
// The journal starts afresh (a new epoch) when it cannot be trusted: an object of it has gone missing (a
// table dropped and made again), another connection committed on the same file (PRAGMA data_version
// tells), or it has grown past its bound.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

struct JournalObject {
    std::string_view name;
    std::string_view create_sql;  // makes it when it is missing
};

// Every object of the journal: the one list both its making and its check read.
std::span<const JournalObject> journal_objects();

struct JournalState {
    std::int64_t epoch = 0;
    std::int64_t last_seq = 0;
};

// The journal as it stands, made afresh first when it cannot be trusted. `objects` is the journal's own
// list; a test may add to it.
Result<JournalState> current_journal(Db& db, std::span<const JournalObject> objects = journal_objects());

// True when a cursor (`epoch`, `seq`) can be answered with the entries after it.
Result<bool> journal_answers(Db& db, const JournalState& state, std::int64_t epoch, std::int64_t seq);

// The ids the entries after `after_seq` name, ascending, each once.
Result<std::vector<std::int64_t>> journal_ids_after(Db& db, std::int64_t after_seq);

}  // namespace tavrine
