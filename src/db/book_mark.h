#pragma once
// How a program learns that another program changed the book they share. SQLite's data version, read on
// this program's connection, moves exactly when another connection has committed to the file since the
// last read; this program's own writes leave it alone. A program that replaces the whole book (a restore,
// a wipe) also leaves a mark in it: a new value of the file header's user version, which nothing else in
// the program uses and which a backup carries like any other header field, so the mark must be written
// after the book's pages are in place. A window that sees the mark move reloads its page as after a
// restore of its own, instead of reloading only what its page shows.
#include <optional>

#include "db/book_state.h"
#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

// Leaves the mark: a value other than the one the book holds now (random, so a value once seen is not
// handed out again by chance but for one in two thousand million). Call it on the connection that wrote
// the replaced book, inside the replacing transaction where there is one; it writes only the header.
Status mark_book_replaced(Db& db);

// Whether another connection changed the book since `seen` was taken, and whether one of those changes
// left the mark; `seen` moves to what the book holds now. The first call only takes `seen` and reports
// no change. When nothing changed it reads two header values and nothing else.
struct BookChanges {
    bool changed = false;
    bool replaced = false;
};
Result<BookChanges> notice_book_changes(Db& db, std::optional<BookSeen>& seen);

}  // namespace tavrine
