#pragma once
// Finding the transactions that paying a bill posted. Paying records each in bill_payments, and those
// records decide:
//
// 1. A bill that is not marked paid has no payment to revert.
// 2. A bill with recorded payments reverts every one of them (it may have been paid more than once), so
//    no payment of a bill that is unpaid again remains.
// 3. A bill is paid while a payment of it is recorded: deleting a transaction that is one takes its record
//    with it and sets the bill unpaid when it was the last (the delete command, in accounts, does this).
//
// A book from before payments were recorded links a payment to its bill only by the note
// "Bill Payment: {name}", which every occurrence of a recurring bill shares and a user can also type;
// for a paid bill without a record the payment is told apart as follows:
//
// 4. Candidates are only rows that paying a bill can have written: the note (or a note that continues
//    it, compared like SQL's LIKE with the name's %, _ and \ taken literally), an expense paid by
//    'bank_transfer', a date with a time of day, no recurring rule, the bill's rounded amount and its
//    category, and the bill's account when it names one. A row recorded as some bill's payment is never
//    a candidate, nor one whose note is exactly the payment note of another bill.
// 5. The bill's series is every paid bill without a recorded payment with the same name, rounded amount,
//    category and account. Occurrences are paid in the order they fall due (the next one exists only
//    once this one is paid), so the series in due-date order is matched with the candidates in
//    payment-time order, from the latest end: the latest payment belongs to the latest paid occurrence,
//    the one before to the one before, and so on. When there are fewer candidates than paid occurrences
//    (one was marked paid by hand, or its payment deleted), the pairing is unknown and no payment is
//    taken. A bill left without a match has no payment to revert.
// 6. Only the latest candidates matter, so they are first looked for among the latest few hundred
//    expenses (where a payment usually is); every row of the category is read only when those do not
//    hold as many candidates as the series has paid occurrences.
#include <cstdint>
#include <string>
#include <vector>

#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

std::string bill_payment_note(const std::string& bill_name);

// Records `transaction_id` as the payment of `bill_id`; the database's text on failure.
Status record_bill_payment(Db& db, std::int64_t bill_id, std::int64_t transaction_id);

// The bill's own payments (none, every recorded one, or the one told apart in an older book), in the
// order they were posted; the database's text when the lookup cannot run.
Result<std::vector<std::int64_t>> find_bill_payments(Db& db, std::int64_t bill_id);

}  // namespace tavrine
