/*
 * Delivers large replies to the page in parts, which it fetches by a token and a part number. A
 * finished reply is cut and packed in prepare(), then kept by keep_as_stream(). A table still
 * being read goes through StreamWriter, whose thread fills a StreamParts while take(), hold() and
 * settle() hand its parts out. The kept replies belong to the main thread; StreamParts and
 * SlotPool are shared between threads under their own mutexes. A slot travels with its kept reply
 * and goes back when that entry is erased.
 */
#include "platform/large_replies.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <optional>
#include <utility>
#include <vector>

#include <libdeflate.h>

#include "lib/large_text.h"
#include "platform/main_thread.h"
#include "platform/random_token.h"

namespace tavrine::platform {

namespace {

constexpr std::size_t kMaxParts = 8;
constexpr std::size_t kMinPartBytes = std::size_t{1} << 20;

// Must accept what random_hex(16) returns, since find() turns down a path whose token fails here.
// Uppercase digits do not pass.
bool is_token(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Continuation bytes have the form 10xxxxxx: of the two bytes c3 a9, the second gives 0x80 here
// and the first 0xc0.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// Even cuts, each moved forward to the start of a UTF-8 sequence.
std::vector<std::size_t> even_cuts(const std::string& text) {
    // One part for each full MiB, from 1 to 8: 3.5 MiB makes 3 parts, 20 MiB makes 8, and less
    // than 1 MiB stays whole.
    const std::size_t parts = std::max<std::size_t>(1, std::min(kMaxParts, text.size() / kMinPartBytes));
    std::vector<std::size_t> cuts{0};
    for (std::size_t i = 1; i < parts; ++i) {
        // The previous cut is the lower limit, so the cuts stay in ascending order even after one
        // was moved forward.
        std::size_t at = std::max(cuts.back(), text.size() / parts * i);
        while (at < text.size() && is_continuation_byte(text[at])) ++at;
        cuts.push_back(at);
    }
    cuts.push_back(text.size());
    return cuts;
}

// Cuts around the rows at the breaks their writer noted (ReplyLayout::row_breaks): the head up to the
// first, parts of rows of at least the part size from break to break, the tail from the last.
std::vector<std::size_t> row_cuts(std::size_t size, const std::vector<std::size_t>& breaks) {
    // Needs at least two breaks, which prepare() checks. The part size grows with the text to
    // limit the number of row parts.
    const std::size_t part_bytes = std::max(kRowPartBytes, size / kMaxRowParts);
    std::vector<std::size_t> cuts{0, breaks.front()};
    // If part_bytes were 100, breaks at 10, 60, 120 and 130 would give the cuts 0, 10, 120, 130
    // and the size: 60 comes too early, and the last row part may be short.
    for (std::size_t i = 1; i + 1 < breaks.size(); ++i)
        if (breaks[i] - cuts.back() >= part_bytes) cuts.push_back(breaks[i]);
    cuts.push_back(breaks.back());
    cuts.push_back(size);
    return cuts;
}

// Deflating the list of 100,000 rows (some 45 parts) takes one thread some 25-40 ms.
constexpr unsigned kDeflateThreads = 4;
constexpr std::size_t kPartsPerThread = 8;

// Whether `starts` are where the rows of `text` begin, between the second and the second to last of the
// row cuts, each cut between them at a row's start.
bool are_row_starts(std::string_view text, const std::vector<std::size_t>& cuts,
                    const std::vector<std::size_t>& starts) {
    // The second to last cut is where the rows stop, so the byte before it has to be the last
    // row's bracket.
    const std::size_t rows_end = cuts[cuts.size() - 2];
    if (starts.empty() || starts.front() != cuts[1] || starts.back() >= rows_end || text[rows_end - 1] != ']')
        return false;
    // In "[1],[2]" the starts are 0 and 4, with "]," just before the second. row_values_in_place()
    // drops brackets by position alone, so another spacing would make it cut into values.
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (text[starts[i]] != '[') return false;
        if (i > 0 && (starts[i] <= starts[i - 1] + 2 || text.substr(starts[i] - 2, 2) != "],")) return false;
    }
    // The binary search relies on ascending starts, which the loop above has just established.
    for (std::size_t i = 2; i + 2 < cuts.size(); ++i)
        if (!std::binary_search(starts.begin(), starts.end(), cuts[i])) return false;
    return true;
}

}  // namespace

// Merges the rows that start in [from, to) into one array and returns its length. "[1,2],[3,4]"
// with starts 0 and 6 becomes "[1,2,3,4]", so 11 bytes shrink to 9. Writing stays within the
// part's own range, which lets threads work on different parts of one text.
std::size_t row_values_in_place(std::string& text, const std::vector<std::size_t>& row_starts,
                                std::size_t from, std::size_t to, std::size_t rows_end) {
    // Each row's values move left by the brackets left out before them, so nothing is overwritten before
    // it is read.
    char* const base = text.data();
    std::size_t at = from;
    base[at++] = '[';
    // The starts must be ascending; the first one at or after `from` opens this part.
    auto row = std::lower_bound(row_starts.begin(), row_starts.end(), from);
    for (; row != row_starts.end() && *row < to; ++row) {
        const std::size_t end = row + 1 != row_starts.end() ? *(row + 1) - 1 : rows_end;  // past its "]"
        if (at > from + 1) base[at++] = ',';
        // Leaves out the row's two brackets: a row from 6 to 11 has 3 bytes of values.
        const std::size_t length = end - *row - 2;
        std::memmove(base + at, base + *row + 1, length);
        at += length;
    }
    base[at++] = ']';
    return at - from;
}

namespace {

// `text` deflated in the zlib format. `packing` is room for the longest a part may pack to, kept by the
// caller from part to part so that it is allocated once.
std::string deflated(libdeflate_compressor* compressor, std::string_view text, std::string& packing) {
    // The buffer grows but does not shrink, so a small part after a large one needs no new
    // allocation.
    packing.resize(std::max(packing.size(), libdeflate_zlib_compress_bound(compressor, text.size())));
    const std::size_t size =
        libdeflate_zlib_compress(compressor, text.data(), text.size(), packing.data(), packing.size());
    return std::string(packing.data(), size);  // the bound always fits
}

// One part as it goes: the text between its cuts, or for a part of rows with their starts noted, the rows'
// values alone, rewritten in the part's own place.
std::string_view part_text(std::string& text, const std::vector<std::size_t>& cuts,
                           const std::vector<std::size_t>& row_starts, std::size_t i) {
    const std::size_t parts = cuts.size() - 1;
    // The first and last parts are the head and tail around the rows, so they go unchanged.
    if (row_starts.empty() || i == 0 || i + 1 == parts)
        return std::string_view(text).substr(cuts[i], cuts[i + 1] - cuts[i]);
    const std::size_t size = row_values_in_place(text, row_starts, cuts[i], cuts[i + 1], cuts[parts - 1]);
    return std::string_view(text).substr(cuts[i], size);
}

}  // namespace

// Packs the parts on up to four threads, the caller's included, and returns them in order. The
// text is used up on the way: rows are rewritten in place and the memory of finished parts is
// given back.
std::vector<std::string> deflate_parts(std::string& text, const std::vector<std::size_t>& cuts,
                                       const std::vector<std::size_t>& row_starts) {
    const std::size_t parts = cuts.size() - 1;
    // One thread for each eight parts begun, four at most: 10 parts take 2 threads, 45 parts would
    // take 6 and get 4.
    const std::size_t threads =
        std::clamp<std::size_t>((parts + kPartsPerThread - 1) / kPartsPerThread, 1, kDeflateThreads);
    std::vector<libdeflate_compressor*> compressors;
    // A libdeflate compressor may serve one thread at a time, so each thread gets its own. Level 1
    // is the fastest that compresses.
    for (std::size_t t = 0; t < threads; ++t)
        if (libdeflate_compressor* c = libdeflate_alloc_compressor(1)) compressors.push_back(c);
    std::vector<std::string> out;
    if (compressors.size() == threads) {
        out.resize(parts);
        std::atomic<std::size_t> next{0};
        const auto work = [&](libdeflate_compressor* compressor) {
            std::string packing;
            // The counter gives each index to a single thread, so out[i] and the part's bytes need
            // no lock.
            for (std::size_t i; (i = next.fetch_add(1)) < parts;) {
                out[i] = deflated(compressor, part_text(text, cuts, row_starts, i), packing);
                // No other part reads these bytes: their memory goes before the next part is packed.
                give_back_pages(text, cuts[i], cuts[i + 1]);
            }
        };
        // Leaving this block joins the helpers, before the compressors they use are freed and
        // before `out` is returned.
        std::vector<std::jthread> helpers;
        try {
            for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work, compressors[t]);
        } catch (const std::system_error&) {
            // fewer threads, the same parts
        }
        // The calling thread takes parts until none are left, so the work gets done even if no
        // helper could start.
        work(compressors[0]);
    }
    for (libdeflate_compressor* c : compressors) libdeflate_free_compressor(c);
    return out;  // empty when no compressor could be had: the parts then go as they are
}

// `taken` counts the slots handed out and not yet returned, `waiting` the callers blocked in
// wait_for_slot(). The mutex guards both, and also `closed`, which ends the waiting.
struct SlotPool {
    std::mutex mutex;
    std::condition_variable freed;
    std::size_t taken = 0;
    std::size_t waiting = 0;
    bool closed = false;
};

ReplySlot& ReplySlot::operator=(ReplySlot&& other) noexcept {
    if (this != &other) {
        // Takes over the slot held so far and returns it to its pool at the end of this block.
        ReplySlot old(std::move(*this));
        pool_ = std::exchange(other.pool_, nullptr);
    }
    return *this;
}

ReplySlot::~ReplySlot() {
    if (!pool_) return;
    {
        std::lock_guard lock(pool_->mutex);
        --pool_->taken;
    }
    // Notified after the lock is released, so the woken thread does not run straight into it. One
    // returned slot can serve one waiter.
    pool_->freed.notify_one();
}

LargeReplies::LargeReplies() : slots_(std::make_shared<SlotPool>()) {}

// Must not be called on the main thread: kept replies are erased there, so a wait there would hold
// up the very slots it waits for.
ReplySlot LargeReplies::wait_for_slot() {
    SlotPool& s = *slots_;
    std::unique_lock lock(s.mutex);
    ++s.waiting;
    s.freed.wait(lock, [&s] { return s.closed || s.taken < kMaxKeptReplies; });
    --s.waiting;
    // After closing, the caller gets an empty slot that was not counted and gives nothing back
    // when destroyed.
    if (s.closed) return ReplySlot();
    ++s.taken;
    return ReplySlot(slots_);
}

ReplySlot LargeReplies::try_take_slot() {
    SlotPool& s = *slots_;
    std::lock_guard lock(s.mutex);
    // The empty slot stands for both "closed" and "none free"; the caller is not told which.
    if (s.closed || s.taken >= kMaxKeptReplies) return ReplySlot();
    ++s.taken;
    return ReplySlot(slots_);
}

std::size_t LargeReplies::slot_waiters() const {
    std::lock_guard lock(slots_->mutex);
    return slots_->waiting;
}

void LargeReplies::forget_kept() {
    assert(on_main_thread());
    std::vector<PartAnswer> refused;
    for (Kept& kept : kept_) {
        if (!kept.stream) continue;
        {
            std::lock_guard lock(kept.stream->mutex);
            // Tells the writer's thread to stop packing; it still empties its queue until the last
            // job.
            kept.stream->gone = true;
            kept.stream->packed.clear();
        }
        for (auto& [part, answer] : kept.held) refused.push_back(std::move(answer));
    }
    kept_.clear();
    // Called after the list is cleared, as an answer may come back into this object. The empty
    // value means that the part will not come.
    for (PartAnswer& answer : refused) answer(std::nullopt);
}

void LargeReplies::close_slots() {
    {
        std::lock_guard lock(slots_->mutex);
        slots_->closed = true;
    }
    // Everyone waiting has to return, not just one thread.
    slots_->freed.notify_all();
}

OutgoingReply LargeReplies::prepare(PrewrittenJson reply) {
    OutgoingReply out{std::move(reply.text), reply.layout.table};
    out.large = out.json.size() >= kLargeReplyBytes;
    // A small reply travels whole and takes no slot.
    if (!out.large) return out;
    const std::vector<std::size_t>& breaks = reply.layout.row_breaks;
    // Two breaks are the least that row_cuts() can work with: the end of the head and the start of
    // the tail.
    out.row_parts = breaks.size() >= 2;
    out.cuts = out.row_parts ? row_cuts(out.json.size(), breaks) : even_cuts(out.json);
    const std::vector<std::size_t>& starts = reply.layout.row_starts;
    const bool values = out.row_parts && are_row_starts(out.json, out.cuts, starts);
    assert((!out.row_parts || starts.empty() || values) && "row starts that are not where rows begin");
    out.packed = deflate_parts(out.json, out.cuts, values ? starts : std::vector<std::size_t>{});
    // Without a compressor the parts go as the text stands, rows and all.
    out.values_only = values && !out.packed.empty();
    // Assigning a new string releases the buffer, which clear() would keep.
    if (!out.packed.empty()) out.json = std::string();  // its parts are all that is served
    // Comes after the packing, so a reply that has to wait holds its packed parts and no longer
    // the full text.
    out.slot = wait_for_slot();
    return out;
}

std::string LargeReplies::keep_as_stream(OutgoingReply reply) {
    // The token is letters and digits only.
    const bool deflated = !reply.packed.empty();
    // Moves reply.packed away, so whether the parts are deflated had to be read before this.
    const KeptReply kept =
        keep(std::move(reply.json), std::move(reply.slot), std::move(reply.cuts), std::move(reply.packed));
    return "{\"ok\":true,\"stream\":\"" + kept.token + "\",\"parts\":" + std::to_string(kept.parts) +
           (reply.row_parts ? ",\"rows\":true" : "") + (reply.values_only ? ",\"values\":true" : "") +
           (reply.table ? ",\"table\":true" : "") +
           (deflated ? ",\"deflate\":true}" : "}");
}

// Stores a finished reply in one of two forms: packed parts, one string each, or the whole text
// with its cuts. `left` starts as the number of parts and counts down as take() serves them.
KeptReply LargeReplies::keep(std::string json, ReplySlot slot, std::vector<std::size_t> cuts,
                             std::vector<std::string> packed) {
    assert(on_main_thread());
    Kept entry;
    entry.slot = std::move(slot);
    entry.token = random_hex(16);
    if (packed.empty()) {
        // even_cuts() has to read the text before it is moved into the entry below.
        entry.cuts = cuts.empty() ? even_cuts(json) : std::move(cuts);
        entry.left = entry.cuts.size() - 1;
        entry.text = std::make_shared<const std::string>(std::move(json));
    } else {
        entry.left = packed.size();
        for (std::string& part : packed) entry.packed.push_back(std::make_shared<const std::string>(std::move(part)));
    }
    entry.taken.assign(entry.left, false);
    kept_.push_back(std::move(entry));
    return KeptReply{kept_.back().token, kept_.back().left};
}

// Splits a path of the form prefix, token, "/", part number. The number is not compared with the
// reply's parts here; the callers do that.
std::optional<std::pair<LargeReplies::KeptIt, std::size_t>> LargeReplies::find(std::string_view path) {
    if (path.substr(0, kLargeReplyPath.size()) != kLargeReplyPath) return std::nullopt;
    const std::string_view rest = path.substr(kLargeReplyPath.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view token = rest.substr(0, slash);
    const std::string_view number = rest.substr(slash + 1);
    std::size_t part = 0;
    // The digits must fill the rest of the path: "3x", "+3", an empty number and one too large for
    // size_t are all refused.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), part);
    if (!is_token(token) || number.empty() || error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
        if (it->token == token) return std::pair{it, part};
    return std::nullopt;
}

std::optional<ReplyPart> LargeReplies::take(std::string_view path) {
    assert(on_main_thread());
    const auto found = find(path);
    if (!found) return std::nullopt;
    const auto [it, part] = *found;
    if (it->stream) {
        std::optional<ReplyPart> out = take_streamed(*it, part);
        // May erase the entry, so `it` must not be used afterwards.
        if (out) settle(it);
        return out;
    }
    // A part is served once; asking for it again finds nothing.
    if (part >= it->taken.size() || it->taken[part]) return std::nullopt;
    it->taken[part] = true;
    ReplyPart out = it->packed.empty()
                        ? ReplyPart{it->text, it->cuts[part], it->cuts[part + 1] - it->cuts[part]}
                        : ReplyPart{it->packed[part], 0, it->packed[part]->size()};
    // The returned part shares ownership of its text, so it stays readable after the entry is
    // gone.
    if (--it->left == 0) kept_.erase(it);
    return out;
}

std::optional<ReplyPart> LargeReplies::take_streamed(Kept& kept, std::size_t part) {
    std::shared_ptr<const std::string> packed;
    {
        std::lock_guard lock(kept.stream->mutex);
        std::vector<std::shared_ptr<const std::string>>& parts = kept.stream->packed;
        // An empty place means that the part is either not packed yet or already served; the
        // caller cannot tell these apart here.
        if (part >= parts.size() || !parts[part]) return std::nullopt;
        // Once served its memory goes with the response.
        packed = std::move(parts[part]);
    }
    // The number of parts is unknown while the stream is open, so the record of taken parts grows
    // as needed.
    if (kept.taken.size() <= part) kept.taken.resize(part + 1, false);
    kept.taken[part] = true;
    ++kept.left;  // for a stream: the parts taken
    const std::size_t size = packed->size();
    return ReplyPart{std::move(packed), 0, size};
}

// Answers the held requests that can be decided now and erases the stream once its parts have all
// been taken. Returns whether it did, after which the iterator is invalid.
bool LargeReplies::settle(KeptIt it) {
    Kept& kept = *it;
    std::vector<std::pair<PartAnswer, std::optional<ReplyPart>>> answers;
    for (auto held = kept.held.begin(); held != kept.held.end();) {
        std::optional<ReplyPart> part = take_streamed(kept, held->first);
        std::optional<std::size_t> count;
        {
            std::lock_guard lock(kept.stream->mutex);
            count = kept.stream->count;
        }
        // A request at or past the final count gets an empty answer: with a count of 3, a held
        // part 3 cannot come any more, while a held part 2 keeps waiting.
        if (part || (count && held->first >= *count)) {
            answers.emplace_back(std::move(held->second), std::move(part));
            held = kept.held.erase(held);
        } else {
            ++held;
        }
    }
    std::optional<std::size_t> count;
    {
        std::lock_guard lock(kept.stream->mutex);
        count = kept.stream->count;
    }
    // With a count of 3 the entry goes when three parts have been taken, in whatever order.
    const bool done = count && kept.left == *count;
    if (done) kept_.erase(it);  // nothing is held for a part below the count; its slot is given back
    // Answered once the kept replies are as they will stay: an answer may ask for more.
    for (auto& [answer, part] : answers) answer(std::move(part));
    return done;
}

std::string LargeReplies::keep_stream(std::shared_ptr<StreamParts> parts, ReplySlot slot, std::string_view fields,
                                      std::string_view shared_fields) {
    assert(on_main_thread());
    Kept entry;
    entry.slot = std::move(slot);
    entry.token = random_hex(16);
    entry.stream = std::move(parts);
    kept_.push_back(std::move(entry));
    // A copy, because settle() is free to erase the entry that holds the token.
    const std::string token = kept_.back().token;  // letters and digits only
    settle(std::prev(kept_.end()));  // everything may be packed already
    std::string out = "{\"ok\":true,\"stream\":\"" + token + "\",\"open\":true,\"deflate\":true,\"fields\":";
    // Both field texts are pasted in as they are, so they must already be valid JSON.
    out += fields;
    out += ",\"shared\":";
    out += shared_fields;
    out += '}';
    return out;
}

// Returns true when `later` was stored and will be called. False leaves it uncalled, for example
// for a part that is ready, already taken or already held.
bool LargeReplies::hold(std::string_view path, PartAnswer later) {
    assert(on_main_thread());
    const auto found = find(path);
    if (!found || !found->first->stream) return false;
    Kept& kept = *found->first;
    const std::size_t part = found->second;
    if ((part < kept.taken.size() && kept.taken[part]) || kept.held.count(part) > 0) return false;
    {
        std::lock_guard lock(kept.stream->mutex);
        if (kept.stream->count && part >= *kept.stream->count) return false;
        if (part < kept.stream->packed.size() && kept.stream->packed[part]) return false;  // take() serves it
    }
    // A part packed just after the check above is still delivered, provided the writer's callback
    // leads to stream_packed() on the main thread.
    kept.held.emplace(part, std::move(later));
    return true;
}

void LargeReplies::stream_packed(const StreamParts& parts) {
    assert(on_main_thread());
    // Found by the identity of the shared parts. A stream that was forgotten meanwhile matches
    // nothing, and the late call has no effect.
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
        if (it->stream.get() == &parts) {
            settle(it);
            // Leaves at once, since settle() may have erased the entry the loop stands on.
            return;
        }
}

StreamWriter::StreamWriter(std::shared_ptr<StreamParts> parts, std::function<void()> packed)
    : parts_(std::move(parts)), packed_(std::move(packed)), compressor_(libdeflate_alloc_compressor(1)) {
    if (compressor_ == nullptr) return;
    try {
        // Started last, when the members that pack() uses are set up.
        thread_ = std::thread([this] { pack(); });
    } catch (const std::system_error&) {
        // not ready: the table goes the old way
    }
}

StreamWriter::~StreamWriter() {
    // Whatever happened to the command, the page learns that no more parts come.
    if (thread_.joinable()) {
        // Has no effect if the stream was ended properly, because the first end() wins.
        end("{\"error\":\"The answer could not be read\"}");
        // The thread uses the compressor and the queue, so it has to finish before either goes
        // away.
        thread_.join();
    }
    if (compressor_ != nullptr) libdeflate_free_compressor(compressor_);
}

void StreamWriter::add(RowPart part) {
    {
        std::lock_guard lock(mutex_);
        if (ended_) return;
        // The order of the calls decides the part numbers, as one thread takes the jobs from the
        // front.
        jobs_.push_back(Job{std::move(part), false});
    }
    more_.notify_one();
}

void StreamWriter::end(std::string text) {
    {
        std::lock_guard lock(mutex_);
        if (ended_) return;
        ended_ = true;
        // The closing text is packed as it stands, without the rewriting that parts of rows get.
        jobs_.push_back(Job{RowPart{std::move(text), {}}, true});
    }
    more_.notify_one();
}

// Turns queued jobs into numbered packed parts until the job marked last. Nothing else ends the
// loop, so the destructor supplies that job when the command did not.
void StreamWriter::pack() {
    std::string packing;
    for (std::size_t number = 0;; ++number) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            more_.wait(lock, [this] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        std::string& text = job.part.text;
        const std::vector<std::size_t>& starts = job.part.row_starts;
        bool gone;
        {
            std::lock_guard lock(parts_->mutex);
            // Read before the costly work. Once the page's side is gone, jobs are taken and
            // dropped, so that the last one is still reached.
            gone = parts_->gone;
        }
        std::shared_ptr<const std::string> out;
        if (!gone) {
            if (!job.last) {
                // {"shared":...,"values":[1,2],[3,4]  becomes  {"shared":...,"values":[1,2,3,4]}
                const std::size_t from = starts.empty() ? text.size() : starts.front();
                // A part without rows gets an empty array. Otherwise the text before the first row
                // stays, and the text must end with the last row's bracket, as its size serves as
                // the end of the rows.
                if (starts.empty()) text += "[]";
                else text.resize(from + row_values_in_place(text, starts, from, text.size(), text.size()));
                text += '}';
            }
            out = std::make_shared<const std::string>(deflated(compressor_, text, packing));
            // Frees the unpacked text before the lock is taken.
            text = std::string();
            std::lock_guard lock(parts_->mutex);
            if (parts_->packed.size() <= number) parts_->packed.resize(number + 1);
            parts_->packed[number] = std::move(out);
            // Set under the same lock as the part, so whoever sees the count can also find the
            // last part.
            if (job.last) parts_->count = number + 1;
        }
        // Runs on this thread with no lock held, so the callback may reach the parts; it has to
        // hand over to the main thread before stream_packed() is called.
        if (!gone) packed_();
        if (job.last) return;
    }
}

}  // namespace tavrine::platform
