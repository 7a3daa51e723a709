#include "commands/accounts/like_match.h"

#include <sqlite3.h>

#include <algorithm>

namespace tavrine {

namespace {

// The length of the UTF-8 character that starts with `lead` (1 for a stray continuation byte).
std::size_t char_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Lower-casing ASCII bytes only leaves every multi-byte UTF-8 character as it is.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Matches a piece at `at` of the (lower-cased) text; answers where the match ends, or npos. Each
// element of the piece takes exactly one character of the text.
std::size_t match_piece_at(std::string_view piece, std::string_view text, std::size_t at) {
    for (std::size_t p = 0; p < piece.size();) {
        if (at >= text.size()) return std::string_view::npos;
        const std::size_t text_char = std::min(char_length(static_cast<unsigned char>(text[at])), text.size() - at);
        if (piece[p] == '_') {
            ++p;
        } else {
            const std::size_t piece_char = std::min(char_length(static_cast<unsigned char>(piece[p])), piece.size() - p);
            if (piece.substr(p, piece_char) != text.substr(at, text_char)) return std::string_view::npos;
            p += piece_char;
        }
        at += text_char;
    }
    return at;
}

// Where the last `chars` characters of the text start (npos when it has fewer).
std::size_t start_of_last_chars(std::string_view text, std::size_t chars) {
    std::size_t at = text.size();
    for (; chars > 0; --chars) {
        if (at == 0) return std::string_view::npos;
        --at;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    }
    return at;
}

void long_like(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The pattern is a bound value, the same for every row: read it once and keep it with the statement.
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
    if (pattern == nullptr) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        pattern = new LikePattern({text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))});
        sqlite3_set_auxdata(context, 0, pattern, [](void* p) { delete static_cast<LikePattern*>(p); });
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
        if (pattern == nullptr) {  // not kept: match once with a pattern of our own
            const LikePattern once({text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))});
            const auto* subject = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
            sqlite3_result_int(context, once.matches({subject, static_cast<std::size_t>(sqlite3_value_bytes(argv[1]))}));
            return;
        }
    }
    const auto* subject = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    sqlite3_result_int(context, pattern->matches({subject, static_cast<std::size_t>(sqlite3_value_bytes(argv[1]))}));
}

}  // namespace

LikePattern::LikePattern(std::string_view pattern) {
    const std::string lower = ascii_lower(pattern);
    const std::string_view all(lower);
    for (std::size_t start = 0;;) {
        const std::size_t percent = all.find('%', start);
        Piece piece;
        piece.text = all.substr(start, percent == std::string_view::npos ? std::string_view::npos : percent - start);
        for (std::size_t p = 0; p < piece.text.size(); ++piece.chars) {
            if (piece.text[p] == '_') {
                piece.has_any_char = true;
                ++p;
            } else {
                p += char_length(static_cast<unsigned char>(piece.text[p]));
            }
        }
        min_bytes_ += piece.chars;
        pieces_.push_back(std::move(piece));
        if (percent == std::string_view::npos) break;
        start = percent + 1;
    }
    // Middle pieces are searched for; without "_" the search (Knuth-Morris-Pratt) stays linear in the
    // text whatever the pattern repeats.
    for (std::size_t i = 1; i + 1 < pieces_.size(); ++i) {
        Piece& piece = pieces_[i];
        if (piece.has_any_char || piece.text.empty()) continue;
        piece.border.assign(piece.text.size(), 0);
        for (std::size_t q = 1, k = 0; q < piece.text.size(); ++q) {
            while (k > 0 && piece.text[q] != piece.text[k]) k = piece.border[k - 1];
            if (piece.text[q] == piece.text[k]) ++k;
            piece.border[q] = k;
        }
    }
}

namespace {

// Where the first occurrence of `piece` at or after `from` ends, or npos.
std::size_t find_end(std::string_view piece, const std::vector<std::size_t>& border, std::string_view text,
                     std::size_t from) {
    for (std::size_t i = from, k = 0; i < text.size(); ++i) {
        while (k > 0 && text[i] != piece[k]) k = border[k - 1];
        if (text[i] == piece[k]) ++k;
        if (k == piece.size()) return i + 1;
    }
    return std::string_view::npos;
}

}  // namespace

bool LikePattern::matches(std::string_view original) const {
    if (original.size() < min_bytes_) return false;
    const std::string lower = ascii_lower(original);
    const std::string_view text(lower);
    if (pieces_.size() == 1) return match_piece_at(pieces_[0].text, text, 0) == text.size();

    // The first piece is held to the start, the last to the end; each middle one is taken at its
    // earliest place, which leaves the most room for the pieces after it.
    std::size_t at = match_piece_at(pieces_.front().text, text, 0);
    if (at == std::string_view::npos) return false;
    for (std::size_t i = 1; i + 1 < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        if (piece.text.empty()) continue;
        std::size_t end = std::string_view::npos;
        if (!piece.border.empty()) {
            end = find_end(piece.text, piece.border, text, at);
        } else {
            for (std::size_t start = at; start < text.size() && end == std::string_view::npos;
                 start += char_length(static_cast<unsigned char>(text[start])))
                end = match_piece_at(piece.text, text, start);
        }
        if (end == std::string_view::npos) return false;
        at = end;
    }
    const std::size_t last_start = start_of_last_chars(text, pieces_.back().chars);
    return last_start != std::string_view::npos && last_start >= at &&
           match_piece_at(pieces_.back().text, text, last_start) == text.size();
}

Status register_long_like(Db& db) {
    const int rc = sqlite3_create_function_v2(db.handle(), "long_like", 2,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                              long_like, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Error{db.last_error()};
    return {};
}

}  // namespace tavrine
