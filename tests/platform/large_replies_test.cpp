#include "platform/large_replies.h"

#include <gtest/gtest.h>

#include <set>

namespace tavrine::platform {
namespace {

TEST(LargeReplies, AKeptReplyIsServedOnceUnderItsOwnTokenOnly) {
    const std::string token = keep_large_reply("[1,2,3]");
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    const std::string path = std::string(kLargeReplyPath) + token;

    for (const std::string& other : {std::string("/__reply__/") + std::string(32, '0'), std::string("/index.html"),
                                     path + "x", std::string("/__reply__/../") + token, token})
        EXPECT_EQ(take_large_reply(other), std::nullopt) << other;
    EXPECT_EQ(take_large_reply(path), std::optional<std::string>("[1,2,3]"));
    EXPECT_EQ(take_large_reply(path), std::nullopt);
}

TEST(LargeReplies, OnlyTheNewestFewAreKeptAndTokensDiffer) {
    std::vector<std::string> tokens;
    for (int i = 0; i < 12; ++i) tokens.push_back(keep_large_reply(std::to_string(i)));
    EXPECT_EQ(std::set<std::string>(tokens.begin(), tokens.end()).size(), tokens.size());
    EXPECT_EQ(take_large_reply(std::string(kLargeReplyPath) + tokens[0]), std::nullopt);
    EXPECT_EQ(take_large_reply(std::string(kLargeReplyPath) + tokens[11]), std::optional<std::string>("11"));
}

}  // namespace
}  // namespace tavrine::platform
