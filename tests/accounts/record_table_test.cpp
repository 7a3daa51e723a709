#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "commands/accounts/record_table.h"
#include "models/ledger.h"
#include "models/transaction.h"
#include "support/table_records.h"

namespace tavrine {
namespace {

using testing::records_of;

constexpr std::string_view kShared[] = {"account_name", "category_name", "txn_date"};
constexpr std::string_view kLedgerShared[] = {"txn_type", "reference_type"};

Json parsed(const PrewrittenJson& reply) { return Json::parse(reply.text); }

// The table skips the keys of every row and writes repeated texts once; the records made of it again must
// still be, value for value, what the record mapping writes.
TEST(RecordTable, ItsRecordsAreExactlyWhatTheRecordMappingWrites) {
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
    odd.category_name = "caf\xc3\xa9";
    odd.note = "caf\xc3\xa9 \xff broken \x01 \u2028";
    odd.payment_type = "unit \x1f separator";  // a control character in otherwise plain text
    odd.category_id = 4;
    odd.amount = -0.1;
    odd.exchange_rate_used = 1e-7;
    odd.tags = {"a", "b\"c", ""};
    model::Transaction slashed = plain;  // plain text but for its backslashes
    slashed.note = "C:\\Users\\me";
    std::vector<model::Transaction> rows;
    RecordTable<model::Transaction> table(kShared, 0, TextLength::Unknown);
    for (int i = 0; i < 150; ++i) {
        rows.push_back(i % 3 == 0 ? plain : i % 3 == 1 ? odd : slashed);
        table.add(rows.back());
    }
    const PrewrittenJson reply = table.finish_as_records();
    EXPECT_TRUE(reply.layout.table);
    const Json written = parsed(reply);
    EXPECT_EQ(records_of(written), Json::parse(to_json_text(rows)));
    // Each shared text once, in the order first written; a missing one stays null in its row.
    EXPECT_EQ(written["shared"]["2"], Json::array({"Wallet", Json::parse(to_json_text(odd.account_name))}));
    EXPECT_EQ(written["shared"]["6"], Json::array({"caf\xc3\xa9"}));
    EXPECT_TRUE(written["rows"][0][6].is_null());
    EXPECT_FALSE(written["shared"].contains("17"));  // notes are written in every row

    const PrewrittenJson empty = RecordTable<model::Transaction>(kShared, 16, TextLength::Unknown).finish_as_records();
    EXPECT_EQ(records_of(parsed(empty)), Json::array());
    EXPECT_TRUE(empty.layout.row_breaks.empty());

    // A text that outgrows the thread's scratch buffer moves out of it and goes on whole, as does one that
    // was expected to be long; a table left unfinished gives the buffer back, and the next table on the
    // thread starts empty in it.
    model::Transaction long_note = plain;
    long_note.note = std::string(200000, 'n');
    std::vector<model::Transaction> long_rows(kScratchBytes / 200000 + 5, long_note);
    for (const TextLength length : {TextLength::Unknown, TextLength::Long}) {
        {
            RecordTable<model::Transaction> abandoned(kShared, 0, TextLength::Unknown);
            abandoned.add(odd);
        }
        RecordTable<model::Transaction> long_table(kShared, 1000, length);
        for (const auto& row : long_rows) long_table.add(row);
        EXPECT_EQ(records_of(parsed(long_table.finish_as_records())), Json::parse(to_json_text(long_rows)));
    }
    {
        RecordTable<model::Transaction> abandoned(kShared, 0, TextLength::Unknown);
        abandoned.add(long_note);
    }
    RecordTable<model::Transaction> after(kShared, 0, TextLength::Unknown);
    after.add(plain);
    EXPECT_EQ(records_of(parsed(after.finish_as_records())), Json::parse(to_json_text(std::vector{plain})));

    AccountLedgerEntry entry{3, 1, "opening", 0, 0, std::nullopt, std::nullopt, "2024-01-01 10:00:00"};
    RecordTable<AccountLedgerEntry> ledger(kLedgerShared, 0, TextLength::Unknown);
    ledger.add(entry);
    EXPECT_EQ(records_of(parsed(ledger.finish_as_records())), Json::parse(to_json_text(std::vector{entry})));
}

// A field's list stops growing at its most texts: the texts first met after that are written in their rows,
// those already listed still go by index, and the records are the same either way.
TEST(RecordTable, TextsBeyondAFieldsMostAreWrittenInTheirRows) {
    constexpr std::string_view shared[] = {"txn_date", "note"};
    std::vector<model::Transaction> rows;
    RecordTable<model::Transaction> table(shared, 0, TextLength::Unknown);
    const auto add = [&](std::size_t i) {
        model::Transaction row;
        row.id = static_cast<std::int64_t>(rows.size());
        row.txn_date = "2024-01-01";
        row.note = "note " + std::to_string(i);
        row.tags = {"tag " + std::to_string(i)};
        rows.push_back(row);
        table.add(row);
    };
    for (std::size_t i = 0; i < kMostSharedTexts + 100; ++i) add(i);
    add(0);
    add(kMostSharedTexts + 1);
    const Json written = parsed(table.finish_as_records());
    EXPECT_EQ(records_of(written), Json::parse(to_json_text(rows)));
    EXPECT_EQ(written["shared"]["17"].size(), kMostSharedTexts);
    EXPECT_EQ(written["shared"]["20"].size(), kMostSharedTexts);
    const Json& again = written["rows"][kMostSharedTexts + 100];
    EXPECT_EQ(again[17], 0);
    EXPECT_EQ(again[20], 0);
    const Json& late = written["rows"][kMostSharedTexts + 101];
    EXPECT_EQ(late[17], "note " + std::to_string(kMostSharedTexts + 1));
    EXPECT_EQ(late[20], Json::array({"tag " + std::to_string(kMostSharedTexts + 1)}));
}

// Each shared text is listed once, in the order first met, whether it comes again in the next row, after
// others, or after thousands of others have grown the field's list; and every row holds its own text's
// index, texts that start alike or are empty included.
TEST(RecordTable, EachSharedTextIsListedOnceInTheOrderFirstMet) {
    constexpr std::string_view shared[] = {"note"};
    std::vector<std::string> texts = {"b", "b", "a", "b", "", "ab", "a", "a", "abc", "", "b", "ab"};
    for (int i = 0; i < 3000; ++i) {
        texts.push_back("n" + std::to_string(i));
        texts.push_back(texts[static_cast<std::size_t>(i * 7) % texts.size()]);
    }
    std::vector<std::string> listed;
    std::map<std::string, std::size_t> index_of;
    RecordTable<model::Transaction> table(shared, 0, TextLength::Unknown);
    for (const std::string& text : texts) {
        if (index_of.try_emplace(text, listed.size()).second) listed.push_back(text);
        model::Transaction row;
        row.note = text;
        table.add(row);
    }
    const Json written = parsed(table.finish_as_records());
    ASSERT_EQ(written["shared"]["17"], Json(listed));
    const Json& rows = written["rows"];
    ASSERT_EQ(rows.size(), texts.size());
    for (std::size_t r = 0; r < texts.size(); ++r)
        ASSERT_EQ(rows[r][17], index_of.at(texts[r])) << "row " << r << " (" << texts[r] << ")";
}

// The breaks the table notes are where its rows may be cut into parts of whole rows: just past the list's
// "[", after the comma that ends a row (never closer than the break size), and at its "]".
TEST(RecordTable, ItNotesWhereItsRowsMayBeCut) {
    model::Transaction row;
    row.account_name = "Wallet";
    row.txn_date = "2024-01-01";
    RecordTable<model::Transaction> table(kShared, 0, TextLength::Unknown, R"("epoch":3,"full":true,)");
    for (int i = 0; i < 20000; ++i) {
        row.id = i;
        row.note = std::string(static_cast<std::size_t>(i % 97), 'x') + "\"],[";  // brackets inside texts
        table.add(row);
    }
    const PrewrittenJson reply = table.finish_as_members(R"(,"removed":[1,2])");
    EXPECT_FALSE(reply.layout.table);
    const std::string& text = reply.text;
    const std::vector<std::size_t>& breaks = reply.layout.row_breaks;
    ASSERT_GE(breaks.size(), 4u);
    EXPECT_EQ(text.substr(0, breaks.front()).substr(breaks.front() - 8), R"("rows":[)");
    EXPECT_EQ(text.substr(breaks.back(), 12), R"(],"shared":{)");
    for (std::size_t i = 1; i + 1 < breaks.size(); ++i) {
        EXPECT_EQ(text.substr(breaks[i] - 1, 2), ",[") << "break " << i << " is not between two rows";
        EXPECT_GE(breaks[i] - breaks[i - 1], kRowBreakBytes);
        EXPECT_LT(breaks[i] - breaks[i - 1], kRowBreakBytes + 400);
    }
    // Between breaks the text is whole rows.
    std::size_t rows = 0;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        std::string part = text.substr(breaks[i], breaks[i + 1] - breaks[i]);
        if (part.back() == ',') part.pop_back();
        rows += Json::parse("[" + part + "]").size();
    }
    EXPECT_EQ(rows, 20000u);
    const Json record = Json::parse(text);
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"epoch", "full", "fields", "rows", "shared", "removed"}));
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
