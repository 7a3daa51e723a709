#include "db/book_mark.h"

#include <random>
#include <string>

namespace tavrine {

namespace {

Result<std::int64_t> read_mark(Db& db) { return db.query_int64("PRAGMA user_version"); }

}  // namespace

Status mark_book_replaced(Db& db) {
    TAV_ASSIGN(const std::int64_t current, read_mark(db));
    std::random_device source;
    std::uniform_int_distribution<std::int32_t> pick(1, INT32_MAX);
    std::int64_t next = pick(source);
    while (next == current) next = pick(source);
    // A pragma takes no bound parameter; the value is a number this function chose.
    return db.exec(("PRAGMA user_version = " + std::to_string(next)).c_str());
}

Result<BookChanges> notice_book_changes(Db& db, std::optional<BookSeen>& seen) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT (SELECT data_version FROM pragma_data_version),"
                                     " (SELECT user_version FROM pragma_user_version)"));
    TAV_ASSIGN(const bool row, stmt.step());
    if (!row) return Error{Db::kNoRows};
    const BookSeen now{stmt.int64(0), stmt.int64(1)};
    BookChanges changes;
    // An unchanged data version means no other connection committed: a mark that moved meanwhile is this
    // program's own (its wipe), which its page has reloaded after already.
    if (seen && seen->data_version != now.data_version) {
        changes.changed = true;
        changes.replaced = seen->mark != now.mark;
    }
    seen = now;
    return changes;
}

}  // namespace tavrine
