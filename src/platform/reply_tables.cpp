#include "platform/reply_tables.h"

#include <charconv>
#include <new>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/large_text.h"
#include "platform/json_scanner.h"

namespace tavrine::platform {

namespace {

// Past this many distinct values a column is written out in every row.
constexpr std::size_t kMaxShared = 4096;

// One field of the table. A column whose values are few texts (an account's name, a currency, a date)
// is sent once as a list, and its rows hold the index into it: fewer bytes, and the page makes each text
// once instead of once per row. Only texts and nulls are shared, never lists or records, so that no two
// rows are given the same object.
struct Column {
    std::string key;
    bool shared = true;
    bool has_text = false;
    std::unordered_map<std::string_view, std::uint32_t> index;
    std::vector<std::string_view> values;  // in index order

    void note(std::string_view value) {
        if (!shared) return;
        if (value[0] != '"' && value != "null") return stop_sharing();
        has_text = has_text || value[0] == '"';
        if (index.try_emplace(value, static_cast<std::uint32_t>(values.size())).second) values.push_back(value);
        if (values.size() > kMaxShared) stop_sharing();
    }
    void stop_sharing() {
        shared = false;
        index = {};
        values = {};
    }
};

class TableWriter {
public:
    // Walks the list once. On the first walk (`out` null) it learns the columns and their shared values
    // and writes nothing; on the second it appends each row to `out`. Answers false when the text is not
    // a list of records with one set of keys.
    bool walk(const JsonScanner& s, std::string* out) {
        out_ = out;
        std::size_t at = s.skip_space(0);
        if (s.at(at) != '[') return false;
        at = s.skip_space(at + 1);
        while (true) {
            at = read_record(s, at);
            if (at == kJsonEnd) return false;
            at = s.skip_space(at);
            if (s.at(at) == ']') break;
            if (s.at(at) != ',') return false;
            put(",");
            at = s.skip_space(at + 1);
        }
        return s.skip_space(at + 1) == s.size();
    }

    // Between the walks: a column of anything but texts and nulls is written out in every row.
    void settle_columns() {
        for (Column& c : columns_)
            if (!c.shared || !c.has_text) c.stop_sharing();
    }

    std::string head() const {
        std::string out = "{\"fields\":[";
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (i > 0) out += ',';
            out += columns_[i].key;
        }
        out += "],\"shared\":{";
        bool first = true;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (!columns_[i].shared) continue;
            out += first ? "\"" : ",\"";
            first = false;
            out += std::to_string(i) + "\":[";
            for (std::size_t k = 0; k < columns_[i].values.size(); ++k) {
                if (k > 0) out += ',';
                out += columns_[i].values[k];
            }
            out += ']';
        }
        return out + "},\"rows\":[";
    }

private:
    void put(std::string_view text) {
        if (out_ != nullptr) out_->append(text);
    }

public:
    // The second walk throws, as running out of room would, once it has written `rows` rows.
    void fail_after(std::size_t rows) { fail_after_ = rows; }

private:
    // Reads the record at `at` (its "{") and answers the position just past its "}".
    std::size_t read_record(const JsonScanner& s, std::size_t at) {
        if (out_ != nullptr && rows_written_++ == fail_after_) throw std::bad_alloc();
        const bool learn = columns_.empty() && out_ == nullptr;
        if (s.at(at) != '{') return kJsonEnd;
        at = s.skip_space(at + 1);
        std::size_t field = 0;
        put("[");
        if (s.at(at) != '}') {
            while (true) {
                const std::size_t key_end = s.string_end(at);
                if (key_end == kJsonEnd) return kJsonEnd;
                const std::string_view key = s.slice(at, key_end);
                if (learn) {
                    if (key == "\"__proto__\"") return kJsonEnd;
                    columns_.push_back(Column{std::string(key)});
                } else if (field >= columns_.size() || columns_[field].key != key) {
                    return kJsonEnd;
                }
                at = s.skip_space(key_end);
                if (s.at(at) != ':') return kJsonEnd;
                at = s.skip_space(at + 1);
                const std::size_t value_end = s.value_end(at);
                if (value_end == kJsonEnd) return kJsonEnd;
                const std::string_view value = s.slice(at, value_end);
                Column& column = columns_[field];
                if (field > 0) put(",");
                if (out_ == nullptr) {
                    column.note(value);
                } else if (column.shared) {
                    char digits[16];
                    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, column.index.at(value));
                    (void)error;
                    put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
                } else {
                    put(value);
                }
                ++field;
                at = s.skip_space(value_end);
                if (s.at(at) != ',') break;
                at = s.skip_space(at + 1);
            }
        }
        if (s.at(at) != '}' || field != columns_.size() || columns_.empty()) return kJsonEnd;
        put("]");
        return at + 1;
    }

    std::vector<Column> columns_;
    std::string* out_ = nullptr;
    std::size_t rows_written_ = 0;
    std::size_t fail_after_ = kNoFailure;
};

}  // namespace

bool rows_as_table(std::string& json) { return rows_as_table(json, kNoFailure); }

bool rows_as_table(std::string& json, std::size_t fail_after_rows) {
    // Checked whole first, so that a text of another shape costs no room. The table is then written into
    // room of its own and takes the text's place only once it is whole: whatever fails on the way (room
    // that cannot be had), the reply goes out as the command wrote it.
    try {
        TableWriter table;
        if (!table.walk(JsonScanner(json), nullptr)) return false;
        table.settle_columns();
        // The rows are never longer than the list: each field gives up its key and colon, and an index is
        // never more than two characters longer than the shortest text it stands for ("").
        const std::string head = table.head();
        std::string out;
        reserve_large_text(out, head.size() + json.size() + 2);
        out += head;
        table.fail_after(fail_after_rows);
        if (!table.walk(JsonScanner(json), &out)) return false;
        out += "]}";
        json.swap(out);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace tavrine::platform
