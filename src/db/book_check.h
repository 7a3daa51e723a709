#pragma once
// One check of a whole book: every figure that is derived from other rows is compared with those rows,
// and every reference with what it names. It reads and never writes, so it may run on the live book (the
// tests run it after every command) and on a staged copy (a restore refuses a file it finds fault with).
//
// What it compares, most basic first:
//   foreign keys     PRAGMA foreign_key_check, row by row;
//   ledger           each account's balance and the sum of its ledger rows; each transaction and exactly
//                    its own ledger rows (its account, its signed amount, both legs of a transfer, the
//                    destination leg equal to the amount when both accounts keep one currency); each
//                    ledger row's producer (the account of an opening row, the transaction of the others);
//   the rest         each debt's balance, borrowed and repaid totals against its movements replayed in
//                    order, and each movement's posted transaction (its account, its direction, and the
//                    movement's amount as its base amount); each bill's paid flag against its
//                    recorded payments; each goal's saved amount against its contributions replayed in
//                    order; every stored amount that its writers hold to the money bound, and every amount
//                    column holding a number.
// Each comparison is one statement over the whole book, so the cost grows with the book, not with the
// number of rows times a statement.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/database.h"

namespace tavrine {

struct BookDisagreement {
    std::string table;
    std::int64_t row_id;
    std::string text;  // a sentence naming the table and the row, as a user could read it
};

// A debt's balance and totals, a goal's saved amount and a bill's paid flag can also be set by hand: their
// edit dialogs store what is typed and record no movement, contribution or payment. A book the program wrote
// itself may therefore differ from its movements there, and a restore must not refuse it for that; it skips
// those comparisons, while the tests, which know every step the book took, keep them.
enum class FiguresSetByHand { Compared, Skipped };

// A restore holds the book it builds to its foreign keys, to the money bound and to a number in every
// amount column by checks of its own, which answer in its own words; it need not pay for them twice.
enum class KeysAndBounds { Checked, CheckedBefore };

// Every disagreement in the book, most basic first (foreign keys, then ledger, then the rest), at most `limit`.
std::vector<BookDisagreement> check_book(Db& db, std::size_t limit = 50,
                                         FiguresSetByHand by_hand = FiguresSetByHand::Compared,
                                         KeysAndBounds keys_and_bounds = KeysAndBounds::Checked);

}  // namespace tavrine
