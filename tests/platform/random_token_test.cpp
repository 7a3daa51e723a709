#include "platform/random_token.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tavrine::platform {
namespace {

// Every byte of a secret or token is drawn afresh from the system's source: one made from another would
// leave a token far easier to guess than its length says.
TEST(RandomToken, EveryByteIsDrawnAfreshAsTwoLowerCaseHexDigits) {
    for (const std::size_t bytes : {0u, 1u, 5u, 16u}) EXPECT_EQ(random_hex(bytes).size(), 2 * bytes) << bytes;
    const std::string text = random_hex(512);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    std::set<std::string> values;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) values.insert(text.substr(i, 2));
    // 512 bytes drawn at random take some 220 of the 256 values, and fewer than 150 practically never.
    EXPECT_GT(values.size(), 150u) << text;
    // Neighbouring bytes share a half-byte (in any of the four pairings) by chance only: about 128 times in
    // 511 pairs, and 200 times practically never.
    std::size_t shared_halves = 0;
    for (std::size_t i = 0; i + 3 < text.size(); i += 2)
        for (std::size_t a = i; a < i + 2; ++a)
            for (std::size_t b = i + 2; b < i + 4; ++b) shared_halves += text[a] == text[b];
    EXPECT_LT(shared_halves, 200u) << text;
    EXPECT_NE(random_hex(16), random_hex(16));
}

}  // namespace
}  // namespace tavrine::platform
