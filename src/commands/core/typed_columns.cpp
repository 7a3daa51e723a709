/*
 * Strict column readers: each checks the SQLite storage class first and fetches the value only
 * when it matches. A mismatch becomes an error that names the column, what it holds and what was
 * expected.
 */
#include "commands/core/typed_columns.h"

namespace tavrine {

namespace {

const char* storage_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "an integer";
        case SQLITE_FLOAT: return "a real";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "a blob";
        // SQLITE_NULL lands here, the one storage class without its own case.
        default: return "null";
    }
}

// Call before fetching the value: SQLite leaves the reported column type undefined after a
// conversion.
Error wrong_type(const Stmt& stmt, int col, const char* name, const char* expected) {
    return Error{std::string("column `") + name + "` holds " + storage_name(sqlite3_column_type(stmt.raw(), col)) +
                 " where " + expected + " was expected"};
}

}  // namespace

Result<std::int64_t> column_int64(const Stmt& stmt, int col, const char* name) {
    if (sqlite3_column_type(stmt.raw(), col) != SQLITE_INTEGER) return wrong_type(stmt, col, name, "an integer");
    return stmt.int64(col);
}

Result<double> column_number(const Stmt& stmt, int col, const char* name) {
    const int type = sqlite3_column_type(stmt.raw(), col);
    // Whole numbers may be stored as INTEGER, so 83 is accepted and read as 83.0.
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return wrong_type(stmt, col, name, "a number");
    return stmt.real(col);
}

Result<std::string> column_text(const Stmt& stmt, int col, const char* name) {
    if (sqlite3_column_type(stmt.raw(), col) != SQLITE_TEXT) return wrong_type(stmt, col, name, "text");
    return stmt.text(col);
}

Result<std::optional<std::string>> column_opt_text(const Stmt& stmt, int col, const char* name) {
    const int type = sqlite3_column_type(stmt.raw(), col);
    // Tested before the text check, which would otherwise refuse NULL as a wrong type.
    if (type == SQLITE_NULL) return std::optional<std::string>{};
    if (type != SQLITE_TEXT) return wrong_type(stmt, col, name, "text");
    return std::optional<std::string>{stmt.text(col)};
}

}  // namespace tavrine
