#pragma once
// The error mappings every command shares.
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace tavrine {

// A database error's display text, nothing added.
inline Error error_to_text(const Error& e) { return e; }

// A failed insert of an account ledger row.
inline Error ledger_row_error(const Error& e) { return Error{"Failed to insert ledger row: " + e.text}; }

// The base currency every command goes on with when the settings row's cannot be read (a NULL included);
// the default settings record carries it too.
inline constexpr std::string_view kFallbackBaseCurrency = "INR";

// The base currency as read, or the fallback when it cannot be read (the error is discarded on purpose).
inline std::string base_currency_fallback(const Result<std::string>& base) {
    return base ? *base : std::string(kFallbackBaseCurrency);
}
inline std::string base_currency_fallback(const std::optional<std::string>& base) {
    return base ? *base : std::string(kFallbackBaseCurrency);
}

}  // namespace tavrine
