#include "platform/large_replies.h"

#include "platform/json_scanner.h"
#include "platform/main_thread.h"
#include "platform/random_token.h"
#include "platform/reply_tables.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tavrine::platform {

namespace {

constexpr std::size_t kMaxParts = 8;
constexpr std::size_t kMinPartBytes = std::size_t{1} << 20;
// Rows are cut into parts of about this much, or into at most kMaxRowParts when the reply is very long:
// a part of rows is parsed in some 30-50 ms, well inside a frame's budget of the start.
constexpr std::size_t kRowPartBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxRowParts = 32;

struct Places {
    std::mutex mutex;
    std::condition_variable freed;
    std::size_t taken = 0;
    bool closed = false;
};

Places& places() {
    static Places p;
    return p;
}

struct Kept {
    ReplyPlace place;
    std::string token;
    std::shared_ptr<const std::string> text;
    std::vector<std::size_t> cuts;  // parts + 1 offsets, from 0 to the text's size
    std::vector<bool> taken;
    std::size_t left = 0;
};

std::deque<Kept>& kept() {
    static std::deque<Kept> replies;
    return replies;
}

bool is_token(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// Even cuts, each moved forward to the start of a UTF-8 sequence.
std::vector<std::size_t> cuts_of(const std::string& text) {
    const std::size_t parts = std::max<std::size_t>(1, std::min(kMaxParts, text.size() / kMinPartBytes));
    std::vector<std::size_t> cuts{0};
    for (std::size_t i = 1; i < parts; ++i) {
        std::size_t at = std::max(cuts.back(), text.size() / parts * i);
        while (at < text.size() && is_continuation_byte(text[at])) ++at;
        cuts.push_back(at);
    }
    cuts.push_back(text.size());
    return cuts;
}

// Cuts around the list "rows" of a record (see large_replies.h); nothing when the text is no record with
// such a list, or the list is empty.
std::optional<std::vector<std::size_t>> row_cuts(const std::string& text) {
    const JsonScanner s(text);
    std::size_t at = s.skip_space(0);
    if (s.at(at) != '{') return std::nullopt;
    at = s.skip_space(at + 1);
    std::size_t open = kJsonEnd;
    for (;;) {
        const std::size_t key_end = s.string_end(at);
        if (key_end == kJsonEnd) return std::nullopt;
        const bool rows = s.slice(at, key_end) == "\"rows\"";
        at = s.skip_space(key_end);
        if (s.at(at) != ':') return std::nullopt;
        at = s.skip_space(at + 1);
        if (rows && s.at(at) == '[') {
            open = at;
            break;
        }
        at = s.value_end(at);
        if (at == kJsonEnd) return std::nullopt;
        at = s.skip_space(at);
        if (s.at(at) != ',') return std::nullopt;
        at = s.skip_space(at + 1);
    }
    at = s.skip_space(open + 1);
    if (s.at(at) == ']') return std::nullopt;
    const std::size_t part_bytes = std::max(kRowPartBytes, text.size() / kMaxRowParts);
    std::vector<std::size_t> cuts{0, open + 1};
    while (true) {
        at = s.value_end(at);
        if (at == kJsonEnd) return std::nullopt;
        at = s.skip_space(at);
        if (s.at(at) == ']') break;
        if (s.at(at) != ',') return std::nullopt;
        ++at;  // a part ends with the comma after its last row
        if (at - cuts.back() >= part_bytes) cuts.push_back(at);
        at = s.skip_space(at);
    }
    cuts.push_back(at);
    cuts.push_back(text.size());
    // The page puts the rows into the record made of the first and last parts; a second "rows" there
    // would be the one a parse of the whole text keeps, so such a text is cut evenly.
    at = s.skip_space(at + 1);
    while (s.at(at) == ',') {
        at = s.skip_space(at + 1);
        const std::size_t key_end = s.string_end(at);
        if (key_end == kJsonEnd || s.slice(at, key_end) == "\"rows\"") return std::nullopt;
        at = s.skip_space(key_end);
        if (s.at(at) != ':') return std::nullopt;
        at = s.value_end(s.skip_space(at + 1));
        if (at == kJsonEnd) return std::nullopt;
        at = s.skip_space(at);
    }
    if (s.at(at) != '}' || s.skip_space(at + 1) != text.size()) return std::nullopt;
    return cuts;
}

}  // namespace

ReplyPlace& ReplyPlace::operator=(ReplyPlace&& other) noexcept {
    if (this != &other) {
        ReplyPlace old(std::move(*this));
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

ReplyPlace::~ReplyPlace() {
    if (!held_) return;
    Places& p = places();
    {
        std::lock_guard lock(p.mutex);
        --p.taken;
    }
    p.freed.notify_one();
}

ReplyPlace wait_for_reply_place() {
    Places& p = places();
    std::unique_lock lock(p.mutex);
    p.freed.wait(lock, [&p] { return p.closed || p.taken < kMaxKeptReplies; });
    ReplyPlace place;
    if (p.closed) return place;
    ++p.taken;
    place.held_ = true;
    return place;
}

void forget_kept_replies() {
    assert(on_main_thread());
    kept().clear();
}

void close_reply_places() {
    Places& p = places();
    {
        std::lock_guard lock(p.mutex);
        p.closed = true;
    }
    p.freed.notify_all();
}

OutgoingReply prepare_reply(std::string json) {
    OutgoingReply out{std::move(json)};
    out.large = out.json.size() >= kLargeReplyBytes;
    if (!out.large) return out;
    out.table = rows_as_table(out.json);
    std::optional<std::vector<std::size_t>> rows = row_cuts(out.json);
    out.row_parts = rows.has_value();
    out.cuts = rows ? std::move(*rows) : cuts_of(out.json);
    out.place = wait_for_reply_place();
    return out;
}

std::string keep_as_stream(OutgoingReply reply) {
    // The token is letters and digits only.
    const KeptReply kept = keep_large_reply(std::move(reply.json), std::move(reply.place), std::move(reply.cuts));
    return "{\"ok\":true,\"stream\":\"" + kept.token + "\",\"parts\":" + std::to_string(kept.parts) +
           (reply.row_parts ? ",\"rows\":true" : "") + (reply.table ? ",\"table\":true}" : "}");
}

KeptReply keep_large_reply(std::string json, ReplyPlace place, std::vector<std::size_t> cuts) {
    assert(on_main_thread());
    auto& replies = kept();
    Kept entry;
    entry.place = std::move(place);
    entry.token = random_hex(16);
    entry.cuts = cuts.empty() ? cuts_of(json) : std::move(cuts);
    entry.left = entry.cuts.size() - 1;
    entry.taken.assign(entry.left, false);
    entry.text = std::make_shared<const std::string>(std::move(json));
    replies.push_back(std::move(entry));
    return KeptReply{replies.back().token, replies.back().left};
}

std::optional<ReplyPart> take_large_reply(std::string_view path) {
    assert(on_main_thread());
    if (path.substr(0, kLargeReplyPath.size()) != kLargeReplyPath) return std::nullopt;
    const std::string_view rest = path.substr(kLargeReplyPath.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view token = rest.substr(0, slash);
    const std::string_view number = rest.substr(slash + 1);
    std::size_t part = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), part);
    if (!is_token(token) || number.empty() || error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    auto& replies = kept();
    for (auto it = replies.begin(); it != replies.end(); ++it) {
        if (it->token != token) continue;
        if (part >= it->taken.size() || it->taken[part]) return std::nullopt;
        it->taken[part] = true;
        ReplyPart out{it->text, it->cuts[part], it->cuts[part + 1] - it->cuts[part]};
        if (--it->left == 0) replies.erase(it);
        return out;
    }
    return std::nullopt;
}

}  // namespace tavrine::platform
