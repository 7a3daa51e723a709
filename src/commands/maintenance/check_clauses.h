#pragma once
// The CHECK constraints of a table, read from its CREATE TABLE text: SQLite's pragmas describe columns,
// keys and indexes, but not these, and a backup whose table lacks one would let values in that the
// program's own tables refuse.
#include <string>
#include <vector>

namespace tavrine {

// Every "CHECK (...)" of `create_table_sql`, column and table constraints alike, as written, with runs of
// white space outside quotes made one space; sorted. Quoted names, strings and comments are stepped
// over, so a "check" inside one of them is none.
std::vector<std::string> check_clauses(const std::string& create_table_sql);

}  // namespace tavrine
