/*
 * Column values are checked against their SQLite storage class before they are copied out. Each
 * reader method asks holds() first, then either writes its output or passes the column to fail(),
 * and returns the reader so that calls chain. The first mismatch stays in the reader until
 * status() turns it into an error text. The column_* functions wrap one such read in a Result.
 */
#include "db/row_reader.h"

namespace tavrine {

namespace {

// Any code outside the four listed, SQLITE_NULL among them, reads as "null".
const char* storage_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "an integer";
        case SQLITE_FLOAT: return "a real";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "a blob";
        default: return "null";
    }
}

Error wrong_kind(const Stmt& stmt, int col, int type, const char* expected) {
    // SQLite may return a null name, for example when memory runs out, and building a string from
    // null is undefined, hence the "?".
    const char* name = sqlite3_column_name(stmt.raw(), col);
    return Error{std::string("column `") + (name ? name : "?") + "` holds " + storage_name(type) + " where " +
                 expected + " was expected"};
}

constexpr const char* kInteger = "an integer";
constexpr const char* kNumber = "a number";
constexpr const char* kText = "text";

}  // namespace

// The class must be asked for before the value is fetched: once SQLite has converted a value, the
// type it reports is undefined.
bool RowReader::holds(int col, int type) const { return sqlite3_column_type(stmt_.raw(), col) == type; }

void RowReader::fail(int col, const char* expected) {
    // Column numbers start at 0, so -1 means no mismatch so far. If columns 2 and 5 are both
    // wrong, column 2 is the one reported. Nothing clears this state, so each row needs a reader
    // of its own.
    if (bad_column_ >= 0) return;
    bad_column_ = col;
    bad_type_ = sqlite3_column_type(stmt_.raw(), col);
    // Only the pointer is kept, so `expected` must outlive the reader; the constants above do.
    expected_ = expected;
}

RowReader& RowReader::int64(int col, std::int64_t& out) {
    // On a mismatch `out` keeps its old value, here and in the other readers, so outputs are
    // meaningful only once status() has succeeded.
    if (holds(col, SQLITE_INTEGER)) out = stmt_.int64(col);
    else fail(col, kInteger);
    return *this;
}

RowReader& RowReader::opt_int64(int col, std::optional<std::int64_t>& out) {
    // NULL is a valid answer for the optional readers and clears what an earlier row may have left
    // in `out`.
    if (holds(col, SQLITE_NULL)) out.reset();
    else if (holds(col, SQLITE_INTEGER)) out = stmt_.int64(col);
    else fail(col, kInteger);
    return *this;
}

RowReader& RowReader::flag(int col, bool& out) {
    if (holds(col, SQLITE_INTEGER)) out = stmt_.int64(col) != 0;
    else fail(col, kInteger);
    return *this;
}

RowReader& RowReader::number(int col, double& out) {
    // Integers are let in because a whole amount may be stored as INTEGER. Beyond 2^53 a double
    // can no longer hold every integer exactly.
    if (holds(col, SQLITE_FLOAT) || holds(col, SQLITE_INTEGER)) out = stmt_.real(col);
    else fail(col, kNumber);
    return *this;
}

RowReader& RowReader::opt_number(int col, std::optional<double>& out) {
    if (holds(col, SQLITE_NULL)) out.reset();
    else if (holds(col, SQLITE_FLOAT) || holds(col, SQLITE_INTEGER)) out = stmt_.real(col);
    else fail(col, kNumber);
    return *this;
}

RowReader& RowReader::text(int col, std::string& out) {
    if (holds(col, SQLITE_TEXT)) out.assign(stmt_.text_view(col));
    else fail(col, kText);
    return *this;
}

RowReader& RowReader::opt_text(int col, std::optional<std::string>& out) {
    if (holds(col, SQLITE_NULL)) out.reset();
    else if (!holds(col, SQLITE_TEXT)) fail(col, kText);
    else if (out) out->assign(stmt_.text_view(col));
    else out.emplace(stmt_.text_view(col));
    return *this;
}

Status RowReader::status() const {
    if (bad_column_ < 0) return {};
    // The column name is looked up only now, so the statement must still be alive when status() is
    // called.
    return wrong_kind(stmt_, bad_column_, bad_type_, expected_);
}

Result<std::int64_t> column_int64(const Stmt& stmt, int col) {
    std::int64_t v = 0;
    RowReader r(stmt);
    // The early return on a mismatch keeps the initial 0 from being taken for a stored value.
    TAV_TRY(r.int64(col, v).status());
    return v;
}

Result<double> column_number(const Stmt& stmt, int col) {
    double v = 0;
    RowReader r(stmt);
    TAV_TRY(r.number(col, v).status());
    return v;
}

Result<std::string> column_text(const Stmt& stmt, int col) {
    std::string v;
    RowReader r(stmt);
    TAV_TRY(r.text(col, v).status());
    return v;
}

Result<std::optional<std::string>> column_opt_text(const Stmt& stmt, int col) {
    std::optional<std::string> v;
    RowReader r(stmt);
    TAV_TRY(r.opt_text(col, v).status());
    return v;
}

}  // namespace tavrine
