#include "lib/json.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

namespace tavrine {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of the escape "\uXXXX" at `at`, or -1 when there is none.
int escape_at(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hex_digit(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool is_high_surrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The mended text, or nothing when there was nothing to mend (the text is then used as it is).
std::optional<std::string> mended(std::string_view text) {
    std::optional<std::string> out;
    std::size_t copied = 0;  // text before this is in `out`
    // A backslash stands only inside a string in JSON; outside one the parser refuses the text anyway.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const void* hit = std::memchr(text.data() + i, '\\', text.size() - i);
        if (hit == nullptr) break;
        i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        const int unit = escape_at(text, i);
        if (unit < 0) {
            ++i;  // past the escaped character
            continue;
        }
        if (is_high_surrogate(unit) && is_low_surrogate(escape_at(text, i + 6))) {
            i += 11;
            continue;
        }
        if (!is_high_surrogate(unit) && !is_low_surrogate(unit)) {
            i += 5;
            continue;
        }
        if (!out) out.emplace().reserve(text.size());
        out->append(text.substr(copied, i + 2 - copied));
        out->append("fffd");
        copied = i + 6;
        i += 5;
    }
    if (out) out->append(text.substr(copied));
    return out;
}

// Builds the value from the parser's events without its usual object insertion, which looks for the key
// among all keys already read (time quadratic in the keys of one object): here a record finds its keys
// through an index once it has more than a few.
class ArgumentBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    ArgumentBuilder(const std::vector<std::string>* keep, std::optional<DuplicateKey>* duplicate)
        : keep_(keep), duplicate_(duplicate) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return put(Json(value)); }
    bool string(string_t& value) { return put(Json(std::move(value))); }
    bool binary(binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& key) {
        if (skipping_ > 0) return true;
        Open& top = open_.back();
        if (open_.size() == 1) {
            if (keep_ != nullptr && !is_kept(key)) {
                skip_next_ = true;
                return true;
            }
            argument_ = key;
        }
        auto& members = static_cast<Members&>(top.value->get_ref<Json::object_t&>());
        std::size_t at = find(top, members, key);
        if (at == kNone) {
            at = members.size();
            members.emplace_back(std::move(key), Json());
            if (top.index) top.index->emplace(members.back().first, at);
            else if (members.size() > kIndexFrom) index_all(top, members);
        } else if (open_.size() > 1 && duplicate_ != nullptr && !*duplicate_) {
            *duplicate_ = DuplicateKey{argument_, key};
        }
        target_ = &members[at].second;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        if (error_.empty()) error_ = e.what();
        return false;
    }

    std::string take_error() { return std::move(error_); }
    Json take_root() { return std::move(root_); }

private:
    using Members = std::vector<std::pair<const std::string, Json>>;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // A record of up to this many keys is searched key by key.
    static constexpr std::size_t kIndexFrom = 16;

    struct Open {
        Json* value;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };

    bool is_kept(const std::string& key) const {
        for (const std::string& k : *keep_)
            if (k == key) return true;
        return false;
    }

    static std::size_t find(const Open& top, const Members& members, const std::string& key) {
        if (top.index) {
            const auto it = top.index->find(key);
            return it == top.index->end() ? kNone : it->second;
        }
        for (std::size_t i = 0; i < members.size(); ++i)
            if (members[i].first == key) return i;
        return kNone;
    }

    static void index_all(Open& top, const Members& members) {
        top.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
        for (std::size_t i = 0; i < members.size(); ++i) top.index->emplace(members[i].first, i);
    }

    // Where the next value goes: the root, the member whose key came last, or the end of a list. Nothing
    // for a value that is read past.
    Json* slot() {
        if (open_.empty()) return &root_;
        Json* top = open_.back().value;
        if (top->is_array()) {
            top->get_ref<Json::array_t&>().emplace_back();
            return &top->get_ref<Json::array_t&>().back();
        }
        return std::exchange(target_, nullptr);
    }

    bool put(Json value) {
        if (skipping_ > 0) return true;
        if (std::exchange(skip_next_, false)) return true;
        *slot() = std::move(value);
        return true;
    }

    bool open(Json empty) {
        if (++depth_ > kMaxArgumentDepth) {
            error_ = "values are nested deeper than " + std::to_string(kMaxArgumentDepth) + " levels";
            return false;
        }
        if (skipping_ > 0 || std::exchange(skip_next_, false)) {
            ++skipping_;
            return true;
        }
        Json* value = slot();
        *value = std::move(empty);
        open_.push_back(Open{value, nullptr});
        return true;
    }

    bool close() {
        --depth_;
        if (skipping_ > 0) --skipping_;
        else open_.pop_back();
        return true;
    }

    const std::vector<std::string>* keep_;
    std::optional<DuplicateKey>* duplicate_;
    Json root_;
    std::vector<Open> open_;  // the arrays and records being read, outermost first
    Json* target_ = nullptr;  // the member whose value comes next
    int depth_ = 0;
    std::size_t skipping_ = 0;  // open arrays and records inside a value read past
    bool skip_next_ = false;    // the next value is read past
    std::string argument_;      // the outer key whose value is being read
    std::string error_;
};

}  // namespace

std::string too_large_arguments(std::string_view name, std::size_t bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return "The data sent to " + std::string(name) + " is too large (" + size + "; a call may send at most " +
           std::to_string(kMaxArgumentBytes >> 20) + " MB)";
}

std::string mend_lone_surrogates(std::string_view text) {
    std::optional<std::string> out = mended(text);
    return out ? std::move(*out) : std::string(text);
}

Result<Json> parse_arguments(std::string_view text, const std::vector<std::string>* keep,
                             std::optional<DuplicateKey>* duplicate) {
    try {
        const std::optional<std::string> mended_text = mended(text);
        const std::string_view input = mended_text ? std::string_view(*mended_text) : text;
        ArgumentBuilder builder(keep, duplicate);
        if (!Json::sax_parse(input, &builder)) {
            std::string error = builder.take_error();
            return Error{error.empty() ? "the arguments could not be read" : std::move(error)};
        }
        return builder.take_root();
    } catch (const std::exception& e) {
        // Whatever the library may throw besides its reports (out of memory): the caller's error, never
        // the end of the program.
        return Error{e.what()};
    } catch (...) {
        return Error{"the arguments could not be read"};
    }
}

}  // namespace tavrine
