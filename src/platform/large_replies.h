#pragma once
// Large command replies travel to the page through the application's own scheme instead of the script
// message reply: a reply of tens of megabytes, handed over as a JavaScript string, is converted and
// copied on the window's thread, which then draws nothing. Through the scheme the text is read out in
// chunks from the one string the command wrote, and the page parses it in its own process.
//
// The web view reads a scheme response 8 KiB at a time, one turn of the main loop each, so one long
// response crawls; the reply is therefore cut into a few parts that the page fetches side by side (each
// turn of the loop then serves a chunk of every part) and joins before parsing. The cuts fall between
// UTF-8 sequences, so every part decodes on its own.
//
// The bridge keeps a large reply under a random token and answers the call with the token and the number
// of parts; the page's bridge fetches "tavrine://app/__reply__/<token>/<part>" at once, and each part can
// be fetched once. Used on the main thread only.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavrine::platform {

// Replies at least this long go through the scheme.
inline constexpr std::size_t kLargeReplyBytes = std::size_t{1} << 20;

// The path below the application's origin that serves kept replies.
inline constexpr std::string_view kLargeReplyPath = "/__reply__/";

struct KeptReply {
    std::string token;  // 32 hex digits
    std::size_t parts = 1;
};

// Bytes [offset, offset + size) of a kept reply; the text stays alive while a part refers to it.
struct ReplyPart {
    std::shared_ptr<const std::string> text;
    std::size_t offset = 0;
    std::size_t size = 0;
    std::string_view view() const { return std::string_view(*text).substr(offset, size); }
};

// A successful answer on its way from the command's thread to the main loop. Its path is decided there,
// once, from the size the command wrote: a list at least kLargeReplyBytes long is made a table
// (reply_tables.h), and goes through the scheme even when the table is shorter than the threshold, since
// only that path tells the page's bridge to build the records again.
struct OutgoingReply {
    std::string json;
    bool large = false;  // through the scheme
    bool table = false;  // `json` is the table form of a list of records
};

// On the command's thread.
OutgoingReply prepare_reply(std::string json);

// On the main thread, for a large reply: keeps it and answers the text the page's bridge receives,
// {"ok":true,"stream":"<token>","parts":<n>} with "table":true when it is a table.
std::string keep_as_stream(OutgoingReply reply);

// Keeps `json` and answers its token and parts. At most a few replies are kept: one the page never
// fetched (it navigated away meanwhile) is dropped when newer ones arrive.
KeptReply keep_large_reply(std::string json);

// The part named by `path` ("/__reply__/<token>/<part>"), given out once; nothing for any other path,
// an unknown token or a part already taken. The reply is forgotten once every part is taken.
std::optional<ReplyPart> take_large_reply(std::string_view path);

}  // namespace tavrine::platform
