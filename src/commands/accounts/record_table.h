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
// reads the text to find them.
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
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
    std::int64_t index(std::size_t field, const std::string& text) {
        Column& c = *columns_[field];
        if (c.texts.size() >= kMostSharedTexts) {
            const auto at = c.index.find(text);
            return at == c.index.end() ? -1 : at->second;
        }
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
                if (columns_[f]->lists) {
                    w.raw(*text);
                } else {
                    w.string(*text);
                }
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
        bool lists = false;                     // the texts are lists written as JSON
    };
    std::vector<std::optional<Column>> columns_;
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
          inside_record_(!leading_members.empty()) {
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
            if (text_.size() - breaks_.back() >= kRowBreakBytes) breaks_.push_back(text_.size());
        }
        starts_.push_back(text_.size());
        write_row(w, record, std::make_index_sequence<kFieldCount>{});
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
    void write_row(JsonWriter& w, const T& record, std::index_sequence<I...>) {
        ((w.raw(I == 0 ? "[" : ","), write_field<I>(w, record.*(std::get<I>(RecordFields<T>::fields).member))), ...);
        w.raw("]");
    }

    template <std::size_t I, class V>
    void write_field(JsonWriter& w, const V& value) {
        if constexpr (std::is_same_v<V, std::string>) {
            if (shared_.shares(I)) return write_shared(w, shared_.index(I, value), value);
        } else if constexpr (std::is_same_v<V, std::optional<std::string>>) {
            if (value && shared_.shares(I)) return write_shared(w, shared_.index(I, *value), *value);
        } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
            if (value.empty()) {  // the list of many rows, looked up once
                if (empty_list_[I] < 0) empty_list_[I] = shared_.index(I, "[]");
                if (empty_list_[I] >= 0) return w.integer(empty_list_[I]);
                return w.raw("[]");
            }
            JsonWriter list(std::move(list_text_));  // its room kept from row to row
            write_json(list, value);
            list_text_ = list.take();
            const std::int64_t at = shared_.index(I, list_text_);
            return at >= 0 ? w.integer(at) : w.raw(list_text_);
        }
        write_value(w, value);
    }

    static void write_shared(JsonWriter& w, std::int64_t index, const std::string& text) {
        if (index >= 0) return w.integer(index);
        write_value(w, text);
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

    PrewrittenJson finish(std::string_view trailing_members, bool table) {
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
    std::size_t rows_begin_ = 0;
    std::vector<std::size_t> breaks_;
    std::vector<std::size_t> starts_;
    std::string list_text_;  // a list field's JSON text, the key of its shared list
    std::array<std::int64_t, kFieldCount> empty_list_ = filled(-1);  // a list field's empty list, once written
};

}  // namespace tavrine
