#pragma once
// The book a restore puts in place. It is never the chosen file itself: a new file is made by this
// program's own migrations (its tables, its constraints, its collations, its text encoding), and the
// rows of the staged copy are copied into it table by table, naming each column, so that the program's
// own schema judges every row. Whatever else the chosen file declared (a trigger, a view, an index, a
// collation this program lacks, a column declared otherwise) stays behind with the staged copy.
//
// The rows are then held to what the program would write: references resolve, every column holds the
// storage class it is read as, ids stay within what the page reads exactly, a PIN hash is a hash,
// amounts fit as money, balances are derived from the ledger again, and the book check finds nothing.
#include <cstdint>
#include <filesystem>

#include "db/database.h"

namespace tavrine {

// The largest id the page reads exactly (a JavaScript number holds integers up to 2^53).
inline constexpr std::int64_t kLargestShownId = std::int64_t{1} << 53;

// Builds the book at `book` (an empty file) with `page_size`-byte pages from the migrated copy at
// `staged`, and checks it. The answer to a fault is the end of a sentence ("the row 3 of the table
// accounts ..."), or success. A failure leaves `book` to be discarded.
Status build_restored_book(const std::filesystem::path& staged, const std::filesystem::path& book,
                           std::int64_t page_size);

// Raises every id counter of `book` to at least the live book's, so that an id once handed out there
// is never handed out again. Runs under the live connection's lock, right before `book` is written in.
Status keep_live_counters(Db& live, const std::filesystem::path& book);

}  // namespace tavrine
