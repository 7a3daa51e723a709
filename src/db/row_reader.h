#pragma once
// The one reader of typed columns. SQLite keeps each value with the storage class it was written with,
// whatever the column declares; a reader here accepts only the class a field promises, so a stray blob or
// text in a money or id column fails the row with a text ("column `amount` holds text where a number was
// expected") instead of being coerced to 0 or "".
//
// Either one value at a time:
//     TAV_ASSIGN(std::int64_t id, column_int64(stmt, 0));
// or a whole record, where the first column of the wrong kind is remembered and reported once:
//     RowReader r(stmt);
//     r.int64(0, out.id).text(1, out.name).opt_text(2, out.icon);
//     TAV_TRY(r.status());
//
// What a list does with a row that cannot be read is the list's own rule, written where the list is read
// (most lists fail whole with the row's text, so nothing is silently left out).
#include <cstdint>
#include <optional>
#include <string>

#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

class RowReader {
public:
    explicit RowReader(const Stmt& stmt) : stmt_(stmt) {}

    RowReader& int64(int col, std::int64_t& out);
    RowReader& opt_int64(int col, std::optional<std::int64_t>& out);
    // An INTEGER value read as a flag: anything but 0 is true.
    RowReader& flag(int col, bool& out);
    // An INTEGER or REAL value, as a double.
    RowReader& number(int col, double& out);
    RowReader& opt_number(int col, std::optional<double>& out);
    // A TEXT value; its string is reused when `out` already holds one.
    RowReader& text(int col, std::string& out);
    RowReader& opt_text(int col, std::optional<std::string>& out);

    // The first mismatch of this row, or success.
    Status status() const;

private:
    bool holds(int col, int type) const;
    void fail(int col, const char* expected);

    const Stmt& stmt_;
    int bad_column_ = -1;
    int bad_type_ = 0;
    const char* expected_ = nullptr;
};

// One value at a time, with the same texts.
Result<std::int64_t> column_int64(const Stmt& stmt, int col);
Result<double> column_number(const Stmt& stmt, int col);
Result<std::string> column_text(const Stmt& stmt, int col);
Result<std::optional<std::string>> column_opt_text(const Stmt& stmt, int col);

}  // namespace tavrine
