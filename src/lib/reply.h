#pragma once
// How a command's answer travels back to whoever asked: called exactly once, from any thread.
#include <functional>
#include <string>

namespace tavrine {

// ok: `json` is the result; not ok: `json` is the error text as a JSON string.
using ReplyFn = std::function<void(bool ok, std::string json)>;

}  // namespace tavrine
