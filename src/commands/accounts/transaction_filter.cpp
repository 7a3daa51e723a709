#include "commands/accounts/transaction_filter.h"

#include <algorithm>
#include <cassert>

#include "commands/accounts/like_match.h"
#include "lib/clock.h"
#include "lib/text_case.h"

namespace tavrine {

void SqlConditions::add(std::string_view sql, std::vector<SqlValue> values) {
    // A fragment whose placeholders and values disagree is a programming error, caught in every test run.
    assert(static_cast<std::size_t>(std::count(sql.begin(), sql.end(), '?')) == values.size());
    fragments_.push_back(Fragment{std::string(sql), std::move(values)});
}

std::string SqlConditions::sql() const {
    std::string out;
    for (const auto& f : fragments_) {
        out += " AND (";
        out += f.sql;
        out += ')';
    }
    return out;
}

int SqlConditions::bind(Stmt& stmt, int first) const {
    int index = first;
    for (const auto& f : fragments_)
        for (const auto& v : f.values) std::visit([&](const auto& x) { stmt.bind(index++, x); }, v);
    return index;
}

namespace {

// The same pattern with every run of "%" as one "%", which matches the same texts.
std::string without_repeated_percents(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    for (char c : pattern)
        if (c != '%' || out.empty() || out.back() != '%') out += c;
    return out;
}

}  // namespace

Result<SqlConditions> transaction_filter_conditions(Db& db, const TransactionFilter& filter) {
    SqlConditions where;
    if (filter.account_id)
        where.add("t.account_id = ? OR t.transfer_to_account_id = ?", {*filter.account_id, *filter.account_id});
    if (filter.category_id) where.add("t.category_id = ?", {*filter.category_id});
    if (filter.txn_type && !filter.txn_type->empty() && *filter.txn_type != "all")
        where.add("t.type = ?", {*filter.txn_type});
    if (filter.start_date && !filter.start_date->empty()) where.add("t.txn_date >= ?", {*filter.start_date});
    // The end day is taken whole, also for dates stored with a time in any form.
    if (filter.end_date && !filter.end_date->empty())
        where.add("t.txn_date < ?", {clock::end_of_day_bound(*filter.end_date)});
    if (filter.is_confirmed) where.add("t.is_confirmed = ?", {std::int64_t{*filter.is_confirmed ? 1 : 0}});
    if (filter.tag && !filter.tag->empty())
        where.add("t.id IN (SELECT tt.transaction_id FROM transaction_tags tt JOIN tags g ON g.id = tt.tag_id"
                  " WHERE g.name = ?)",
                  {*filter.tag});
    if (filter.search_query) {
        const std::string_view query = trim_white_space(*filter.search_query);
        if (!query.empty()) {
            // "%" and "_" typed by the user keep their LIKE meaning, as the search has always behaved.
            const std::string pattern = without_repeated_percents("%" + std::string(query) + "%");
            const int like_limit = sqlite3_limit(db.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
            // The names are looked up once in their small tables, so each row is tested as soon as it is
            // read, before the joins (the list's walk of the date index joined every row first).
            if (pattern.size() <= static_cast<std::size_t>(like_limit)) {
                where.add("t.note LIKE ? OR t.category_id IN (SELECT id FROM categories WHERE name LIKE ?)"
                          " OR t.account_id IN (SELECT id FROM accounts WHERE name LIKE ?)",
                          {pattern, pattern, pattern});
            } else {
                // SQLite's LIKE refuses a pattern this long; the same match, without the limit.
                TAV_TRY(register_long_like(db));
                where.add("long_like(?, t.note)"
                          " OR t.category_id IN (SELECT id FROM categories WHERE long_like(?, name))"
                          " OR t.account_id IN (SELECT id FROM accounts WHERE long_like(?, name))",
                          {pattern, pattern, pattern});
            }
        }
    }
    return where;
}

}  // namespace tavrine
