#include "platform/large_replies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "lib/json.h"
#include "platform/bridge.h"
#include "platform/reply_tables.h"
#include "table_records.h"

namespace tavrine::platform {
namespace {

std::string part_path(const KeptReply& kept, std::size_t part) {
    return std::string(kLargeReplyPath) + kept.token + "/" + std::to_string(part);
}

std::optional<std::string> take(const std::string& path) {
    auto part = take_large_reply(path);
    if (!part) return std::nullopt;
    return std::string(part->view());
}

TEST(LargeReplies, AKeptReplyIsServedOnceUnderItsOwnTokenOnly) {
    const KeptReply kept = keep_large_reply("[1,2,3]", wait_for_reply_place());
    ASSERT_EQ(kept.token.size(), 32u);
    EXPECT_EQ(kept.token.find_first_not_of("0123456789abcdef"), std::string::npos);
    ASSERT_EQ(kept.parts, 1u);
    const std::string path = part_path(kept, 0);

    for (const std::string& other :
         {std::string("/__reply__/") + std::string(32, '0') + "/0", std::string("/index.html"), path + "x",
          std::string(kLargeReplyPath) + kept.token, std::string(kLargeReplyPath) + kept.token + "/",
          std::string(kLargeReplyPath) + kept.token + "/1", std::string(kLargeReplyPath) + kept.token + "/-0",
          std::string("/__reply__/../") + kept.token + "/0", kept.token})
        EXPECT_EQ(take(other), std::nullopt) << other;
    EXPECT_EQ(take(path), std::optional<std::string>("[1,2,3]"));
    EXPECT_EQ(take(path), std::nullopt);
}

TEST(LargeReplies, ALongReplyIsCutBetweenCharactersAndEachPartIsGivenOnce) {
    // Three-byte characters throughout, so that an even cut would fall inside one.
    std::string text;
    while (text.size() < 5 * kLargeReplyBytes) text += "\xe2\x82\xac";
    const KeptReply kept = keep_large_reply(text, wait_for_reply_place());
    ASSERT_GT(kept.parts, 1u);

    std::string joined;
    for (std::size_t i = kept.parts; i-- > 0;) {  // in any order, as the page's fetches finish
        auto part = take(part_path(kept, i));
        ASSERT_TRUE(part) << i;
        ASSERT_FALSE(part->empty());
        EXPECT_EQ(static_cast<unsigned char>((*part)[0]), 0xe2u) << "part " << i << " starts inside a character";
        EXPECT_EQ(take(part_path(kept, i)), std::nullopt);
        joined.insert(0, *part);
    }
    EXPECT_EQ(joined, text);
}

// What the page's bridge ends up with for a command's answer `json`, the way the bridge carries it: the
// path chosen on the command's thread, the text kept and its parts fetched, the table built back into
// records.
Json page_receives(const std::string& json, bool* streamed) {
    OutgoingReply reply = prepare_reply(json);
    *streamed = reply.large;
    const Json envelope =
        Json::parse(reply.large ? keep_as_stream(std::move(reply)) : reply_envelope(true, reply.json));
    if (!envelope.contains("stream")) return envelope.at("value");
    const KeptReply kept{envelope.at("stream").get<std::string>(), envelope.at("parts").get<std::size_t>()};
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < kept.parts; ++i) {
        auto part = take(part_path(kept, i));
        if (!part) throw std::runtime_error("part " + std::to_string(i) + " is missing");
        parts.push_back(*part);
    }
    Json value;
    if (envelope.value("rows", false)) {
        // As the page's bridge reads it: the record from the first and last parts, the rows from each
        // part between on its own.
        value = Json::parse(parts.front() + parts.back());
        for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
            std::string rows = parts[i];
            if (rows.ends_with(',')) rows.pop_back();
            for (Json& row : Json::parse("[" + rows + "]")) value["rows"].push_back(std::move(row));
        }
    } else {
        std::string joined;
        for (const std::string& part : parts) joined += part;
        value = Json::parse(joined);
    }
    return envelope.value("table", false) ? records_of(value) : value;
}

// A list of `rows` records of one account, every record the same length, `note` in each.
std::string ledger_like_list(std::size_t rows, const std::string& note) {
    std::string out = "[";
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string n = std::to_string(100000 + i % 800000);  // six digits
        out += i ? "," : "";
        out += R"({"id":)" + n + R"(,"account_id":1,"txn_type":"expense","amount":-)" + std::to_string(100 + i % 800) +
               R"(.25,"balance_after":)" + n + R"(.5,"reference_type":"transaction","reference_id":)" + n +
               R"(,"txn_date":"2024-05-17 10:00:00","note":")" + note + n + "\"}";
    }
    return out + "]";
}

TEST(LargeReplies, WhateverItsSizeThePageReceivesWhatTheCommandAnswered) {
    // The fewest rows that reach the threshold: n rows are n * (row + 1) + 1 bytes long.
    const std::size_t row = ledger_like_list(1, "n").size() - 2;
    const std::size_t just_over = (kLargeReplyBytes - 1 + row) / (row + 1);
    ASSERT_LT(ledger_like_list(just_over - 1, "n").size(), kLargeReplyBytes);
    ASSERT_GE(ledger_like_list(just_over, "n").size(), kLargeReplyBytes);

    struct Case {
        const char* what;
        std::string json;
        bool streamed;
    };
    const Case cases[] = {
        {"a short list", ledger_like_list(3, "n"), false},
        {"a list one row short of the threshold", ledger_like_list(just_over - 1, "n"), false},
        // Its table is a third of its size: it still goes through the scheme, marked as a table.
        {"a list just over the threshold", ledger_like_list(just_over, "n"), true},
        {"a list whose table is over the threshold too", ledger_like_list(just_over / 2, std::string(400, 'x')), true},
        {"a long text that is no list", "{\"text\":\"" + std::string(kLargeReplyBytes, 'y') + "\"}", true},
    };
    std::string under = cases[2].json, over = cases[3].json;
    ASSERT_TRUE(rows_as_table(under) && rows_as_table(over));
    ASSERT_LT(under.size(), kLargeReplyBytes) << cases[2].what;
    ASSERT_GE(over.size(), kLargeReplyBytes) << cases[3].what;
    for (const Case& c : cases) {
        bool streamed = false;
        EXPECT_EQ(page_receives(c.json, &streamed), Json::parse(c.json)) << c.what;
        EXPECT_EQ(streamed, c.streamed) << c.what;
    }
}

// A record like the transaction list's changes: a few members around a long list of rows.
std::string changes_like(std::size_t rows, const std::string& after_rows = R"(,"shared":{"0":["x"]},"removed":[])") {
    std::string out = R"({"epoch":1,"seq":2,"full":true,"fields":["id","note"],"rows":[)";
    for (std::size_t i = 0; i < rows; ++i)
        out += (i ? "," : "") + std::string("[") + std::to_string(i) + R"(,"\u00e9t\"e ],[ )" + std::to_string(i) + "\u20ac\"]";
    return out + "]" + after_rows + "}";
}

TEST(LargeReplies, ARecordWithALongListOfRowsIsCutBetweenRows) {
    const std::size_t many = 60000;  // some 2.4 MB: several parts of rows
    struct Case {
        const char* what;
        std::string json;
        bool cut_between_rows;
    };
    const Case cases[] = {
        {"the changes of a long list", changes_like(many), true},
        {"a long list of records, made a table", ledger_like_list(many, "n"), true},
        {"rows last in the record", changes_like(many, ""), true},
        {"a second list named rows after it", changes_like(many, R"(,"rows":[])"), false},
        {"rows that are no list", R"({"rows":")" + std::string(2 * kLargeReplyBytes, 'r') + "\"}", false},
        {"rows only deeper down", R"({"inner":)" + changes_like(many) + "}", false},
        {"an empty list of rows beside a long text",
         R"({"rows":[],"text":")" + std::string(2 * kLargeReplyBytes, 't') + "\"}", false},
    };
    for (const Case& c : cases) {
        bool streamed = false;
        EXPECT_EQ(page_receives(c.json, &streamed), Json::parse(c.json)) << c.what;
        EXPECT_TRUE(streamed) << c.what;
        const OutgoingReply reply = prepare_reply(c.json);
        EXPECT_EQ(reply.row_parts, c.cut_between_rows) << c.what;
        if (!reply.row_parts) continue;
        const std::string& text = reply.json;
        const std::vector<std::size_t>& cuts = reply.cuts;
        ASSERT_GE(cuts.size(), 5u) << c.what << ": a head, a tail and more than one part of rows";
        EXPECT_EQ(text[cuts[1] - 1], '[') << c.what;
        EXPECT_EQ(text[cuts[cuts.size() - 2]], ']') << c.what;
        for (std::size_t i = 2; i + 2 < cuts.size(); ++i) {
            EXPECT_EQ(text[cuts[i] - 1], ',') << c.what << ": part " << i - 1 << " ends inside a row";
            EXPECT_EQ(text[cuts[i]], text[cuts[1]]) << c.what << ": part " << i << " starts inside a row";
        }
    }
}

TEST(LargeReplies, OneReplyTooManyWaitsForAPlaceAndNoneThePageMayFetchIsDropped) {
    std::vector<KeptReply> kept;
    std::set<std::string> tokens;
    for (std::size_t i = 0; i < kMaxKeptReplies; ++i) {
        kept.push_back(keep_large_reply(std::to_string(i), wait_for_reply_place()));
        tokens.insert(kept.back().token);
    }
    EXPECT_EQ(tokens.size(), kept.size());

    // The next large answer waits on its command's thread while every place is held.
    const std::string list = ledger_like_list(20000, "n");
    ASSERT_GE(list.size(), kLargeReplyBytes);
    std::promise<void> prepared;
    std::future<void> done = prepared.get_future();
    std::optional<OutgoingReply> reply;
    std::thread command([&] {
        reply = prepare_reply(list);
        prepared.set_value();
    });
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // Every kept reply is still there; taking one frees its place for the waiting answer.
    EXPECT_EQ(take(part_path(kept[0], 0)), std::optional<std::string>("0"));
    EXPECT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    command.join();
    ASSERT_TRUE(reply && reply->large && reply->place);
    // Handed to the page, which takes it whole.
    const Json stream = Json::parse(keep_as_stream(std::move(*reply)));
    const KeptReply answer{stream.at("stream").get<std::string>(), stream.at("parts").get<std::size_t>()};
    for (std::size_t i = 0; i < answer.parts; ++i) EXPECT_TRUE(take(part_path(answer, i))) << i;
    for (std::size_t i = 1; i < kMaxKeptReplies; ++i)
        EXPECT_EQ(take(part_path(kept[i], 0)), std::optional<std::string>(std::to_string(i)));
}

TEST(LargeReplies, RepliesOfAPageThatIsGoneAreForgottenAndTheirPlacesGivenBack) {
    std::vector<KeptReply> kept;
    for (std::size_t i = 0; i < kMaxKeptReplies; ++i)
        kept.push_back(keep_large_reply(std::to_string(i), wait_for_reply_place()));
    forget_kept_replies();
    for (const KeptReply& k : kept) EXPECT_EQ(take(part_path(k, 0)), std::nullopt);
    // All the places are free: as many are taken again without waiting.
    auto again = std::async(std::launch::async, [] {
        std::vector<ReplyPlace> places;
        for (std::size_t i = 0; i < kMaxKeptReplies; ++i) places.push_back(wait_for_reply_place());
        return places;
    });
    EXPECT_EQ(again.wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

}  // namespace
}  // namespace tavrine::platform
