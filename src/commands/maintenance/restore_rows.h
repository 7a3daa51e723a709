#pragma once
// What the rows of a staged copy must hold before it becomes the user's book: nothing the program
// would never write. Each function answers the first fault as the end of a sentence ("the transaction 4
// belongs to the account 9, which does not exist"), or success.
#include "db/database.h"

namespace tavrine {

// Every transaction and ledger row belongs to an account that exists, every ledger row a transaction
// produced names a transaction that exists, and so does every tag link. A transaction of a missing
// account vanishes from every list; a ledger row of a missing transaction counts money no list shows.
Status check_references(Db& db);

// Every amount a writer bounds with fits_in_money (the accounts' stored balances included) is within
// that bound.
Status check_money_figures(Db& db);

// Derives every account's balance from its ledger again, as every write does, inside one database
// transaction; a balance past the money bound refuses the file.
Status rebuild_balances(Db& db);

}  // namespace tavrine
