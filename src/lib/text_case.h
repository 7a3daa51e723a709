#pragma once
// Normalising the short texts the user types (currency codes, theme names, PINs): trimming Unicode
// white space and changing letter case across all scripts, independent of the process locale.
#include <string>
#include <string_view>

namespace tavrine {

// Drops Unicode White_Space characters from both ends (blanks, tabs, line breaks, no-break spaces ...).
std::string_view trim_white_space(std::string_view text);

// Upper- and lower-case every letter by the full Unicode case mappings, so a letter may become more
// than one ("ß" -> "SS", "İ" -> "i" + combining dot). Bytes that are not valid UTF-8 pass through unchanged.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// Same length and equal when ASCII letters are compared without regard to case.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace tavrine
