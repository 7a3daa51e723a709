#pragma once
// Long lists (every transaction, an account's whole ledger) are written row by row straight into text,
// instead of collecting records first and growing the text by doubling: a reply of 100,000 transactions
// is some 50 MB, and every page of fresh memory it touches costs time (see lib/large_text.h).
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/large_text.h"
#include "models/json_writer.h"
#include "models/record.h"

namespace tavrine {

// Writes a record exactly as write_json does, but with each key and its separator escaped once per
// program run instead of once per row: in a list of transactions the keys are two thirds of the text.
template <class T>
class RecordRowWriter {
public:
    static void write(JsonWriter& w, const T& record) {
        const auto& prefix = prefixes();
        write_fields(w, record, prefix, std::make_index_sequence<kFieldCount>{});
        w.raw("}");
    }
    // The same values as an array in field order, without the keys: `[1,"Wallet",...]`.
    static void write_values(JsonWriter& w, const T& record) {
        write_values(w, record, std::make_index_sequence<kFieldCount>{});
        w.raw("]");
    }
    // The same, with the texts of the fields `shared` takes written as indexes into its lists.
    template <class Shared>
    static void write_values(JsonWriter& w, const T& record, Shared& shared) {
        write_values(w, record, shared, std::make_index_sequence<kFieldCount>{});
        w.raw("]");
    }
    // The field names in order, as a JSON array: what the reader of `write_values` rows maps them back with.
    static const std::string& field_names() {
        static const std::string built = [] {
            std::string out = "[";
            std::apply([&](auto... fs) { ((out += (out.size() > 1 ? "," : "") + key_text(fs.name)), ...); },
                       RecordFields<T>::fields);
            return out + "]";
        }();
        return built;
    }

private:
    static constexpr std::size_t kFieldCount = std::tuple_size_v<std::decay_t<decltype(RecordFields<T>::fields)>>;
    using Prefixes = std::array<std::string, kFieldCount>;

    // `{"first":`, then `,"second":` and so on, escaped by the writer itself.
    static const Prefixes& prefixes() {
        static const Prefixes built = [] {
            Prefixes out;
            std::size_t i = 0;
            std::apply(
                [&](auto... fs) {
                    ((out[i] = std::string(i == 0 ? "{" : ",") + key_text(fs.name) + ":", ++i), ...);
                },
                RecordFields<T>::fields);
            return out;
        }();
        return built;
    }
    static std::string key_text(const char* name) {
        JsonWriter k;
        k.string(name);
        return k.take();
    }
    template <std::size_t... I>
    static void write_values(JsonWriter& w, const T& record, std::index_sequence<I...>) {
        ((w.raw(I == 0 ? "[" : ","), write_value(w, record.*(std::get<I>(RecordFields<T>::fields).member))), ...);
    }
    template <class Shared, std::size_t... I>
    static void write_values(JsonWriter& w, const T& record, Shared& shared, std::index_sequence<I...>) {
        ((w.raw(I == 0 ? "[" : ","),
          write_maybe_shared<I>(w, record.*(std::get<I>(RecordFields<T>::fields).member), shared)),
         ...);
    }
    template <std::size_t I, class V, class Shared>
    static void write_maybe_shared(JsonWriter& w, const V& value, Shared& shared) {
        if constexpr (std::is_same_v<V, std::string>) {
            if (shared.shares(I)) return w.integer(shared.index(I, value));
        } else if constexpr (std::is_same_v<V, std::optional<std::string>>) {
            if (value && shared.shares(I)) return w.integer(shared.index(I, *value));
        }
        write_value(w, value);
    }
    template <std::size_t... I>
    static void write_fields(JsonWriter& w, const T& record, const Prefixes& prefix, std::index_sequence<I...>) {
        ((w.raw(prefix[I]), write_value(w, record.*(std::get<I>(RecordFields<T>::fields).member))), ...);
    }

    // Printable ASCII without quote or backslash is written as it stands; anything else goes through the
    // writer's escaping. Either way the bytes are those write_json writes.
    static bool is_plain_ascii(std::string_view s) {
        for (unsigned char c : s)
            if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
        return true;
    }
    template <class V>
    static void write_value(JsonWriter& w, const V& value) {
        if constexpr (std::is_same_v<V, std::string>) {
            if (is_plain_ascii(value)) {
                w.raw("\"");
                w.raw(value);
                w.raw("\"");
                return;
            }
        } else if constexpr (std::is_same_v<V, std::optional<std::string>>) {
            if (value) return write_value(w, *value);
        }
        write_json(w, value);
    }
};

// Texts that many rows repeat (an account's name, a currency, a date), kept once per field: a row holds
// the index into its field's list instead of the text, and the reader makes each text once.
class SharedTexts {
public:
    SharedTexts(std::size_t field_count, const std::vector<std::size_t>& shared_fields)
        : columns_(field_count) {
        for (std::size_t f : shared_fields) columns_[f].emplace();
    }

    bool shares(std::size_t field) const { return columns_[field].has_value(); }

    std::int64_t index(std::size_t field, const std::string& text) {
        Column& c = *columns_[field];
        auto [at, added] = c.index.try_emplace(text, static_cast<std::int64_t>(c.texts.size()));
        if (added) c.texts.push_back(&at->first);
        return at->second;
    }

    // {"<field>":["text",...],...}, for the fields that hold any text.
    std::string json() const {
        JsonWriter w;
        w.begin_object();
        for (std::size_t f = 0; f < columns_.size(); ++f) {
            if (!columns_[f] || columns_[f]->texts.empty()) continue;
            w.key(std::to_string(f));
            w.begin_array();
            for (const std::string* text : columns_[f]->texts) {
                w.next();
                w.string(*text);
            }
            w.end_array();
        }
        w.end_object();
        return w.take();
    }

private:
    struct Column {
        std::unordered_map<std::string, std::int64_t> index;
        std::vector<const std::string*> texts;  // in index order; the map's keys never move
    };
    std::vector<std::optional<Column>> columns_;
};

// How long a list's text is expected to be.
enum class TextLength {
    Unknown,  // a filtered list: most are short
    Long,     // beyond the kept room (every transaction, say)
};

class JsonRowsText {
public:
    // A text of unknown length is written in the thread's kept room and copied out at its exact size; one
    // that outgrows the room, or is expected to, goes into room of `most_bytes` of its own (see
    // lib/large_text.h), where its pages are touched once each. `most_bytes` is a generous bound; one
    // beyond the cap (a book with very sparse ids, say) just lets the text grow the ordinary way.
    explicit JsonRowsText(std::size_t most_bytes, TextLength length = TextLength::Unknown)
        : most_bytes_(std::min(most_bytes, kMaxReservedBytes)),
          out_(length == TextLength::Long ? own_room(most_bytes_) : take_kept_room()),
          in_kept_room_(length != TextLength::Long) {
        out_.raw("[");
    }
    ~JsonRowsText() {
        if (in_kept_room_) keep_room(out_.take());
    }
    JsonRowsText(const JsonRowsText&) = delete;
    JsonRowsText& operator=(const JsonRowsText&) = delete;

    template <class T>
    void add(const T& record) {
        if (rows_++ > 0) out_.raw(",");
        RecordRowWriter<T>::write(out_, record);  // the record's own mapping, keys in its order
        leave_kept_room_when_full();
    }
    // A row as the array of its values (see RecordRowWriter::write_values).
    template <class T>
    void add_values(const T& record) {
        if (rows_++ > 0) out_.raw(",");
        RecordRowWriter<T>::write_values(out_, record);
        leave_kept_room_when_full();
    }

    template <class T, class Shared>
    void add_values(const T& record, Shared& shared) {
        if (rows_++ > 0) out_.raw(",");
        RecordRowWriter<T>::write_values(out_, record, shared);
        leave_kept_room_when_full();
    }

    PrewrittenJson finish() {
        out_.raw("]");
        if (!in_kept_room_) return PrewrittenJson{out_.take()};
        PrewrittenJson text{out_.text()};
        in_kept_room_ = false;
        keep_room(out_.take());
        return text;
    }

private:
    static constexpr std::size_t kMaxReservedBytes = std::size_t{256} << 20;
    // Room left for the next row before the kept room counts as full; a longer row just grows it.
    static constexpr std::size_t kRowMargin = std::size_t{64} << 10;

    static std::string own_room(std::size_t bytes) {
        std::string room;
        reserve_large_text(room, bytes);
        return room;
    }

    // The kept room is not kept after this: a thread that writes texts this long gains nothing from it,
    // and its pages would stay in memory.
    void leave_kept_room_when_full() {
        if (!in_kept_room_ || out_.text().size() + kRowMargin < kKeptRoomBytes) return;
        JsonWriter moved(own_room(std::max(most_bytes_, 2 * out_.text().size())));
        moved.raw(out_.text());
        in_kept_room_ = false;
        out_ = std::move(moved);
    }

    std::size_t most_bytes_;
    JsonWriter out_;
    bool in_kept_room_;
    std::size_t rows_ = 0;
};

}  // namespace tavrine
