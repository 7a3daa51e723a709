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
// A reply whose writer noted where its list "rows" may be cut (ReplyLayout::row_breaks: a table, the
// transaction list's changes) is cut around its rows instead, so that the page never parses the whole text
// in one task, which would draw no frame for half a second on a ten-year book: the first part runs up to
// and with the list's "[", the last from its "]" to the end, and each part between holds whole rows, all
// but the last ending with the comma after its last row. The page reads each of those parts as it arrives.
// When the writer also noted where each row begins (ReplyLayout::row_starts), each part between goes as
// one list of the values of its rows, one row's after another without the rows' own brackets
// ("values":true): the page parses one list per part instead of one per row and groups the values by the
// table's number of fields as it makes the records.
//
// Each part goes out deflated (the zlib format, at the fastest level), compressed on the command's side
// before the page is told of the reply: the page inflates it as it arrives (a DecompressionStream). A
// list of transactions shrinks to about a fifth, and the page's thread takes in that many fewer chunks.
//
// The bridge keeps a large reply under a random token and answers the call with the token and the number
// of parts; the page's bridge (frontend/src/bridge) fetches "tavrine://app/__reply__/<token>/<part>" at
// once, and each part can be fetched once. At most kMaxKeptReplies are kept or on their way at a time, one
// slot each; a command whose large reply would need one more slot waits on its own thread until the page
// has taken a reply, so memory is bounded by waiting and no reply the page may still fetch is dropped.
// Replies the page can no longer fetch (it was replaced by a new one) are forgotten. Kept replies are used
// on the main thread only.
//
// A table whose command was offered a stream (RowStream, lib/reply.h) streams its rows: once its text is
// a large reply's length, it hands each part of rows on as it is written, and a thread of the stream's own
// (StreamWriter) rewrites each part's rows as their values, deflates it and tells the main thread, while the
// command goes on. The page is answered at once, with the stream's token, the table's fields and which
// of them are shared: {"ok":true,"stream":"<token>","open":true,"deflate":true,"fields":[...],"shared":[2,3]}.
// It fetches parts 0, 1, 2 ... in turn; each part but the last is
//   {"shared":{"2":["Wallet"]},"values":[7,0,...]}
// its rows' values, with the shared texts first used in them (each field's list goes on from the previous
// part's), so that the page makes the records of each part as it arrives. The last part is
// {"end":<the record, its list "rows" empty>,"table":true|false} when the command has answered, or
// {"error":"<its error text>"} when it failed. A request for a part not yet written is held and answered
// on the main thread once the part is packed; one past the last part, or of a stream that is gone, is
// refused. The stream holds its slot from the moment it opens (the command waits for one there) until the
// page has taken every part or is gone.
#include <cstddef>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "lib/reply.h"

struct libdeflate_compressor;

namespace tavrine::platform {

inline constexpr std::size_t kMaxKeptReplies = 8;

// Rows are cut into parts of about kRowPartBytes (lib/reply.h), or into at most kMaxRowParts when the reply
// is very long.
inline constexpr std::size_t kMaxRowParts = 64;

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

struct SlotPool;

// The packed parts of a stream, shared by the thread that packs them and the main thread.
struct StreamParts {
    std::mutex mutex;
    std::vector<std::shared_ptr<const std::string>> packed;  // by part number; null until packed
    std::optional<std::size_t> count;                        // known once the last part is packed
    bool gone = false;                                        // nobody will fetch them
};

// The command's side of a stream: parts handed on by the command's thread are packed on a thread of the
// writer's own, in order, and `packed` is called there after each, to tell the main thread. Nothing here
// waits for the main thread.
class StreamWriter {
public:
    StreamWriter(std::shared_ptr<StreamParts> parts, std::function<void()> packed);
    ~StreamWriter();  // once every part handed on is packed
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    // False when no compressor or thread could be had: nothing is to be handed on.
    bool ready() const { return thread_.joinable(); }
    void add(RowPart part);
    // The last part, as it goes (`{"end":...}` or `{"error":...}`); nothing is added after it.
    void end(std::string text);

private:
    struct Job {
        RowPart part;
        bool last = false;
    };
    void pack();

    std::shared_ptr<StreamParts> parts_;
    std::function<void()> packed_;
    std::mutex mutex_;
    std::condition_variable more_;
    std::deque<Job> jobs_;
    bool ended_ = false;
    std::size_t next_ = 0;  // the number of the next part handed on
    libdeflate_compressor* compressor_ = nullptr;
    std::thread thread_;
};

// A held request's answer: the part, or nothing when it will never be had.
using PartAnswer = std::function<void(std::optional<ReplyPart>)>;

// One of the kMaxKeptReplies slots, held from the command's thread until the page has taken every part
// of the reply or can no longer take it. Given back to its pool when destroyed; an empty one holds
// nothing.
class ReplySlot {
public:
    ReplySlot() = default;
    ReplySlot(ReplySlot&& other) noexcept = default;
    ReplySlot& operator=(ReplySlot&& other) noexcept;
    ~ReplySlot();
    explicit operator bool() const { return pool_ != nullptr; }

private:
    friend class LargeReplies;
    explicit ReplySlot(std::shared_ptr<SlotPool> pool) : pool_(std::move(pool)) {}
    std::shared_ptr<SlotPool> pool_;  // null while it holds nothing
};

// A successful answer on its way from the command's thread to the main loop. Its path is decided there,
// once, from the size the command wrote.
struct OutgoingReply {
    std::string json;
    bool table = false;              // the page's bridge makes the records of the table again
    bool large = false;              // through the scheme
    bool row_parts = false;          // cut around a list "rows" (see above)
    bool values_only = false;        // its parts of rows are the rows' values alone (see above)
    std::vector<std::size_t> cuts;   // a large reply's parts: from 0 to the text's size
    std::vector<std::string> packed; // a large reply's parts deflated, one per pair of cuts
    ReplySlot slot;                  // a large reply's slot among the kept ones
};

// Each of the parts of `text` between `cuts` deflated in the zlib format, several at once. With
// `row_starts` (sorted, each at a row's "[" between the second and the second to last cut) each part between
// the first and the last holds the values of its rows alone instead, the rows' brackets left out. The text
// is used up: each part is rewritten in its own place, and once packed its memory is given back, so that
// the text and all its packed parts are never held at once. Only its packed parts are to be used
// afterwards; when none could be packed (no compressor) the text is as it was and the answer is empty.
std::vector<std::string> deflate_parts(std::string& text, const std::vector<std::size_t>& cuts,
                                       const std::vector<std::size_t>& row_starts = {});

// Rewrites the rows that begin in [from, to) at `row_starts` in place as one list of their values, the last
// row ending at `rows_end` (the list's "]") or before the next row's comma, and answers its length:
// "[1,2],[3,4]," becomes "[1,2,3,4]" at `from`. The list is never longer than its rows.
std::size_t row_values_in_place(std::string& text, const std::vector<std::size_t>& row_starts,
                                std::size_t from, std::size_t to, std::size_t rows_end);

// The large replies of one window's page: the slots and the replies kept for the page to fetch. The
// bridge owns it; the slots may be waited for on any thread, the kept replies are used on the main thread
// only.
class LargeReplies {
public:
    LargeReplies();
    LargeReplies(const LargeReplies&) = delete;
    LargeReplies& operator=(const LargeReplies&) = delete;

    // On a command's thread: waits until a slot is free and takes it. Once the slots are closed (the
    // window is gone) it answers an empty slot at once.
    ReplySlot wait_for_slot();
    // A free slot, or an empty one at once when none is free.
    ReplySlot try_take_slot();
    // How many threads wait for a slot now.
    std::size_t slot_waiters() const;

    // Main thread: the page that could fetch the kept replies is gone; they are dropped and their slots
    // given back.
    void forget_kept();

    // The window is gone: nothing waits for a slot any more, now or later.
    void close_slots();

    // On the command's thread; for a large reply it chooses the cuts, deflates the parts and waits for a
    // slot.
    OutgoingReply prepare(PrewrittenJson reply);

    // On the main thread, for a large reply: keeps it and answers the text the page's bridge receives,
    // {"ok":true,"stream":"<token>","parts":<n>} with "rows":true when it is cut around its rows,
    // "values":true when those parts hold the rows' values alone, "table":true when it is a table and
    // "deflate":true when its parts are deflated.
    std::string keep_as_stream(OutgoingReply reply);

    // Keeps `json` in `slot`, cut at `cuts` (evenly between characters when none are given), and answers
    // its token and parts. With `packed` (one text per part) those are served instead of the text.
    KeptReply keep(std::string json, ReplySlot slot, std::vector<std::size_t> cuts = {},
                   std::vector<std::string> packed = {});

    // The part named by `path` ("/__reply__/<token>/<part>"), given out once; nothing for any other path,
    // an unknown token or a part already taken. The reply is forgotten once every part is taken.
    std::optional<ReplyPart> take(std::string_view path);

    // Main thread: keeps an open stream in `slot` and answers the text the page's bridge receives (see
    // above); `fields` and `shared_fields` as RowStream::open has them.
    std::string keep_stream(std::shared_ptr<StreamParts> parts, ReplySlot slot, std::string_view fields,
                            std::string_view shared_fields);
    // Main thread: for a part of an open stream that is not yet packed, keeps `later` and answers true;
    // `later` is called on the main thread with the part once it is, or with nothing once it never will be.
    // False for anything take() would refuse.
    bool hold(std::string_view path, PartAnswer later);
    // Main thread: more of the stream's parts are packed; the requests held for them are answered.
    void stream_packed(const StreamParts& parts);

private:
    struct Kept {
        ReplySlot slot;
        std::string token;
        std::shared_ptr<const std::string> text;
        std::vector<std::size_t> cuts;  // parts + 1 offsets, from 0 to the text's size
        std::vector<std::shared_ptr<const std::string>> packed;  // served instead of the text when given
        std::vector<bool> taken;
        std::size_t left = 0;
        std::shared_ptr<StreamParts> stream;     // an open stream's parts, instead of the above
        std::map<std::size_t, PartAnswer> held;  // an open stream's requests for parts not yet packed
    };
    using KeptIt = std::deque<Kept>::iterator;
    // The kept reply and part named by `path`.
    std::optional<std::pair<KeptIt, std::size_t>> find(std::string_view path);
    // An open stream's part, when it is packed and not yet taken.
    std::optional<ReplyPart> take_streamed(Kept& kept, std::size_t part);
    // Answers what waits on a stream and forgets it once nothing more can be taken; true when forgotten.
    bool settle(KeptIt it);

    std::shared_ptr<SlotPool> slots_;  // shared with the slots handed out, which may outlive this
    std::deque<Kept> kept_;
};

}  // namespace tavrine::platform
