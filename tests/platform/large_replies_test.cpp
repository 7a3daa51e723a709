#include "platform/large_replies.h"

#include <gtest/gtest.h>

#include <set>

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
    const KeptReply kept = keep_large_reply("[1,2,3]");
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
    const KeptReply kept = keep_large_reply(text);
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

TEST(LargeReplies, OnlyTheNewestFewAreKeptAndTokensDiffer) {
    std::vector<KeptReply> kept;
    std::set<std::string> tokens;
    for (int i = 0; i < 12; ++i) {
        kept.push_back(keep_large_reply(std::to_string(i)));
        tokens.insert(kept.back().token);
    }
    EXPECT_EQ(tokens.size(), kept.size());
    EXPECT_EQ(take(part_path(kept[0], 0)), std::nullopt);
    EXPECT_EQ(take(part_path(kept[11], 0)), std::optional<std::string>("11"));
}

}  // namespace
}  // namespace tavrine::platform
