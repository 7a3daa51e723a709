#include <gtest/gtest.h>

#include <cmath>
#include <utility>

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
    for (int i = 0; i < 150; ++i) {
        rows.push_back(i % 2 ? odd : plain);
        text.add(rows.back());
    }
    EXPECT_EQ(text.finish().text, to_json_text(rows));
    EXPECT_EQ(JsonRowsText(16).finish().text, "[]");

    // A text that outgrows the thread's kept room moves out of it and goes on whole, as does one that was
    // expected to be long; a list left unfinished gives the room back, and the next list on the thread
    // starts empty in it.
    model::Transaction long_note = plain;
    long_note.note = std::string(200000, 'n');
    std::vector<model::Transaction> long_rows(kKeptRoomBytes / 200000 + 5, long_note);
    for (const TextLength length : {TextLength::Unknown, TextLength::Long}) {
        {
            JsonRowsText abandoned(0);
            abandoned.add(odd);
        }
        JsonRowsText long_text(1000, length);
        for (const auto& row : long_rows) long_text.add(row);
        EXPECT_EQ(long_text.finish().text, to_json_text(long_rows));
    }
    {
        JsonRowsText abandoned(0);
        abandoned.add(long_note);
    }
    JsonRowsText after(0);
    after.add(plain);
    EXPECT_EQ(after.finish().text, to_json_text(std::vector{plain}));

    AccountLedgerEntry entry{3, 1, "opening", 0, 0, std::nullopt, std::nullopt, "2024-01-01 10:00:00"};
    JsonRowsText ledger(0);
    ledger.add(entry);
    EXPECT_EQ(ledger.finish().text, to_json_text(std::vector{entry}));
}

// The writer's own texts, byte for byte: escapes, invalid UTF-8 replaced byte by byte, valid sequences and
// DEL as they stand, and texts longer than the writer's buffer.
TEST(JsonRows, WriterTextsAreExact) {
    const std::string long_text = std::string(1500, 'x') + "\"" + std::string(1500, 'y');
    const std::pair<std::string, std::string> strings[] = {
        {"plain", "\"plain\""},
        {"quote \" back \\", "\"quote \\\" back \\\\\""},
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {std::string("\x01\x1f\x7f\0", 4), "\"\\u0001\\u001f\x7f\\u0000\""},
        {"caf\xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x98\x80\""},
        {"\xff broken \xc3", "\"\xef\xbf\xbd broken \xef\xbf\xbd\""},
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {long_text, "\"" + std::string(1500, 'x') + "\\\"" + std::string(1500, 'y') + "\""},
    };
    for (const auto& [text, expected] : strings) {
        JsonWriter w;
        w.string(text);
        EXPECT_EQ(w.take(), expected) << expected.substr(0, 40);
    }
    JsonWriter w;
    w.begin_array();
    for (double v : {5.0, -0.1, std::nan("")}) {
        w.next();
        w.number(v);
    }
    w.next();
    w.integer(INT64_MIN);
    w.end_array();
    EXPECT_EQ(w.take(), "[5.0,-0.1,null,-9223372036854775808]");
}

}  // namespace
}  // namespace tavrine
