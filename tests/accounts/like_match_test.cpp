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

// As SQL, long_like answers NULL when either side is NULL, and each row is matched with its own pattern
// when the pattern is a column rather than one bound value.
TEST(LikePattern, AsSqlEachRowTakesItsOwnPatternAndNullGivesNull) {
    testing::TestApp app;
    {
        auto db = app.db();
        ASSERT_TRUE(register_long_like(*db).ok());
    }
    EXPECT_EQ(app.scalar(
        "WITH v(n, p, t) AS (VALUES (1, 'a%', 'Ab'), (2, 'b%', 'Ab'), (3, '%B', 'ab'), (4, '_', '\xC3\xA9'),"
        " (5, NULL, 'ab'), (6, '%', NULL), (7, '%', ''), (8, 'a_c', 'abc'), (9, 'a_c', 'ac'))"
        " SELECT group_concat(coalesce(long_like(p, t), 'null'), ',') FROM (SELECT * FROM v ORDER BY n)"),
              "1,0,1,1,null,null,1,1,0");
}

}  // namespace
}  // namespace tavrine
