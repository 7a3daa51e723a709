#include "lib/large_text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace tavrine {

namespace {

// Below this the few faults cost less than the advice.
constexpr std::size_t kHugePageAdviceFrom = std::size_t{2} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// The C library puts a block this large in a mapping of its own, with a few bytes of its bookkeeping
// in front; the kernel starts a mapping whose length is a whole number of huge pages on a huge-page
// boundary.
constexpr std::size_t kAllocatorOverhead = 32;

thread_local std::string scratch;

}  // namespace

void reserve_large_text(std::string& text, std::size_t bytes) {
    if (bytes < kHugePageAdviceFrom) return text.reserve(bytes);
    text.reserve((bytes + kAllocatorOverhead + kHugePage - 1) / kHugePage * kHugePage - kAllocatorOverhead);
    // Advice only: where it is refused (no transparent huge pages) nothing changes. The pages around the
    // text's first and last byte belong to its block.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    const auto begin = start & ~(page - 1);
    const auto end = (start + text.capacity() + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void give_back_pages(std::string& text, std::size_t from, std::size_t to) {
    if (text.capacity() < kHugePageAdviceFrom || from >= to || to > text.size()) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    const auto begin = (start + from + page - 1) & ~(page - 1);
    const auto end = (start + to) & ~(page - 1);
    if (begin >= end) return;
    // The range leaves the huge-page advice first: the kernel's collapsing thread would otherwise make a
    // huge page of any 2 MiB the range shares with bytes still held, zeros in place of the pages given back.
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_NOHUGEPAGE);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

std::string take_scratch_buffer() {
    std::string buffer = std::move(scratch);
    scratch = std::string();
    buffer.clear();
    if (buffer.capacity() < kScratchBytes) reserve_large_text(buffer, kScratchBytes);
    return buffer;
}

void return_scratch_buffer(std::string buffer) {
    if (buffer.capacity() > 2 * kScratchBytes) return;
    buffer.clear();
    scratch = std::move(buffer);
}

}  // namespace tavrine
