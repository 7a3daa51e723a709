#pragma once
// A reader over JSON text that the program's own writer made: it finds where each value ends without
// building it. Any surprise makes it give up (kJsonEnd), and the caller then leaves the text as it is.
#include <cstddef>
#include <cstring>
#include <string_view>

namespace tavrine::platform {

inline constexpr std::size_t kJsonEnd = std::string_view::npos;

class JsonScanner {
    static bool ends_literal(char c) {
        switch (c) {
            case ',': case '}': case ']': case ' ': case '\n': case '\r': case '\t': return true;
            default: return false;
        }
    }

public:
    explicit JsonScanner(std::string_view text) : text_(text) {}

    std::size_t skip_space(std::size_t at) const {
        while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\n' || text_[at] == '\r' || text_[at] == '\t'))
            ++at;
        return at;
    }

    // The position just past the string that starts at `at`.
    std::size_t string_end(std::size_t at) const {
        if (at >= text_.size() || text_[at] != '"') return kJsonEnd;
        ++at;
        while (at < text_.size()) {
            const void* hit = std::memchr(text_.data() + at, '"', text_.size() - at);
            if (hit == nullptr) return kJsonEnd;
            std::size_t quote = static_cast<const char*>(hit) - text_.data();
            // The quote ends the string unless an odd run of backslashes escapes it.
            std::size_t slashes = 0;
            while (quote - slashes > at && text_[quote - slashes - 1] == '\\') ++slashes;
            if (slashes % 2 == 0) return quote + 1;
            at = quote + 1;
        }
        return kJsonEnd;
    }

    // The position just past the value that starts at `at`.
    std::size_t value_end(std::size_t at) const {
        if (at >= text_.size()) return kJsonEnd;
        const char c = text_[at];
        if (c == '"') return string_end(at);
        if (c == '{' || c == '[') {
            int depth = 0;
            while (at < text_.size()) {
                const char d = text_[at];
                if (d == '"') {
                    at = string_end(at);
                    if (at == kJsonEnd) return kJsonEnd;
                    continue;
                }
                if (d == '{' || d == '[') ++depth;
                else if (d == '}' || d == ']') {
                    if (--depth == 0) return at + 1;
                }
                ++at;
            }
            return kJsonEnd;
        }
        // A number, true, false or null.
        const std::size_t start = at;
        while (at < text_.size() && !ends_literal(text_[at])) ++at;
        return at > start ? at : kJsonEnd;
    }

    char at(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
    std::string_view slice(std::size_t from, std::size_t to) const { return text_.substr(from, to - from); }
    std::size_t size() const { return text_.size(); }

private:
    std::string_view text_;
};

}  // namespace tavrine::platform
