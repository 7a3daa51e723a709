#include <gtest/gtest.h>

#include <random>

#include "commands/accounts/like_match.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

// Short patterns and texts over a small alphabet (both cases, a two-byte character, both wildcards):
// the matcher for long patterns answers exactly what SQLite's LIKE answers.
TEST(LikePattern, AnswersWhatLikeAnswers) {
    testing::TestApp app;
    auto db = app.db();
    const std::vector<std::string> alphabet = {"a", "A", "b", "\xC3\xA9", "%", "_"};
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1), length(0, 7);
    const auto random_text = [&](bool wildcards) {
        std::string out;
        for (std::size_t n = length(rng); n > 0; --n) {
            const std::string& c = alphabet[letter(rng)];
            out += !wildcards && (c == "%" || c == "_") ? "b" : c;
        }
        return out;
    };
    for (int i = 0; i < 3000; ++i) {
        const std::string pattern = random_text(true), text = random_text(false);
        auto like = db->query_int64("SELECT ?2 LIKE ?1", pattern, text);
        ASSERT_TRUE(like.ok()) << like.error();
        EXPECT_EQ(LikePattern(pattern).matches(text), *like == 1) << "'" << text << "' LIKE '" << pattern << "'";
    }
}

}  // namespace
}  // namespace tavrine
