#pragma once
// How a command's answer travels back to whoever asked: its text, with what its writer knows of the text's
// shape, handed to a function called exactly once, from any thread.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tavrine {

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
};

// JSON text as it was written, with its layout: a command's answer, or a long list written straight into
// text; the command table hands it on without copying.
struct PrewrittenJson {
    std::string text;
    ReplyLayout layout;
};

// ok: `reply.text` is the result; not ok: it is the error text as a JSON string.
using ReplyFn = std::function<void(bool ok, PrewrittenJson reply)>;

}  // namespace tavrine
