#pragma once
// The WHERE clause of the transaction list, built from fixed SQL fragments. Each fragment carries the
// values of its own "?" placeholders, so the bound values always follow the text that uses them, and
// no text from the user ever becomes SQL.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/database.h"
#include "models/transaction.h"

namespace tavrine {

using SqlValue = std::variant<std::int64_t, std::string>;

class SqlConditions {
public:
    // `sql` is a literal of this program with one "?" per value.
    void add(std::string_view sql, std::vector<SqlValue> values);

    // " AND (fragment) AND (fragment) ...", empty when there is none.
    std::string sql() const;
    // Binds the values of every fragment in order, starting at `first`; answers the next free index.
    int bind(Stmt& stmt, int first = 1) const;
    bool empty() const { return fragments_.empty(); }

private:
    struct Fragment {
        std::string sql;
        std::vector<SqlValue> values;
    };
    std::vector<Fragment> fragments_;
};

// The conditions of a filter over the aliases of the transaction list: t (transactions), a (source
// account), c (category). A search text too long for SQLite's LIKE is matched by long_like, which
// this registers on the connection.
Result<SqlConditions> transaction_filter_conditions(Db& db, const TransactionFilter& filter);

}  // namespace tavrine
