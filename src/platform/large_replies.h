#pragma once
// Large command replies travel to the page through the application's own scheme instead of the script
// message reply: a reply of tens of megabytes, handed over as a JavaScript string, is converted and
// copied on the window's thread, which then draws nothing. Through the scheme the text is read out in
// chunks from the one string the command wrote, and the page parses it in its own process.
//
// The bridge keeps a large reply under a random token and answers the call with the token; the page's
// bridge fetches "tavrine://app/__reply__/<token>" at once, and the first fetch takes the reply away.
// Used on the main thread only.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrine::platform {

// Replies at least this long go through the scheme.
inline constexpr std::size_t kLargeReplyBytes = std::size_t{1} << 20;

// The path below the application's origin that serves kept replies.
inline constexpr std::string_view kLargeReplyPath = "/__reply__/";

// Keeps `json` and answers its token (32 hex digits). At most a few replies are kept: one the page never
// fetched (it navigated away meanwhile) is dropped when newer ones arrive.
std::string keep_large_reply(std::string json);

// The reply kept under the token of `path` ("/__reply__/<token>"), removed from the keeper; nothing for
// any other path or an unknown token.
std::optional<std::string> take_large_reply(std::string_view path);

}  // namespace tavrine::platform
