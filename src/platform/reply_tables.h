#pragma once
// A long list of records is mostly its keys: in the transaction list the names of the 22 fields take
// two thirds of the text. Before a large reply crosses to the page, a JSON array of objects that all
// have the same keys in the same order is rewritten as one table,
//   [{"a":1,"b":"x"},{"a":2,"b":"y"}]  ->  {"fields":["a","b"],"rows":[[1,"x"],[2,"y"]]}
// and the page's bridge builds the same objects again. Keys and values are moved over as the text they
// are, never re-escaped. Anything else (another shape, a "__proto__" key, which an assignment would not
// make an own property of) is left as it stands.
//
// Rewrites `json` in place and answers true, or leaves it untouched and answers false.
#include <string>

namespace tavrine::platform {

bool rows_as_table(std::string& json);

}  // namespace tavrine::platform
