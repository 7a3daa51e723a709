#pragma once
// SQLite keeps each value with the type it was written with, whatever the column declares. These
// readers accept only the storage class a field promises, so a stray blob or text in a settings or
// rate column is noticed (and the row treated as unreadable) instead of being coerced to 0 or "".
#include <cstdint>
#include <optional>
#include <string>

#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

// An INTEGER value.
Result<std::int64_t> column_int64(const Stmt& stmt, int col, const char* name);
// An INTEGER or REAL value, as a double.
Result<double> column_number(const Stmt& stmt, int col, const char* name);
// A TEXT value (NULL refused).
Result<std::string> column_text(const Stmt& stmt, int col, const char* name);
// A TEXT value or NULL.
Result<std::optional<std::string>> column_opt_text(const Stmt& stmt, int col, const char* name);

}  // namespace tavrine
