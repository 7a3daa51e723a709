#pragma once
// A long list of records is mostly its keys: in the transaction list the names of the 22 fields take
// two thirds of the text. Before a large reply crosses to the page, a JSON array of objects that all
// have the same keys in the same order is rewritten as one table,
//   [{"a":1,"b":"x"},{"a":2,"b":"y"}]  ->  {"fields":["a","b"],"rows":[[1,"x"],[2,"y"]]}
// and the page's bridge builds the same objects again. Keys and values are moved over as the text they
// are, never re-escaped. Anything else (another shape, a "__proto__" key, which an assignment would not
// make an own property of) is left as it stands.
//
// Replaces `json` with its table and answers true, or leaves it untouched and answers false.
#include <cstddef>
#include <string>

namespace tavrine::platform {

bool rows_as_table(std::string& json);

// As above, with the writing of the table failing after `fail_after_rows` rows, as running out of room
// part way would: for tests of that path.
inline constexpr std::size_t kNoFailure = static_cast<std::size_t>(-1);
bool rows_as_table(std::string& json, std::size_t fail_after_rows);

}  // namespace tavrine::platform
