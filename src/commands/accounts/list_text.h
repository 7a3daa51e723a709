#pragma once
// The text of a long list, written into memory chosen for its expected length (lib/large_text.h): a text
// of unknown length in the thread's scratch buffer, copied out at its exact size once whole; one that
// outgrows the scratch buffer, or is expected to, into a buffer of its own reserved at once for the most
// it may need, so that each of its pages is touched once.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "lib/large_text.h"
#include "models/json_writer.h"

namespace tavrine {

// How long a list's text is expected to be.
enum class TextLength {
    Unknown,  // a filtered list: most are short
    Long,     // beyond the scratch buffer (every transaction, say)
};

class ListText {
public:
    // `most_bytes` is a generous bound; one beyond the cap (a book with very sparse ids, say) just lets the
    // text grow the ordinary way.
    ListText(std::size_t most_bytes, TextLength length)
        : most_bytes_(std::min(most_bytes, kMaxReservedBytes)),
          in_scratch_(length != TextLength::Long),
          out_(in_scratch_ ? take_scratch_buffer() : own_buffer(most_bytes_)) {}
    ~ListText() {
        if (in_scratch_) return_scratch_buffer(out_.take());
    }
    ListText(const ListText&) = delete;
    ListText& operator=(const ListText&) = delete;

    JsonWriter& writer() { return out_; }
    std::size_t size() const { return out_.text().size(); }

    // After each row. The scratch buffer is given up once the text nearly fills it: a thread that writes
    // texts this long gains nothing from keeping it, and its pages would stay in memory.
    void row_written() {
        if (!in_scratch_ || size() + kRowMargin < kScratchBytes) return;
        JsonWriter moved(own_buffer(std::max(most_bytes_, 2 * size())));
        moved.raw(out_.text());
        in_scratch_ = false;
        out_ = std::move(moved);
    }

    const std::string& text() const { return out_.text(); }
    // Empties the text, its room kept: a table whose rows go to the page as they are written holds only the
    // rows not yet handed on, in pages already touched.
    void clear() { out_ = JsonWriter(out_.take()); }

    std::string finish() {
        if (!in_scratch_) return out_.take();
        std::string text = out_.text();
        in_scratch_ = false;
        return_scratch_buffer(out_.take());
        return text;
    }

private:
    static constexpr std::size_t kMaxReservedBytes = std::size_t{256} << 20;
    // Space left for the next row before the scratch buffer counts as full; a longer row just grows it.
    static constexpr std::size_t kRowMargin = std::size_t{64} << 10;

    static std::string own_buffer(std::size_t bytes) {
        std::string buffer;
        reserve_large_text(buffer, bytes);
        return buffer;
    }

    std::size_t most_bytes_;
    bool in_scratch_;
    JsonWriter out_;
};

}  // namespace tavrine
