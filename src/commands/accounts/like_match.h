#pragma once
// SQLite's LIKE for patterns of any length. SQLite refuses patterns over 50,000 bytes ("LIKE or GLOB
// pattern too complex"); a search text that long is still the user's search and gets its answer.
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

// A pattern read once, then matched against many texts. Matches what `text LIKE pattern` answers
// without an ESCAPE clause: "%" matches any run of characters, "_" exactly one character (UTF-8), and
// ASCII letters match either case; other characters match only themselves.
class LikePattern {
public:
    explicit LikePattern(std::string_view pattern);
    bool matches(std::string_view text) const;

private:
    struct Piece {
        std::string text;  // ASCII letters in lower case
        bool has_any_char = false;  // holds "_"
        std::size_t chars = 0;      // characters of text it takes
        std::vector<std::size_t> border;  // middle pieces without "_": the KMP failure table
    };
    std::vector<Piece> pieces_;  // the parts between "%"s; one piece when there is no "%"
    std::size_t min_bytes_ = 0;  // no shorter text can match
};

// Registers the SQL function long_like(pattern, text), LikePattern's answer (NULL when either is NULL,
// like LIKE). The pattern is read once per statement.
Status register_long_like(Db& db);

}  // namespace tavrine
