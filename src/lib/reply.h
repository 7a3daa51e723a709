#pragma once
// How a command's answer travels back to whoever asked: its text, with what its writer knows of the text's
// shape, handed to a function called exactly once, from any thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrine {

// Replies at least this long go to the page through the application's scheme (platform/large_replies.h).
inline constexpr std::size_t kLargeReplyBytes = std::size_t{1} << 20;

// Rows are cut into parts of about kRowPartBytes. The page parses and decodes each part in one task: a
// quarter of a megabyte takes it some 10-25 ms on a quiet machine and stays under 50 ms on a busy one, where
// a megabyte took 100-270 ms.
inline constexpr std::size_t kRowPartBytes = std::size_t{1} << 18;

// Known where the text is written, so that the bridge never reads the text to find it out.
struct ReplyLayout {
    // The text is a list of records written as one table (commands/accounts/record_table.h): the page's
    // bridge makes the records again.
    bool table = false;
    // Where the rows of the text's list "rows" may be cut into parts of whole rows: just past its "[", after
    // the comma that ends a row every so many bytes, and at its "]". Empty when there is no such list or it
    // has no rows.
    std::vector<std::size_t> row_breaks;
    // Where each row of that list begins (its "["), when the writer noted them: a long reply's parts of rows
    // then go as the rows' values alone, one list per part (platform/large_replies.h).
    std::vector<std::size_t> row_starts;
    // The rows went to the page as they were written (RowStream): the text is the record with its list
    // "rows" empty and without "shared".
    bool streamed = false;
};

// JSON text as it was written, with its layout: a command's answer, or a long list written straight into
// text; the command table hands it on without copying.
struct PrewrittenJson {
    std::string text;
    ReplyLayout layout;
};

// ok: `reply.text` is the result; not ok: it is the error text as a JSON string.
using ReplyFn = std::function<void(bool ok, PrewrittenJson reply)>;

// Whole rows of a long table, handed on while its command still writes later ones:
//   {"shared":{"<field>":["text first used here",...]},"values":[1,"a"],[2,"b"]
// the shared texts first used in these rows (each field's list goes on from where the previous part's
// ended), then the rows as written, each beginning at one of `row_starts`. The one who takes it rewrites
// the rows as one list of their values and closes the record.
struct RowPart {
    std::string text;
    std::vector<std::size_t> row_starts;
};

// Where a command's long table hands its parts of rows as it writes them, so that the page reads them
// while the statement still steps. Offered by whoever asked for the command (the bridge) for the time of
// its run, and used from the command's thread only.
class RowStream {
public:
    virtual ~RowStream() = default;
    // The table's text has just reached kLargeReplyBytes. `fields` is its field names as a JSON list and
    // `shared_fields` the indexes of the fields whose texts are shared, as a JSON list. True when the rows
    // are to be handed on from now on; may wait for room for the reply.
    virtual bool open(std::string_view fields, std::string_view shared_fields) = 0;
    // A part of rows, in the list's order.
    virtual void add(RowPart part) = 0;
};

namespace detail {
inline thread_local RowStream* offered_row_stream = nullptr;
}

// Offers `stream` to the command run on this thread while the offer lives.
class OfferRowStream {
public:
    explicit OfferRowStream(RowStream* stream) : before_(std::exchange(detail::offered_row_stream, stream)) {}
    ~OfferRowStream() { detail::offered_row_stream = before_; }
    OfferRowStream(const OfferRowStream&) = delete;
    OfferRowStream& operator=(const OfferRowStream&) = delete;

private:
    RowStream* before_;
};

// The stream offered to the running command, taken once: the first table that asks answers with it.
inline RowStream* take_offered_row_stream() { return std::exchange(detail::offered_row_stream, nullptr); }

}  // namespace tavrine
