#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>

#include "lib/large_text.h"

namespace tavrine {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

std::size_t reserved(std::size_t bytes) {
    std::string text;
    reserve_large_text(text, bytes);
    EXPECT_TRUE(text.empty());
    return text.capacity();
}

// Below 2 MiB a text gets what it asks for; from 2 MiB on its block is a whole number of huge pages,
// less the allocator's 32 bytes in front of it.
TEST(LargeText, ALargeTextIsReservedInWholeHugePages) {
    EXPECT_EQ(reserved(1000), 1000u);
    EXPECT_EQ(reserved(2 * MiB - 1), 2 * MiB - 1);
    EXPECT_EQ(reserved(2 * MiB), 4 * MiB - 32);
    EXPECT_EQ(reserved(3 * MiB), 4 * MiB - 32);
    EXPECT_EQ(reserved(4 * MiB - 32), 4 * MiB - 32);
    EXPECT_EQ(reserved(4 * MiB - 31), 6 * MiB - 32);
    EXPECT_EQ(reserved(16 * MiB), 18 * MiB - 32);
}

// Each thread keeps one scratch buffer: handed back, it is handed out again empty; one that grew past
// twice the scratch size is let go, and a small one is grown to the scratch size.
TEST(LargeText, EachThreadKeepsOneScratchBufferOfAtLeastTheScratchSize) {
    std::thread([] {
        std::string first = take_scratch_buffer();
        EXPECT_TRUE(first.empty());
        EXPECT_EQ(first.capacity(), 18 * MiB - 32);
        first = "written";
        const char* kept = first.data();
        return_scratch_buffer(std::move(first));

        std::string again = take_scratch_buffer();
        EXPECT_EQ(again.data(), kept);
        EXPECT_TRUE(again.empty());
        // While it is out, the thread has no other: the next one is new.
        std::string second = take_scratch_buffer();
        EXPECT_NE(second.data(), kept);
        EXPECT_EQ(second.capacity(), 18 * MiB - 32);
        return_scratch_buffer(std::move(second));

        // Exactly twice the scratch size is kept; one byte more is not.
        std::string at_bound;
        at_bound.reserve(2 * kScratchBytes);
        at_bound = "x";
        const char* bound_data = at_bound.data();
        return_scratch_buffer(std::move(at_bound));
        std::string taken = take_scratch_buffer();
        EXPECT_EQ(taken.data(), bound_data);
        EXPECT_EQ(taken.capacity(), 2 * kScratchBytes);
        EXPECT_TRUE(taken.empty());

        std::string past;
        past.reserve(2 * kScratchBytes + 1);
        return_scratch_buffer(std::move(past));
        std::string fresh = take_scratch_buffer();
        EXPECT_EQ(fresh.capacity(), 18 * MiB - 32);

        std::string small;
        small.reserve(1000);
        return_scratch_buffer(std::move(small));
        std::string grown = take_scratch_buffer();
        EXPECT_GE(grown.capacity(), kScratchBytes);
        EXPECT_EQ(grown.capacity(), 18 * MiB - 32);
    }).join();
    EXPECT_EQ(kScratchBytes, 16 * MiB);
}

}  // namespace
}  // namespace tavrine
