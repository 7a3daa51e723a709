#include "platform/large_replies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>

#include <libdeflate.h>

#include "commands/accounts/record_table.h"
#include "lib/json.h"
#include "models/ledger.h"
#include "platform/bridge.h"

namespace tavrine::platform {
namespace {

std::string part_path(const KeptReply& kept, std::size_t part) {
    return std::string(kLargeReplyPath) + kept.token + "/" + std::to_string(part);
}

std::optional<std::string> take(LargeReplies& replies, const std::string& path) {
    auto part = replies.take(path);
    if (!part) return std::nullopt;
    return std::string(part->view());
}

TEST(LargeReplies, AKeptReplyIsServedOnceUnderItsOwnTokenOnly) {
    LargeReplies replies;
    const KeptReply kept = replies.keep("[1,2,3]", replies.try_take_slot());
    ASSERT_EQ(kept.token.size(), 32u);
    EXPECT_EQ(kept.token.find_first_not_of("0123456789abcdef"), std::string::npos);
    ASSERT_EQ(kept.parts, 1u);
    const std::string path = part_path(kept, 0);

    for (const std::string& other :
         {std::string("/__reply__/") + std::string(32, '0') + "/0", std::string("/index.html"), path + "x",
          std::string(kLargeReplyPath) + kept.token, std::string(kLargeReplyPath) + kept.token + "/",
          std::string(kLargeReplyPath) + kept.token + "/1", std::string(kLargeReplyPath) + kept.token + "/-0",
          std::string("/__reply__/../") + kept.token + "/0", kept.token})
        EXPECT_EQ(take(replies, other), std::nullopt) << other;
    EXPECT_EQ(take(replies, path), std::optional<std::string>("[1,2,3]"));
    EXPECT_EQ(take(replies, path), std::nullopt);
}

TEST(LargeReplies, ALongReplyIsCutBetweenCharactersAndEachPartIsGivenOnce) {
    LargeReplies replies;
    // Three-byte characters throughout, so that an even cut would fall inside one.
    std::string text;
    while (text.size() < 5 * kLargeReplyBytes) text += "\xe2\x82\xac";
    const KeptReply kept = replies.keep(text, replies.try_take_slot());
    ASSERT_GT(kept.parts, 1u);

    std::string joined;
    for (std::size_t i = kept.parts; i-- > 0;) {  // in any order, as the page's fetches finish
        auto part = take(replies, part_path(kept, i));
        ASSERT_TRUE(part) << i;
        ASSERT_FALSE(part->empty());
        EXPECT_EQ(static_cast<unsigned char>((*part)[0]), 0xe2u) << "part " << i << " starts inside a character";
        EXPECT_EQ(take(replies, part_path(kept, i)), std::nullopt);
        joined.insert(0, *part);
    }
    EXPECT_EQ(joined, text);
}

// A part as the page reads it: inflated, at most `size` bytes long.
std::string inflate(const std::string& packed, std::size_t size) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::string out(size, '\0');
    std::size_t got = 0;
    const libdeflate_result r = libdeflate_zlib_decompress(d, packed.data(), packed.size(), out.data(), size, &got);
    libdeflate_free_decompressor(d);
    out.resize(got);
    return r == LIBDEFLATE_SUCCESS ? out : "(does not inflate)";
}

// A ledger of `rows` entries as the command writes it: one table, its row breaks noted.
PrewrittenJson ledger_table(std::size_t rows, std::size_t note_bytes = 0) {
    static constexpr std::string_view kShared[] = {"txn_type", "reference_type"};
    RecordTable<AccountLedgerEntry> table(kShared, 0, TextLength::Unknown);
    AccountLedgerEntry e{0, 1, "expense", -100.25, 5000.5, "transaction", 7, "2024-05-17 10:00:00"};
    for (std::size_t i = 0; i < rows; ++i) {
        e.id = static_cast<std::int64_t>(i);
        // Brackets and commas inside a text, as a row's own would be.
        e.txn_date = "2024-05-17 10:00:00" + (note_bytes > 4 ? "\"],[" + std::string(note_bytes - 4, 'n') : "");
        table.add(e);
    }
    return table.finish_as_records();
}

// What the page's bridge is told of an answer: the envelope of its path.
Json envelope_of(LargeReplies& replies, OutgoingReply reply) {
    if (!reply.large) return Json::parse(reply_envelope(true, reply.json, reply.table));
    Json stream = Json::parse(replies.keep_as_stream(std::move(reply)));
    const KeptReply kept{stream.at("stream").get<std::string>(), stream.at("parts").get<std::size_t>()};
    for (std::size_t i = 0; i < kept.parts; ++i) EXPECT_TRUE(take(replies, part_path(kept, i))) << i;
    return stream;
}

// A table is marked as one on either path, also when it is just under the threshold, so that the page's
// bridge always makes its records again; a reply goes through the scheme from the threshold on, marked as
// cut around its rows when its writer noted row breaks, so that the page reads it rows at a time as it arrives.
TEST(LargeReplies, WhateverItsSizeATableIsMarkedAsOneOnItsWay) {
    LargeReplies replies;
    const PrewrittenJson small = ledger_table(3);
    PrewrittenJson just_under = small, at_threshold = small;
    just_under.text.insert(just_under.text.size() - 1, ",\"pad\":\"" + std::string(kLargeReplyBytes - small.text.size() - 10, 'p') + "\"");
    at_threshold.text.insert(at_threshold.text.size() - 1, ",\"pad\":\"" + std::string(kLargeReplyBytes - small.text.size() - 9, 'p') + "\"");
    ASSERT_EQ(just_under.text.size(), kLargeReplyBytes - 1);
    ASSERT_EQ(at_threshold.text.size(), kLargeReplyBytes);
    struct Case {
        const char* what;
        PrewrittenJson reply;
        bool streamed;
        bool rows = false;  // cut around its rows
    };
    const Case cases[] = {
        {"a short table", small, false},
        {"a table one byte short of the threshold", just_under, false},
        {"a table at the threshold", at_threshold, true, true},
        {"a long table", ledger_table(40000), true, true},
        {"a long text that is no table", PrewrittenJson{"{\"text\":\"" + std::string(kLargeReplyBytes, 'y') + "\"}"}, true},
    };
    for (const Case& c : cases) {
        const Json envelope = envelope_of(replies, replies.prepare(c.reply));
        EXPECT_EQ(envelope.contains("stream"), c.streamed) << c.what;
        EXPECT_EQ(envelope.value("table", false), c.reply.layout.table) << c.what;
        EXPECT_EQ(envelope.value("rows", false), c.rows) << c.what;
        EXPECT_EQ(envelope.value("values", false), c.rows) << c.what;  // the writer notes where rows begin
        EXPECT_EQ(envelope.value("deflate", false), c.streamed) << c.what;
        if (!c.streamed) {
            EXPECT_EQ(envelope.at("value"), Json::parse(c.reply.text)) << c.what;
        }
    }
}

TEST(LargeReplies, AReplyWithNotedRowBreaksIsCutBetweenRowsIntoPartsOfAtLeastThePartSize) {
    LargeReplies replies;
    const PrewrittenJson table = ledger_table(60000, 20);  // some 5 MB
    const OutgoingReply reply = replies.prepare(table);
    ASSERT_TRUE(reply.large && reply.row_parts && reply.table);
    const std::vector<std::size_t>& cuts = reply.cuts;
    const std::vector<std::size_t>& breaks = table.layout.row_breaks;
    ASSERT_GE(cuts.size(), 6u) << "a head, a tail and more than one part of rows";
    EXPECT_EQ(cuts.front(), 0u);
    EXPECT_EQ(cuts[1], breaks.front());
    EXPECT_EQ(cuts[cuts.size() - 2], breaks.back());
    EXPECT_EQ(cuts.back(), table.text.size());
    for (std::size_t i = 2; i + 2 < cuts.size(); ++i) {
        EXPECT_NE(std::find(breaks.begin(), breaks.end(), cuts[i]), breaks.end()) << "cut " << i << " is no row break";
        EXPECT_GE(cuts[i] - cuts[i - 1], kRowPartBytes) << "part " << i - 1;
        EXPECT_LT(cuts[i] - cuts[i - 1], kRowPartBytes + kRowBreakBytes + 400) << "part " << i - 1;
    }
    // Each part goes deflated: the head and the tail inflate to the text between their cuts, each part
    // between to the values of its rows in order, without the rows' brackets.
    ASSERT_TRUE(reply.values_only);
    ASSERT_EQ(reply.packed.size(), cuts.size() - 1);
    const std::size_t parts = cuts.size() - 1;
    std::size_t packed_bytes = 0;
    std::size_t values = 0;
    for (std::size_t i = 0; i < parts; ++i) {
        const std::size_t size = cuts[i + 1] - cuts[i];
        std::string text = table.text.substr(cuts[i], size);
        const std::string inflated = inflate(reply.packed[i], size);
        packed_bytes += reply.packed[i].size();
        if (i == 0 || i + 1 == parts) {
            EXPECT_EQ(inflated, text) << "part " << i;
            continue;
        }
        if (text.back() == ',') text.pop_back();
        Json flat = Json::array();
        for (const Json& row : Json::parse("[" + text + "]"))
            for (const Json& value : row) flat.push_back(value);
        EXPECT_EQ(Json::parse(inflated), flat) << "part " << i;
        values += flat.size();
    }
    EXPECT_EQ(values, 60000u * 8u);
    EXPECT_LT(packed_bytes, table.text.size() / 3);

    // A very long reply is cut into a bounded number of parts.
    PrewrittenJson huge{"{\"rows\":[" + std::string(std::size_t{96} << 20, 'x') + "]}"};
    for (std::size_t at = 9; at < huge.text.size() - 2; at += kRowBreakBytes) huge.layout.row_breaks.push_back(at);
    huge.layout.row_breaks.push_back(huge.text.size() - 2);
    EXPECT_LE(replies.prepare(std::move(huge)).cuts.size(), kMaxRowParts + 3);

    // A single row past the threshold is a part of rows of its own, between the head and the tail.
    const PrewrittenJson one_row = ledger_table(1, kLargeReplyBytes);
    ASSERT_EQ(one_row.layout.row_breaks.size(), 2u);
    const OutgoingReply single = replies.prepare(one_row);
    EXPECT_TRUE(single.row_parts);
    EXPECT_EQ(single.cuts, (std::vector<std::size_t>{0, one_row.layout.row_breaks[0], one_row.layout.row_breaks[1],
                                                     one_row.text.size()}));
}

TEST(LargeReplies, OneReplyTooManyWaitsForASlotAndNoneThePageMayFetchIsDropped) {
    LargeReplies replies;
    std::vector<KeptReply> kept;
    std::set<std::string> tokens;
    for (std::size_t i = 0; i < kMaxKeptReplies; ++i) {
        ReplySlot slot = replies.try_take_slot();
        ASSERT_TRUE(slot) << "slot " << i;
        kept.push_back(replies.keep(std::to_string(i), std::move(slot)));
        tokens.insert(kept.back().token);
    }
    EXPECT_EQ(tokens.size(), kept.size());
    EXPECT_FALSE(replies.try_take_slot()) << "a slot beyond the last";

    // The next large answer waits on its command's thread while every slot is held.
    const PrewrittenJson list = ledger_table(20000);
    ASSERT_GE(list.text.size(), kLargeReplyBytes);
    std::promise<OutgoingReply> prepared;
    std::future<OutgoingReply> done = prepared.get_future();
    std::thread command([&] { prepared.set_value(replies.prepare(list)); });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (replies.slot_waiters() == 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(replies.slot_waiters(), 1u);
    // Waiting, and nothing can end its wait but a slot given back.
    EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // Every kept reply is still there; taking one gives its slot to the waiting answer.
    EXPECT_EQ(take(replies, part_path(kept[0], 0)), std::optional<std::string>("0"));
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    command.join();
    OutgoingReply reply = done.get();
    ASSERT_TRUE(reply.large && reply.slot);
    // Handed to the page, which takes it whole.
    const Json stream = Json::parse(replies.keep_as_stream(std::move(reply)));
    const KeptReply answer{stream.at("stream").get<std::string>(), stream.at("parts").get<std::size_t>()};
    for (std::size_t i = 0; i < answer.parts; ++i) EXPECT_TRUE(take(replies, part_path(answer, i))) << i;
    for (std::size_t i = 1; i < kMaxKeptReplies; ++i)
        EXPECT_EQ(take(replies, part_path(kept[i], 0)), std::optional<std::string>(std::to_string(i)));
}

TEST(LargeReplies, RepliesOfAPageThatIsGoneAreForgottenAndTheirSlotsGivenBack) {
    LargeReplies replies;
    std::vector<KeptReply> kept;
    for (std::size_t i = 0; i < kMaxKeptReplies; ++i)
        kept.push_back(replies.keep(std::to_string(i), replies.try_take_slot()));
    EXPECT_FALSE(replies.try_take_slot());
    replies.forget_kept();
    for (const KeptReply& k : kept) EXPECT_EQ(take(replies, part_path(k, 0)), std::nullopt);
    // Every slot is free again.
    std::vector<ReplySlot> again;
    for (std::size_t i = 0; i < kMaxKeptReplies; ++i) {
        again.push_back(replies.try_take_slot());
        EXPECT_TRUE(again.back()) << "slot " << i;
    }
}

// A slot that is given another gives its own back; the one it was moved from holds nothing.
TEST(LargeReplies, ASlotGivenAnotherGivesItsOwnBack) {
    LargeReplies replies;
    ReplySlot held = replies.try_take_slot();
    held = replies.try_take_slot();
    ReplySlot moved;
    moved = std::move(held);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(held);
    std::vector<ReplySlot> rest;
    while (ReplySlot slot = replies.try_take_slot()) rest.push_back(std::move(slot));
    EXPECT_EQ(rest.size(), kMaxKeptReplies - 1);
}

// Once the window is gone, a command waiting for a slot stops waiting with none, and no later one waits.
// Closing is for good, so it is watched in a process of its own.
TEST(LargeRepliesDeathTest, ClosingTheSlotsEndsEveryWait) {
    LargeReplies replies;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the watched process: ends it at once, naming what went wrong, whatever still waits.
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::_Exit(1);
    };
    EXPECT_EXIT(
        {
            std::vector<ReplySlot> held;
            while (ReplySlot slot = replies.try_take_slot()) held.push_back(std::move(slot));
            std::future<bool> waited =
                std::async(std::launch::async, [&replies] { return static_cast<bool>(replies.wait_for_slot()); });
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (replies.slot_waiters() == 0 && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (replies.slot_waiters() != 1) fail("no command waits for a slot");
            replies.close_slots();
            if (waited.wait_for(std::chrono::seconds(60)) != std::future_status::ready) fail("the wait goes on");
            if (waited.get()) fail("the waiting command was given a slot");
            held.clear();  // slots given back after closing are given to no one
            if (replies.wait_for_slot() || replies.try_take_slot()) fail("a slot is given after closing");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavrine::platform
