#pragma once
// The error mappings every command shares.
#include <string>

#include "lib/result.h"

namespace tavrine {

// A database error's display text, nothing added.
inline Error error_to_text(const Error& e) { return e; }

// A failed insert of an account ledger row.
inline Error ledger_row_error(const Error& e) { return Error{"Failed to insert ledger row: " + e.text}; }

// The base currency, or "INR" when it cannot be read (the error is discarded on purpose).
inline std::string base_currency_fallback(const Result<std::string>& base) { return base ? *base : "INR"; }

}  // namespace tavrine
