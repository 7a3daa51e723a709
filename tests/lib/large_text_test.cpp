#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

constexpr std::size_t kHugePage = 2 * MiB;

// A large text's block is a whole number of huge pages: its capacity and the allocator's few bytes in
// front of it end on a page boundary, so the last page is not shared with another block.
bool ends_on_a_huge_page(std::size_t capacity) {
    const std::size_t tail = (capacity + 64) % kHugePage;  // the allocator keeps well under 64 bytes in front
    return tail <= 64;
}

// Every text gets at least what it asks for. Below 2 MiB, exactly that; from 2 MiB on, whole huge pages,
// never a whole page more than it needs.
TEST(LargeText, ALargeTextIsReservedInWholeHugePages) {
    for (const std::size_t small : {std::size_t{1000}, 2 * MiB - 1}) EXPECT_EQ(reserved(small), small);
    for (const std::size_t large : {2 * MiB, 3 * MiB, 4 * MiB - 32, 4 * MiB - 31, 16 * MiB, 16 * MiB + 1}) {
        const std::size_t capacity = reserved(large);
        EXPECT_GE(capacity, large) << large;
        EXPECT_LT(capacity, large + kHugePage) << large;
        EXPECT_TRUE(ends_on_a_huge_page(capacity)) << large << " got " << capacity;
    }
}

// Each thread keeps one scratch buffer: handed back, it is handed out again empty; one that grew past
// twice the scratch size is let go, and a small one is grown to the scratch size.
TEST(LargeText, EachThreadKeepsOneScratchBufferOfAtLeastTheScratchSize) {
    std::thread([] {
        const auto a_fresh_scratch_buffer = [](const std::string& buffer) {
            return buffer.empty() && buffer.capacity() >= kScratchBytes &&
                   buffer.capacity() < kScratchBytes + kHugePage && ends_on_a_huge_page(buffer.capacity());
        };
        std::string first = take_scratch_buffer();
        EXPECT_TRUE(a_fresh_scratch_buffer(first)) << first.capacity();
        const std::size_t scratch_capacity = first.capacity();
        first = "written";
        const char* kept = first.data();
        return_scratch_buffer(std::move(first));

        std::string again = take_scratch_buffer();
        EXPECT_EQ(again.data(), kept);
        EXPECT_TRUE(again.empty());
        // While it is out, the thread has no other: the next one is new.
        std::string second = take_scratch_buffer();
        EXPECT_NE(second.data(), kept);
        EXPECT_EQ(second.capacity(), scratch_capacity);
        return_scratch_buffer(std::move(second));

        // Exactly twice the scratch size is kept; one byte more is not.
        std::string at_bound;
        at_bound.reserve(2 * kScratchBytes);
        at_bound = "x";
        const char* bound_data = at_bound.data();
        const std::size_t bound_capacity = at_bound.capacity();
        return_scratch_buffer(std::move(at_bound));
        std::string taken = take_scratch_buffer();
        EXPECT_EQ(taken.data(), bound_data);
        EXPECT_EQ(taken.capacity(), bound_capacity);
        EXPECT_TRUE(taken.empty());

        std::string past;
        past.reserve(2 * kScratchBytes + 1);
        return_scratch_buffer(std::move(past));
        std::string fresh = take_scratch_buffer();
        EXPECT_TRUE(a_fresh_scratch_buffer(fresh)) << fresh.capacity();

        std::string small;
        small.reserve(1000);
        return_scratch_buffer(std::move(small));
        std::string grown = take_scratch_buffer();
        EXPECT_TRUE(a_fresh_scratch_buffer(grown)) << grown.capacity();
    }).join();
}

// Resident pages of the text's bytes [from, to).
std::size_t resident_pages(const std::string& text, std::size_t from, std::size_t to) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(text.data()) + from) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(text.data()) + to;
    std::vector<unsigned char> in((end - begin + page - 1) / page);
    EXPECT_EQ(mincore(reinterpret_cast<void*>(begin), end - begin, in.data()), 0);
    std::size_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
}

// The flags of the mapping that holds `address`, as /proc/self/smaps lists them ("nh": no huge pages).
std::string mapping_flags(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') inside = from <= at && at < to;
        else if (inside && line.starts_with("VmFlags:")) return line;
    }
    return "";
}

// Giving back the pages of a range of a long text lets their memory go and leaves every byte outside the
// range as it was, those sharing a page with the range included; a short text is left whole.
TEST(LargeText, PagesGivenBackLeaveTheBytesAroundThemAsTheyWere) {
    std::string text;
    reserve_large_text(text, 8 * MiB);
    for (std::size_t i = 0; i < 8 * MiB; ++i) text.push_back(static_cast<char>('a' + i % 26));
    const std::string copy = text;
    const std::size_t from = MiB + 123;
    const std::size_t to = 5 * MiB + 4567;
    give_back_pages(text, from, to);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i < from || i >= to) ASSERT_EQ(text[i], copy[i]) << "byte " << i;
    EXPECT_LE(resident_pages(text, from, to), 2u) << "but the pages it shares at either end";
    // Nor may the kernel's collapsing thread, some seconds later, fill them in again as part of a huge page
    // with the bytes still held.
    if (std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
        EXPECT_NE(mapping_flags(text.data() + from + 4096).find(" nh"), std::string::npos)
            << mapping_flags(text.data() + from + 4096);

    std::string short_text(100000, 'x');
    give_back_pages(short_text, 0, short_text.size());
    EXPECT_EQ(short_text, std::string(100000, 'x'));
}

}  // namespace
}  // namespace tavrine
