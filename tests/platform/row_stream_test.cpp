// A long table's rows streamed to the page while its command still writes them: the table's side
// (commands/accounts/record_table.h) and the kept stream's (platform/large_replies.h).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <libdeflate.h>

#include "commands/accounts/record_table.h"
#include "lib/json.h"
#include "models/ledger.h"
#include "platform/large_replies.h"

namespace tavrine::platform::row_stream_test {
namespace {

// Offered to a table as the bridge offers its stream: keeps what it is handed, or refuses to open.
class RecordingRows : public RowStream {
public:
    explicit RecordingRows(bool accept = true) : accept_(accept) {}
    bool open(std::string_view fields, std::string_view shared_fields) override {
        ++opened;
        this->fields = Json::parse(fields);
        this->shared_fields = Json::parse(shared_fields);
        return accept_;
    }
    void add(RowPart part) override { parts.push_back(std::move(part)); }

    int opened = 0;
    Json fields, shared_fields;
    std::vector<RowPart> parts;

private:
    bool accept_;
};

AccountLedgerEntry entry(std::size_t i) {
    // New shared texts keep coming as the rows go on, so that later parts bring texts of their own.
    // Long rows, so that a few thousand make a list of several parts.
    static const std::string date = "2024-05-17 10:00:00 \"],[" + std::string(300, 'd');
    return AccountLedgerEntry{static_cast<std::int64_t>(i), 1, "kind " + std::to_string(i / 500), -100.25, 5000.5,
                              i % 3 ? "transaction" : "transfer \u20ac", 7, date};
}

// A ledger of `rows` entries written by a command that was offered `stream`; `parts_before_end` receives
// how many parts the stream had before the table was finished.
PrewrittenJson ledger(std::size_t rows, RowStream* stream, std::size_t* parts_before_end = nullptr) {
    static constexpr std::string_view kShared[] = {"txn_type", "reference_type"};
    const OfferRowStream offer(stream);
    RecordTable<AccountLedgerEntry> table(kShared, 0, TextLength::Unknown);
    for (std::size_t i = 0; i < rows; ++i) table.add(entry(i));
    if (parts_before_end) *parts_before_end = static_cast<RecordingRows*>(stream)->parts.size();
    return table.finish_as_records();
}

// The records of a table as the page makes them: each row an object of its fields, shared texts in place.
Json records(const Json& fields, const std::map<std::string, Json>& shared, const Json& values) {
    Json out = Json::array();
    for (std::size_t at = 0; at + fields.size() <= values.size(); at += fields.size()) {
        Json record = Json::object();
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const Json& v = values[at + f];
            auto list = shared.find(std::to_string(f));
            record[fields[f].get<std::string>()] = list != shared.end() && v.is_number_integer() ? list->second.at(v.get<std::size_t>()) : v;
        }
        out.push_back(std::move(record));
    }
    return out;
}

Json records_of_whole(const std::string& text) {
    const Json table = Json::parse(text);
    std::map<std::string, Json> shared;
    for (auto& [field, list] : table.at("shared").items()) shared[field] = list;
    Json values = Json::array();
    for (const Json& row : table.at("rows"))
        for (const Json& v : row) values.push_back(v);
    return records(table.at("fields"), shared, values);
}

std::string inflate(const std::string& packed) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::string out(std::size_t{4} << 20, '\0');
    std::size_t got = 0;
    const libdeflate_result r = libdeflate_zlib_decompress(d, packed.data(), packed.size(), out.data(), out.size(), &got);
    libdeflate_free_decompressor(d);
    out.resize(got);
    return r == LIBDEFLATE_SUCCESS ? out : "(does not inflate)";
}

// Counts the writer's calls from its packing thread; the test's thread is the main thread.
class Packed {
public:
    std::function<void()> notice() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++count_;
            more_.notify_all();
        };
    }
    // Waits until `n` parts are packed in all, then lets the kept stream answer what it holds.
    void wait_for(std::size_t n, LargeReplies& replies, const StreamParts& parts) {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(more_.wait_for(lock, std::chrono::seconds(60), [&] { return count_ >= n; })) << n << " parts";
        lock.unlock();
        replies.stream_packed(parts);
    }

private:
    std::mutex mutex_;
    std::condition_variable more_;
    std::size_t count_ = 0;
};

// What a held request was answered: nothing yet, the part's text, or refused.
struct Answered {
    bool called = false;
    std::optional<std::string> text;
    PartAnswer answer() {
        return [this](std::optional<ReplyPart> part) {
            called = true;
            if (part) text = inflate(std::string(part->view()));
        };
    }
};

std::string path_of(const Json& envelope, std::size_t part) {
    return std::string(kLargeReplyPath) + envelope.at("stream").get<std::string>() + "/" + std::to_string(part);
}

RowPart one_row() {
    const std::string text = R"({"shared":{},"values":[7])";
    return RowPart{text, {text.find("[7")}};
}

std::size_t free_slots(LargeReplies& replies) {
    std::vector<ReplySlot> taken;
    while (ReplySlot slot = replies.try_take_slot()) taken.push_back(std::move(slot));
    return taken.size();
}

// The rows go on before the table is finished, once it is a large reply, and the page, reading each part's
// shared texts before its values, makes exactly the records of the table written whole.
TEST(RowStream, ALongTableHandsItsRowsOnAsItWritesThemAndThePageMakesTheSameRecords) {
    const PrewrittenJson whole = ledger(8000, nullptr);
    ASSERT_GT(whole.text.size(), 2 * kLargeReplyBytes);
    RecordingRows rows;
    std::size_t parts_before_end = 0;
    const PrewrittenJson end = ledger(8000, &rows, &parts_before_end);
    EXPECT_EQ(rows.opened, 1);
    EXPECT_GE(parts_before_end, whole.text.size() / kRowPartBytes - 2);
    EXPECT_TRUE(end.layout.streamed);
    EXPECT_TRUE(end.layout.table);
    EXPECT_EQ(Json::parse(end.text), Json::parse(R"({"fields":)" + rows.fields.dump() + R"(,"rows":[]})"));
    EXPECT_EQ(rows.shared_fields, Json::parse("[2,5]"));

    // Packed as the bridge packs them and read as the page reads them.
    LargeReplies replies;
    auto parts = std::make_shared<StreamParts>();
    Packed packed;
    const Json envelope = Json::parse(replies.keep_stream(parts, replies.try_take_slot(), rows.fields.dump(),
                                                          rows.shared_fields.dump()));
    EXPECT_EQ(envelope.at("fields"), rows.fields);
    {
        StreamWriter writer(parts, packed.notice());
        ASSERT_TRUE(writer.ready());
        const std::size_t count = rows.parts.size();
        for (RowPart& part : rows.parts) writer.add(std::move(part));
        writer.end(R"({"end":)" + end.text + R"(,"table":true})");
        packed.wait_for(count + 1, replies, *parts);
    }
    std::map<std::string, Json> shared;
    Json values = Json::array();
    std::size_t texts_after_first = 0;
    for (std::size_t i = 0;; ++i) {
        auto part = replies.take(path_of(envelope, i));
        ASSERT_TRUE(part) << "part " << i;
        const Json read = Json::parse(inflate(std::string(part->view())));
        if (read.contains("end")) {
            EXPECT_EQ(read.at("end"), Json::parse(end.text));
            break;
        }
        ASSERT_EQ(read.at("values").size() % rows.fields.size(), 0u) << "part " << i;
        for (auto& [field, texts] : read.at("shared").items()) {
            for (const Json& text : texts) shared[field].push_back(text);
            if (i > 0) texts_after_first += texts.size();
        }
        for (const Json& v : read.at("values")) values.push_back(v);
    }
    EXPECT_GT(texts_after_first, 0u) << "texts first used in later parts";
    EXPECT_EQ(records(rows.fields, shared, values), records_of_whole(whole.text));
    EXPECT_EQ(free_slots(replies), kMaxKeptReplies) << "the slot is given back once every part is taken";
}

// A table that stays short never opens the stream, and one whose stream is refused is written whole:
// either way the answer is exactly what an unoffered table writes.
TEST(RowStream, AShortTableOrARefusedStreamGoesTheOldWay) {
    struct Case {
        const char* what;
        std::size_t rows;
        bool accept;
        int opened;
    };
    for (const Case& c : {Case{"a short table", 3, true, 0}, Case{"a long table, refused", 8000, false, 1}}) {
        RecordingRows rows(c.accept);
        const PrewrittenJson offered = ledger(c.rows, &rows);
        const PrewrittenJson plain = ledger(c.rows, nullptr);
        EXPECT_EQ(rows.opened, c.opened) << c.what;
        EXPECT_TRUE(rows.parts.empty()) << c.what;
        EXPECT_FALSE(offered.layout.streamed) << c.what;
        EXPECT_EQ(offered.text, plain.text) << c.what;
        EXPECT_EQ(offered.layout.row_starts, plain.layout.row_starts) << c.what;
    }
}

// A request for a part not yet written waits for it; one past the last part waits until the last is known
// and is then refused; every part goes once, and the slot comes back once all are taken.
TEST(RowStream, ARequestForAPartNotYetWrittenIsHeldUntilItIsPacked) {
    LargeReplies replies;
    auto parts = std::make_shared<StreamParts>();
    Packed packed;
    StreamWriter writer(parts, packed.notice());
    const Json envelope = Json::parse(replies.keep_stream(parts, replies.try_take_slot(), R"(["id","kind"])", "[1]"));
    EXPECT_EQ(envelope.at("open"), true);
    EXPECT_EQ(envelope.at("deflate"), true);
    EXPECT_EQ(envelope.at("shared"), Json::parse("[1]"));

    Answered first, end, past;
    EXPECT_FALSE(replies.take(path_of(envelope, 0)));
    ASSERT_TRUE(replies.hold(path_of(envelope, 0), first.answer()));
    EXPECT_FALSE(replies.hold(path_of(envelope, 0), Answered().answer())) << "a part is asked for once";
    EXPECT_FALSE(first.called);

    const std::string rows = R"({"shared":{"1":["a"]},"values":[1,0],[2,"b"])";
    writer.add(RowPart{rows, {rows.find("[1"), rows.find("[2")}});
    packed.wait_for(1, replies, *parts);
    EXPECT_EQ(first.text, std::optional<std::string>(R"({"shared":{"1":["a"]},"values":[1,0,2,"b"]})"));
    EXPECT_FALSE(replies.take(path_of(envelope, 0))) << "taken already";

    ASSERT_TRUE(replies.hold(path_of(envelope, 1), end.answer()));
    ASSERT_TRUE(replies.hold(path_of(envelope, 2), past.answer()));
    EXPECT_EQ(free_slots(replies), kMaxKeptReplies - 1);
    writer.end(R"({"end":{"fields":["id","kind"],"rows":[]},"table":true})");
    packed.wait_for(2, replies, *parts);
    EXPECT_EQ(end.text, std::optional<std::string>(R"({"end":{"fields":["id","kind"],"rows":[]},"table":true})"));
    EXPECT_TRUE(past.called);
    EXPECT_FALSE(past.text) << "a part past the last is refused";
    EXPECT_FALSE(replies.hold(path_of(envelope, 3), Answered().answer()));
    EXPECT_EQ(free_slots(replies), kMaxKeptReplies);
}

// The command fails after the page was answered with the stream, or its writer goes without an end: the
// page's next part is the error, and nothing is left waiting.
TEST(RowStream, AFailureMidwayEndsTheStreamWithItsErrorText) {
    struct Case {
        const char* what;
        std::optional<std::string> end;  // none: the writer is dropped without an end
        std::string error;
    };
    const Case cases[] = {
        {"the command failed", R"({"error":"Failed to read transactions: disk I/O error"})",
         "Failed to read transactions: disk I/O error"},
        {"no end was written", std::nullopt, "The answer could not be read"},
    };
    for (const Case& c : cases) {
        LargeReplies replies;
        auto parts = std::make_shared<StreamParts>();
        Packed packed;
        const Json envelope = Json::parse(replies.keep_stream(parts, replies.try_take_slot(), R"(["id"])", "[]"));
        Answered error;
        ASSERT_TRUE(replies.hold(path_of(envelope, 1), error.answer())) << c.what;
        {
            StreamWriter writer(parts, packed.notice());
            writer.add(one_row());
            if (c.end) writer.end(*c.end);
        }
        packed.wait_for(2, replies, *parts);
        ASSERT_TRUE(replies.take(path_of(envelope, 0))) << c.what;
        ASSERT_TRUE(error.text) << c.what;
        EXPECT_EQ(Json::parse(*error.text).at("error"), c.error) << c.what;
        EXPECT_EQ(free_slots(replies), kMaxKeptReplies) << c.what;
    }
}

// The page goes while the command still writes: what it held is refused, the slot is given back, and the
// parts written afterwards are dropped without waiting for anyone.
TEST(RowStream, APageGoneMidwayRefusesWhatItHeldAndGivesTheSlotBack) {
    LargeReplies replies;
    auto parts = std::make_shared<StreamParts>();
    Packed packed;
    StreamWriter writer(parts, packed.notice());
    const Json envelope = Json::parse(replies.keep_stream(parts, replies.try_take_slot(), R"(["id"])", "[]"));
    Answered held;
    ASSERT_TRUE(replies.hold(path_of(envelope, 0), held.answer()));
    replies.forget_kept();
    EXPECT_TRUE(held.called);
    EXPECT_FALSE(held.text);
    EXPECT_EQ(free_slots(replies), kMaxKeptReplies);
    writer.add(one_row());
    writer.end(R"({"end":{},"table":true})");
    EXPECT_FALSE(replies.take(path_of(envelope, 0)));
    EXPECT_FALSE(replies.hold(path_of(envelope, 1), Answered().answer()));
}

}  // namespace
}  // namespace tavrine::platform::row_stream_test
