#pragma once
// The one way a long list of records is written: one table,
//   {"fields":["id","account_name",...],"rows":[[7,0,...],[6,1,...]],"shared":{"2":["Wallet","Travel"]}}
// the field names once, each row as its values in field order, and the texts of the fields that many rows
// repeat (an account's name, a currency, a date) listed once per field in "shared", where a row holds the
// index into its field's list (a missing value stays null). A field that holds a list of texts (a
// transaction's tags) is shared so too: each distinct list once. A field's list holds at most
// kMostSharedTexts; a text first met after that goes in its row as it stands, so that a field whose texts
// hardly repeat costs no more than written in every row. In a list of transactions the keys alone were two
// thirds of the text, and the page makes each shared text once instead of once per row. The pages read it
// with one decoder (frontend/src/store/tableRecords.ts).
//
// Rows are written straight into text while the statement steps, never collected as records first
// (list_text.h). While it writes, the table notes where its rows may be cut into parts of whole rows
// (ReplyLayout::row_breaks) and where each row begins (ReplyLayout::row_starts), so that the bridge never
// reads the text to find them. When the command's caller offered a stream (RowStream, lib/reply.h) and the
// text reaches a large reply's length, the rows go to it in parts as they are written, each with the shared
// texts first used in it, and the table answers the record with an empty list "rows" at the end: the page
// reads the rows while the statement still steps.
#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/accounts/list_text.h"
#include "lib/reply.h"
#include "models/json_writer.h"
#include "models/record.h"

namespace tavrine {

// Row breaks are noted at most this often; the bridge joins them into parts of its own size.
inline constexpr std::size_t kRowBreakBytes = std::size_t{256} << 10;

// The most texts one field's shared list holds.
inline constexpr std::size_t kMostSharedTexts = std::size_t{1} << 14;

// The texts of the shared fields, each kept once per field in the order first written. A field of lists
// keeps each list as its JSON text.
//
// Each row looks up some ten texts, so the look-up is kept cheap: a text equal to its field's previous one
// (a day's rows, an account's run of rows) is settled by one comparison, and the others go to an open table
// of hashes and indexes, where the common case is one probe and one comparison, with no node per text.
class SharedTexts {
public:
    SharedTexts(std::size_t field_count, const std::vector<std::size_t>& shared_fields,
                const std::vector<std::size_t>& list_fields)
        : columns_(field_count) {
        for (std::size_t f : shared_fields) columns_[f].emplace();
        for (std::size_t f : list_fields) columns_[f].emplace().lists = true;
    }

    bool shares(std::size_t field) const { return columns_[field].has_value(); }

    // The text's index in its field's list; -1 for a text not listed once the list is full.
    std::int64_t index(std::size_t field, std::string_view text) {
        Column& c = *columns_[field];
        if (c.last >= 0 && std::string_view(c.texts[static_cast<std::size_t>(c.last)]) == text) return c.last;
        const std::size_t hash = std::hash<std::string_view>{}(text);
        if (c.slots.empty()) c.slots.assign(kFirstSlots, Slot{});
        std::size_t at = hash & (c.slots.size() - 1);
        for (; c.slots[at].index >= 0; at = (at + 1) & (c.slots.size() - 1)) {
            const Slot& slot = c.slots[at];
            if (slot.hash == hash && std::string_view(c.texts[static_cast<std::size_t>(slot.index)]) == text)
                return c.last = slot.index;
        }
        if (c.texts.size() >= kMostSharedTexts) return -1;
        c.last = static_cast<std::int64_t>(c.texts.size());
        c.slots[at] = Slot{hash, c.last};
        c.texts.emplace_back(text);
        if (2 * c.texts.size() > c.slots.size()) c.grow();
        return c.last;
    }

    // {"<field>":["text",...],...}, for the fields that hold any text.
    std::string json() const {
        std::vector<std::size_t> none(columns_.size(), 0);
        return json_from(none);
    }

    // As json(), each field's list from `sent[field]` on, and notes the lists' ends in `sent` (one entry per
    // field).
    std::string json_from(std::vector<std::size_t>& sent) const {
        JsonWriter w;
        w.begin_object();
        for (std::size_t f = 0; f < columns_.size(); ++f) {
            if (!columns_[f] || columns_[f]->texts.size() <= sent[f]) continue;
            w.key(std::to_string(f));
            w.begin_array();
            const std::vector<std::string>& texts = columns_[f]->texts;
            for (std::size_t i = std::exchange(sent[f], texts.size()); i < texts.size(); ++i) {
                const std::string& text = texts[i];
                w.next();
                if (columns_[f]->lists) {
                    w.raw(text);
                } else {
                    w.string(text);
                }
            }
            w.end_array();
        }
        w.end_object();
        return w.take();
    }

    // The indexes of the shared fields, as a JSON list.
    std::string fields_json() const {
        std::string out = "[";
        for (std::size_t f = 0; f < columns_.size(); ++f) {
            if (!columns_[f]) continue;
            if (out.size() > 1) out += ',';
            out += std::to_string(f);
        }
        return out + "]";
    }

    std::size_t field_count() const { return columns_.size(); }

private:
    static constexpr std::size_t kFirstSlots = 64;  // a power of two, as every size of the table

    struct Slot {
        std::size_t hash = 0;
        std::int64_t index = -1;  // into texts; -1 for a free slot
    };
    struct Column {
        std::vector<Slot> slots;         // at most half full
        std::vector<std::string> texts;  // in index order
        std::int64_t last = -1;          // the index last answered
        bool lists = false;              // the texts are lists written as JSON

        void grow() {
            std::vector<Slot> old = std::exchange(slots, std::vector<Slot>(2 * slots.size()));
            for (const Slot& slot : old) {
                if (slot.index < 0) continue;
                std::size_t at = slot.hash & (slots.size() - 1);
                while (slots[at].index >= 0) at = (at + 1) & (slots.size() - 1);
                slots[at] = slot;
            }
        }
    };
    std::vector<std::optional<Column>> columns_;
};

// One row's bytes gathered before they go to the text: a row is some forty small pieces (brackets,
// commas, indexes, short texts), and handing each to the writer on its own cost more than the pieces.
class RowBytes {
public:
    explicit RowBytes(JsonWriter& w) : w_(w) {}
    RowBytes(const RowBytes&) = delete;
    RowBytes& operator=(const RowBytes&) = delete;

    void put(char c) {
        if (size_ == kBytes) flush();
        bytes_[size_++] = c;
    }
    void put(std::string_view text) {
        if (text.size() > kBytes - size_) {
            flush();
            if (text.size() > kBytes) return w_.raw(text);
        }
        std::memcpy(bytes_.data() + size_, text.data(), text.size());
        size_ += text.size();
    }
    // The same digits as JsonWriter::integer.
    void integer(std::int64_t v) {
        if (kBytes - size_ < kLongestInteger) flush();
        size_ = static_cast<std::size_t>(std::to_chars(bytes_.data() + size_, bytes_.data() + kBytes, v).ptr -
                                         bytes_.data());
    }
    // The writer itself, for what it writes better (numbers, escaped texts), after the bytes gathered so far.
    JsonWriter& writer() {
        flush();
        return w_;
    }
    void flush() {
        if (size_ == 0) return;
        w_.raw(std::string_view(bytes_.data(), size_));
        size_ = 0;
    }

private:
    static constexpr std::size_t kBytes = 512;
    static constexpr std::size_t kLongestInteger = 20;  // "-9223372036854775808"
    JsonWriter& w_;
    std::array<char, kBytes> bytes_;
    std::size_t size_ = 0;
};

template <class T>
class RecordTable {
public:
    // `shared_fields` names the fields of T whose texts are listed once. `leading_members` is JSON text of
    // members written before the table's own (`"epoch":1,`), for a table inside a larger record.
    RecordTable(std::span<const std::string_view> shared_fields, std::size_t most_bytes, TextLength length,
                std::string_view leading_members = {})
        : text_(most_bytes, length),
          shared_(kFieldCount, field_indexes(shared_fields), list_field_indexes()),
          inside_record_(!leading_members.empty()),
          leading_members_(leading_members),
          stream_(take_offered_row_stream()) {
        JsonWriter& w = text_.writer();
        w.raw("{");
        w.raw(leading_members);
        w.raw("\"fields\":");
        w.raw(field_names());
        w.raw(",\"rows\":[");
        rows_begin_ = text_.size();
    }
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    void add(const T& record) {
        JsonWriter& w = text_.writer();
        if (breaks_.empty()) {
            breaks_.push_back(rows_begin_);
        } else {
            w.raw(",");
            if (text_.size() - breaks_.back() >= kRowBreakBytes) {
                breaks_.push_back(text_.size());
                if (stream_ != nullptr && (streaming_ || text_.size() >= kLargeReplyBytes)) hand_on_rows();
            }
        }
        starts_.push_back(text_.size());
        RowBytes row(w);
        write_row(row, record, std::make_index_sequence<kFieldCount>{});
        row.flush();
        text_.row_written();
    }

    // The list answered as its records: the page's bridge makes them again.
    PrewrittenJson finish_as_records() {
        assert(!inside_record_ && "a table inside a record is read by the page itself");
        return finish({}, true);
    }
    // The table's members inside a record the page reads itself, `trailing_members` (`,"removed":[]`) after
    // them.
    PrewrittenJson finish_as_members(std::string_view trailing_members) { return finish(trailing_members, false); }

private:
    static constexpr std::size_t kFieldCount = std::tuple_size_v<std::decay_t<decltype(RecordFields<T>::fields)>>;

    // The field names in order, as a JSON array.
    static const std::string& field_names() {
        static const std::string built = [] {
            JsonWriter w;
            w.begin_array();
            std::apply([&](auto... fs) { ((w.next(), w.string(fs.name)), ...); }, RecordFields<T>::fields);
            w.end_array();
            return w.take();
        }();
        return built;
    }

    static std::vector<std::size_t> field_indexes(std::span<const std::string_view> names) {
        std::array<const char*, kFieldCount> all{};
        std::size_t i = 0;
        std::apply([&](auto... fs) { ((all[i++] = fs.name), ...); }, RecordFields<T>::fields);
        std::vector<std::size_t> out;
        for (std::string_view name : names) {
            std::size_t f = 0;
            while (f < kFieldCount && name != all[f]) ++f;
            assert(f < kFieldCount && "a shared field the record does not have");
            if (f < kFieldCount) out.push_back(f);
        }
        return out;
    }

    static std::array<std::int64_t, kFieldCount> filled(std::int64_t value) {
        std::array<std::int64_t, kFieldCount> out;
        out.fill(value);
        return out;
    }

    // The fields that hold a list of texts.
    static std::vector<std::size_t> list_field_indexes() {
        std::vector<std::size_t> out;
        std::size_t i = 0;
        std::apply(
            [&](auto... fs) {
                ((std::is_same_v<std::decay_t<decltype(std::declval<T>().*(fs.member))>, std::vector<std::string>>
                      ? out.push_back(i++)
                      : void(i++)),
                 ...);
            },
            RecordFields<T>::fields);
        return out;
    }

    template <std::size_t... I>
    void write_row(RowBytes& b, const T& record, std::index_sequence<I...>) {
        ((b.put(I == 0 ? '[' : ','), write_field<I>(b, record.*(std::get<I>(RecordFields<T>::fields).member))), ...);
        b.put(']');
    }

    template <std::size_t I, class V>
    void write_field(RowBytes& b, const V& value) {
        if constexpr (std::is_same_v<V, std::string>) {
            if (shared_.shares(I)) return write_shared(b, shared_.index(I, value), value);
        } else if constexpr (std::is_same_v<V, std::optional<std::string>>) {
            if (value && shared_.shares(I)) return write_shared(b, shared_.index(I, *value), *value);
        } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
            if (value.empty()) {  // the list of many rows, looked up once
                if (empty_list_[I] < 0) empty_list_[I] = shared_.index(I, "[]");
                if (empty_list_[I] >= 0) return b.integer(empty_list_[I]);
                return b.put("[]");
            }
            write_list_text(value);
            const std::int64_t at = shared_.index(I, list_text_);
            return at >= 0 ? b.integer(at) : b.put(list_text_);
        }
        write_value(b, value);
    }

    // A list's JSON text into list_text_, whose room is kept from row to row; the bytes are those
    // write_json writes.
    void write_list_text(const std::vector<std::string>& list) {
        list_text_.assign("[");
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) list_text_ += ',';
            if (is_plain_ascii(list[i])) {
                list_text_ += '"';
                list_text_ += list[i];
                list_text_ += '"';
            } else {
                JsonWriter escaped;
                escaped.string(list[i]);
                list_text_ += escaped.text();
            }
        }
        list_text_ += ']';
    }

    static void write_shared(RowBytes& b, std::int64_t index, const std::string& text) {
        if (index >= 0) return b.integer(index);
        write_value(b, text);
    }

    // Printable ASCII without quote or backslash is written as it stands; anything else goes through the
    // writer's escaping. Either way the bytes are those write_json writes, as are those of integers and
    // missing values.
    static bool is_plain_ascii(std::string_view s) {
        for (unsigned char c : s)
            if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
        return true;
    }
    template <class V>
    static void write_value(RowBytes& b, const V& value) {
        if constexpr (std::is_same_v<V, std::string>) {
            if (is_plain_ascii(value)) {
                b.put('"');
                b.put(value);
                b.put('"');
                return;
            }
        } else if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>) {
            return b.integer(static_cast<std::int64_t>(value));
        } else if constexpr (is_optional<V>::value) {
            if (!value) return b.put("null");
            return write_value(b, *value);
        }
        write_json(b.writer(), value);
    }

    // At a row break (the text ends with the comma after a row), once the table is a large reply: the rows
    // written so far go to the stream offered to the command, in parts of kRowPartBytes, and the text keeps
    // only the rows after them. The first time it opens the stream; a stream that will not take them
    // leaves the table as it was.
    void hand_on_rows() {
        if (!streaming_) {
            RowStream* stream = std::exchange(stream_, nullptr);
            if (!stream->open(field_names(), shared_.fields_json())) return;
            stream_ = stream;
            streaming_ = true;
            shared_sent_.assign(shared_.field_count(), 0);
        }
        std::size_t from = breaks_.front();
        for (std::size_t i = 1; i < breaks_.size(); ++i) {
            if (breaks_[i] - from < kRowPartBytes && i + 1 < breaks_.size()) continue;
            hand_on(from, breaks_[i] - 1);  // its last row's comma left out
            from = breaks_[i];
        }
        text_.clear();
        breaks_.assign(1, 0);
        starts_.clear();
    }

    // The rows in [from, to) of the text as one part, with the shared texts not yet handed on.
    void hand_on(std::size_t from, std::size_t to) {
        RowPart part;
        const std::string shared = shared_.json_from(shared_sent_);
        part.text.reserve(shared.size() + 24 + (to - from));
        part.text += "{\"shared\":";
        part.text += shared;
        part.text += ",\"values\":";
        const std::size_t shift = part.text.size();
        part.text.append(text_.text(), from, to - from);
        for (auto row = std::lower_bound(starts_.begin(), starts_.end(), from); row != starts_.end() && *row < to; ++row)
            part.row_starts.push_back(*row - from + shift);
        stream_->add(std::move(part));
    }

    PrewrittenJson finish(std::string_view trailing_members, bool table) {
        if (streaming_) {
            if (text_.size() > 0) hand_on(0, text_.size());
            text_.clear();
            std::string record = "{" + leading_members_ + "\"fields\":" + field_names() + ",\"rows\":[]";
            record += trailing_members;
            record += '}';
            return PrewrittenJson{std::move(record), ReplyLayout{table, {}, {}, true}};
        }
        JsonWriter& w = text_.writer();
        if (!breaks_.empty()) breaks_.push_back(text_.size());
        w.raw("],\"shared\":");
        w.raw(shared_.json());
        w.raw(trailing_members);
        w.raw("}");
        return PrewrittenJson{text_.finish(), ReplyLayout{table, std::move(breaks_), std::move(starts_)}};
    }

    ListText text_;
    SharedTexts shared_;
    bool inside_record_;
    std::string leading_members_;
    RowStream* stream_;      // offered to the command; null when none was, or it refused
    bool streaming_ = false;  // the rows go to stream_ as they are written
    std::vector<std::size_t> shared_sent_;  // each field's shared texts handed on so far
    std::size_t rows_begin_ = 0;
    std::vector<std::size_t> breaks_;
    std::vector<std::size_t> starts_;
    std::string list_text_;  // a list field's JSON text, the key of its shared list
    std::array<std::int64_t, kFieldCount> empty_list_ = filled(-1);  // a list field's empty list, once written
};

}  // namespace tavrine
