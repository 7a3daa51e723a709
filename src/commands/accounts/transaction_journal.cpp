/*
 * Keeps a change log of the transaction list in TEMP tables that triggers fill, and tells a reader
 * whether the log can bring it up to date from where it last stopped. Call current_journal first:
 * it checks the log, resets it if a check fails, and gives the epoch and highest seq.
 * journal_answers then tests the reader's cursor against that state, and only after a yes does
 * journal_ids_after give the ids to fetch again. The log lives and dies with its connection, while
 * the epoch counter is shared by the whole process.
 */
#include "commands/accounts/transaction_journal.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "db/row_reader.h"

namespace tavrine {

namespace {

// Past this many entries a reset is cheaper than the journal: readers take the whole list once more.
constexpr std::int64_t kMaxJournalEntries = 200000;

// Epochs are unique within the process, so a connection opened afresh (after a restore) never answers a
// cursor of the connection before it.
std::atomic<std::int64_t> g_next_epoch{1};

// A NULL id is a reset mark: after it, any row may have changed.
constexpr JournalObject kJournalObjects[] = {
    {"txn_journal", "CREATE TEMP TABLE IF NOT EXISTS txn_journal (seq INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER)"},
    {"txn_journal_state",
     "CREATE TEMP TABLE IF NOT EXISTS txn_journal_state (epoch INTEGER NOT NULL, data_version INTEGER NOT NULL)"},
    {"txn_journal_insert",
     "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_insert AFTER INSERT ON main.transactions BEGIN"
     " INSERT INTO txn_journal (id) VALUES (new.id); END"},
    {"txn_journal_update",
     "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_update AFTER UPDATE ON main.transactions BEGIN"
     " INSERT INTO txn_journal (id) VALUES (old.id);"
     " INSERT INTO txn_journal (id) SELECT new.id WHERE new.id IS NOT old.id; END"},
    {"txn_journal_delete",
     "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_delete AFTER DELETE ON main.transactions BEGIN"
     " INSERT INTO txn_journal (id) VALUES (old.id); END"},
    {"txn_journal_tag_insert",
     "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_tag_insert AFTER INSERT ON main.transaction_tags BEGIN"
     " INSERT INTO txn_journal (id) VALUES (new.transaction_id); END"},
    {"txn_journal_tag_update",
     "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_tag_update AFTER UPDATE ON main.transaction_tags BEGIN"
     " INSERT INTO txn_journal (id) VALUES (old.transaction_id);"
     " INSERT INTO txn_journal (id) VALUES (new.transaction_id); END"},
    {"txn_journal_tag_delete",
     "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_tag_delete AFTER DELETE ON main.transaction_tags BEGIN"
     " INSERT INTO txn_journal (id) VALUES (old.transaction_id); END"},
    // Balances change with every posting and are not part of a transaction's record: only what the
    // list shows of an account, a category or a tag resets.
    {"txn_journal_accounts_update",
     "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_accounts_update AFTER UPDATE ON main.accounts"
     " WHEN new.id IS NOT old.id OR new.name IS NOT old.name OR new.currency IS NOT old.currency BEGIN"
     " INSERT INTO txn_journal (id) VALUES (NULL); END"},
    {"txn_journal_accounts_delete",
     "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_accounts_delete AFTER DELETE ON main.accounts BEGIN"
     " INSERT INTO txn_journal (id) VALUES (NULL); END"},
    {"txn_journal_categories_update",
     "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_categories_update AFTER UPDATE ON main.categories"
     " WHEN new.id IS NOT old.id OR new.name IS NOT old.name OR new.icon IS NOT old.icon"
     " OR new.color IS NOT old.color BEGIN INSERT INTO txn_journal (id) VALUES (NULL); END"},
    {"txn_journal_categories_delete",
     "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_categories_delete AFTER DELETE ON main.categories BEGIN"
     " INSERT INTO txn_journal (id) VALUES (NULL); END"},
    {"txn_journal_tags_update",
     "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_tags_update AFTER UPDATE ON main.tags"
     " WHEN new.id IS NOT old.id OR new.name IS NOT old.name BEGIN INSERT INTO txn_journal (id) VALUES (NULL); END"},
    {"txn_journal_tags_delete",
     "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_tags_delete AFTER DELETE ON main.tags BEGIN"
     " INSERT INTO txn_journal (id) VALUES (NULL); END"},
};

// TEMP triggers fire only for writes made through their own connection. SQLite changes this number
// when another connection commits and leaves it alone for this connection's own commits, so a
// difference means writes the journal did not see.
Result<std::int64_t> data_version(Db& db) { return db.query_int64("PRAGMA data_version"); }

// Whether every object of the list is there.
Result<bool> journal_complete(Db& db, std::span<const JournalObject> objects) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT name FROM sqlite_temp_master"));
    std::vector<std::string> present;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        TAV_ASSIGN(std::string name, column_text(stmt, 0));
        present.push_back(std::move(name));
    }
    // Compares names only: an object with the right name but another definition passes. Extra
    // names in the schema do no harm.
    return std::all_of(objects.begin(), objects.end(), [&](const JournalObject& object) {
        return std::find(present.begin(), present.end(), object.name) != present.end();
    });
}

// Makes what is missing, forgets every entry and starts a new epoch at the file's current data version.
Result<JournalState> reset_journal(Db& db, std::span<const JournalObject> objects) {
    // The tables must exist before the statements below empty them. IF NOT EXISTS leaves objects
    // already there untouched, so a partly missing journal is completed.
    for (const JournalObject& object : objects) TAV_TRY(db.exec(std::string(object.create_sql).c_str()));
    // Read before it is stored: if another connection commits in between, the stored number is
    // already old and the next check resets again instead of missing that commit.
    TAV_ASSIGN(std::int64_t version, data_version(db));
    TAV_TRY(db.run("DELETE FROM txn_journal"));
    TAV_TRY(db.run("DELETE FROM txn_journal_state"));
    // fetch_add gives the value before the addition, so the first epoch is 1 and the default epoch
    // 0 of JournalState is never handed out.
    const std::int64_t epoch = g_next_epoch.fetch_add(1);
    TAV_TRY(db.run("INSERT INTO txn_journal_state (epoch, data_version) VALUES (?1, ?2)", epoch, version));
    // AUTOINCREMENT does not reuse the seq of deleted entries, so the next entry may be 501 rather
    // than 1. Either way it lies after 0.
    return JournalState{epoch, 0};
}

}  // namespace

std::span<const JournalObject> journal_objects() { return kJournalObjects; }

Result<JournalState> current_journal(Db& db, std::span<const JournalObject> objects) {
    TAV_ASSIGN(bool complete, journal_complete(db, objects));
    // Making the missing object again is not enough: while a trigger was gone, writes passed
    // unrecorded, so the old entries have to go too. This check also comes first because the
    // queries below need both tables.
    if (!complete) return reset_journal(db, objects);
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT epoch, data_version FROM txn_journal_state"));
    TAV_ASSIGN(bool row, stmt.step());
    // The table can exist without its row, for example when a reset stopped between its DELETE and
    // its INSERT.
    if (!row) return reset_journal(db, objects);
    JournalState state;
    std::int64_t stored_version = 0;
    RowReader r(stmt);
    TAV_TRY(r.int64(0, state.epoch).int64(1, stored_version).status());
    TAV_ASSIGN(std::int64_t version, data_version(db));
    if (version != stored_version) return reset_journal(db, objects);
    // Counts entries, not distinct transactions: one row edited three times adds three. Exactly
    // 200000 entries are still kept.
    TAV_ASSIGN(std::int64_t entries, db.query_int64("SELECT count(*) FROM txn_journal"));
    if (entries > kMaxJournalEntries) return reset_journal(db, objects);
    // max() over an empty table is NULL, which becomes 0, the same last_seq a reset reports.
    TAV_ASSIGN(state.last_seq, db.query_int64("SELECT coalesce(max(seq), 0) FROM txn_journal"));
    return state;
}

// With state {7, 40}, cursor (7, 38) is answered if entries 39 and 40 both hold ids, and refused
// if either is a reset mark. (7, 40) is answered with nothing new; (6, 38) and (7, 41) are
// refused, as neither is a position in this journal.
Result<bool> journal_answers(Db& db, const JournalState& state, std::int64_t epoch, std::int64_t seq) {
    if (epoch != state.epoch || seq > state.last_seq) return false;
    // A mark at or before the cursor does not count, since the reader was already past it.
    TAV_ASSIGN(std::int64_t marks,
               db.query_int64("SELECT count(*) FROM txn_journal WHERE seq > ?1 AND id IS NULL", seq));
    return marks == 0;
}

// Entries 39, 40 and 41 for ids 12, 5 and 12, read after 38, give 5 and 12. An id may belong to a
// deleted transaction, so finding no row for it means it is gone. Reset marks are not filtered out
// here, which is why journal_answers has to come first.
Result<std::vector<std::int64_t>> journal_ids_after(Db& db, std::int64_t after_seq) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT DISTINCT id FROM txn_journal WHERE seq > ?1 ORDER BY id"));
    stmt.bind_all(after_seq);
    std::vector<std::int64_t> ids;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        TAV_ASSIGN(std::int64_t id, column_int64(stmt, 0));
        ids.push_back(id);
    }
    return ids;
}

}  // namespace tavrine
