#pragma once
// A realistic personal book for measurements: years of salaries, rent, groceries, transfers and card
// spending over accounts in three currencies, with categories and tags. Rows are written as the
// commands write them (transaction, signed ledger rows, tag links), then every balance is rebuilt.
#include <cstdint>

#include "db/database.h"
#include "lib/result.h"

namespace tavrine::bench {

struct BookSize {
    std::int64_t transactions = 100000;
    int accounts = 20;
    int years = 10;
    unsigned seed = 20240601;
};

// Fills a migrated, empty database (accounts, exchange rates, extra categories and tags, transactions).
Status generate_book(Db& db, const BookSize& size);

}  // namespace tavrine::bench
