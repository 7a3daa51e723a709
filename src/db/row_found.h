#pragma once
// A command that acts on one row by its id answers "<What> not found" when no such row is there: a window
// may still show a row that another program deleted, or that a restore took away. Call it right after the
// statement that names the row (SQLite counts the rows that statement wrote; a row written with the
// values it had counts too).
#include <string>
#include <string_view>

#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

inline Status row_was_there(Db& db, std::string_view what) {
    if (db.changes() > 0) return {};
    return Error{std::string(what) + " not found"};
}

}  // namespace tavrine
