#pragma once
// Buffers for long replies (megabytes of JSON). Each page of fresh memory costs a fault on its first
// touch, and inside a virtual machine that is dear: on the benchmark machine a 5 MB reply written into
// fresh memory took twice as long as one written into memory touched before, and a 50 MB one paid some
// 250 ms in faults alone. So:
// - a text of up to kScratchBytes is written in a scratch buffer that its thread keeps from one text to
//   the next, then copied out at its exact size (a block the allocator can hand out again once freed);
// - a longer one goes into a buffer asked to be backed by huge pages, one fault per 2 MiB instead of one
//   per 4 KiB. Untouched capacity stays address space only.
#include <cstddef>
#include <string>

namespace tavrine {

inline constexpr std::size_t kScratchBytes = std::size_t{16} << 20;

// Reserves at least `bytes` in `text`, which must be empty, asking for huge pages when it is large.
void reserve_large_text(std::string& text, std::size_t bytes);

// This thread's scratch buffer, empty, with at least kScratchBytes of capacity; hand it back with
// return_scratch_buffer.
std::string take_scratch_buffer();
// Gives the memory of the whole pages within bytes [from, to) of a long text back to the system, for a text
// whose bytes there are read no more before it is dropped (they read as zeros afterwards). A short text
// is left as it is.
void give_back_pages(std::string& text, std::size_t from, std::size_t to);

// Keeps `buffer` for the next take_scratch_buffer on this thread (one that grew past twice the scratch
// size is freed instead).
void return_scratch_buffer(std::string buffer);

}  // namespace tavrine
