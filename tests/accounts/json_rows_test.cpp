#include <gtest/gtest.h>

#include "commands/accounts/transaction_json.h"
#include "models/ledger.h"
#include "models/transaction.h"

namespace tavrine {
namespace {

// The list writer skips re-escaping the keys of every row; its text must still be, byte for byte,
// what the record mapping writes.
TEST(JsonRows, ListTextIsExactlyTheRecordMapping) {
    model::Transaction plain;
    plain.id = 1;
    plain.account_name = "Wallet";
    plain.amount = 12.5;
    plain.base_amount = 1000;
    plain.txn_date = "2024-01-01";
    model::Transaction odd = plain;
    odd.id = -9;
    odd.account_name = "quote \" back \\ tab \t nul";
    odd.account_name.push_back('\0');
    odd.note = "caf\xc3\xa9 \xff broken \x01 \u2028";
    odd.category_id = 4;
    odd.amount = -0.1;
    odd.exchange_rate_used = 1e-7;
    odd.tags = {"a", "b\"c", ""};
    std::vector<model::Transaction> rows;
    JsonRowsText text(0);
    for (int i = 0; i < 150; ++i) {  // more than one batch
        rows.push_back(i % 2 ? odd : plain);
        text.add(rows.back());
    }
    EXPECT_EQ(text.finish().text, to_json_text(rows));
    EXPECT_EQ(JsonRowsText(16).finish().text, "[]");

    AccountLedgerEntry entry{3, 1, "opening", 0, 0, std::nullopt, std::nullopt, "2024-01-01 10:00:00"};
    JsonRowsText ledger(0);
    ledger.add(entry);
    EXPECT_EQ(ledger.finish().text, to_json_text(std::vector{entry}));
}

}  // namespace
}  // namespace tavrine
