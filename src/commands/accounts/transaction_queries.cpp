#include "commands/accounts/transaction_queries.h"

#include <algorithm>
#include <string_view>

#include "commands/accounts/register.h"
#include "commands/accounts/transaction_filter.h"
#include "models/record.h"

namespace tavrine {

namespace {

// The joined columns of the record in its order (tags apart). Source account by inner join: a
// transaction whose account row is gone is never listed.
#define TAV_TRANSACTION_SELECT                                                                           \
    "SELECT t.id, t.account_id, a.name, a.currency, t.type, t.category_id, c.name, c.icon, c.color,"   \
    " t.transfer_to_account_id, ta.name, ta.currency, t.amount, t.base_amount, t.exchange_rate_used,"  \
    " t.payment_type, t.txn_date, t.note, t.is_confirmed, t.recurring_rule_id, t.created_at"           \
    " FROM transactions t JOIN accounts a ON a.id = t.account_id"                                      \
    " LEFT JOIN accounts ta ON ta.id = t.transfer_to_account_id"                                       \
    " LEFT JOIN categories c ON c.id = t.category_id"

constexpr std::size_t kReservedBytesPerRow = 1024;

constexpr const char* kSelectById = TAV_TRANSACTION_SELECT " WHERE t.id = ?1";
constexpr const char* kSelectTagsOfOne =
    "SELECT g.name FROM transaction_tags tt JOIN tags g ON g.id = tt.tag_id WHERE tt.transaction_id = ?1"
    " ORDER BY g.name ASC";

const char* storage_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "an integer";
        case SQLITE_FLOAT: return "a real";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "a blob";
        default: return "null";
    }
}

// Reads the 21 joined columns into `out` (reusing its strings), refusing a value of the wrong kind
// (a NULL created_at, a text amount ...) instead of coercing it.
class RowReader {
public:
    explicit RowReader(const Stmt& stmt) : stmt_(stmt), raw_(stmt.raw()) {}

    Status read(model::Transaction& out) {
        int_at(0, out.id);
        int_at(1, out.account_id);
        text_at(2, out.account_name);
        text_at(3, out.account_currency);
        text_at(4, out.type);
        opt_int_at(5, out.category_id);
        opt_text_at(6, out.category_name);
        opt_text_at(7, out.category_icon);
        opt_text_at(8, out.category_color);
        opt_int_at(9, out.transfer_to_account_id);
        opt_text_at(10, out.transfer_to_account_name);
        opt_text_at(11, out.transfer_to_account_currency);
        number_at(12, out.amount);
        number_at(13, out.base_amount);
        number_at(14, out.exchange_rate_used);
        opt_text_at(15, out.payment_type);
        text_at(16, out.txn_date);
        opt_text_at(17, out.note);
        int_at(18, out.is_confirmed);
        opt_int_at(19, out.recurring_rule_id);
        text_at(20, out.created_at);
        if (bad_column_ >= 0)
            return Error{std::string("column `") + sqlite3_column_name(raw_, bad_column_) + "` holds " +
                         storage_name(sqlite3_column_type(raw_, bad_column_)) + " where " + expected_ +
                         " was expected"};
        return {};
    }

private:
    bool is(int col, int type) {
        if (sqlite3_column_type(raw_, col) == type) return true;
        return false;
    }
    void fail(int col, const char* expected) {
        if (bad_column_ < 0) {
            bad_column_ = col;
            expected_ = expected;
        }
    }
    void int_at(int col, std::int64_t& v) {
        if (is(col, SQLITE_INTEGER)) v = stmt_.int64(col);
        else fail(col, "an integer");
    }
    void opt_int_at(int col, std::optional<std::int64_t>& v) {
        if (is(col, SQLITE_NULL)) v.reset();
        else if (is(col, SQLITE_INTEGER)) v = stmt_.int64(col);
        else fail(col, "an integer");
    }
    void number_at(int col, double& v) {
        if (is(col, SQLITE_FLOAT) || is(col, SQLITE_INTEGER)) v = stmt_.real(col);
        else fail(col, "a number");
    }
    void text_at(int col, std::string& v) {
        if (is(col, SQLITE_TEXT)) v.assign(stmt_.text_view(col));
        else fail(col, "text");
    }
    void opt_text_at(int col, std::optional<std::string>& v) {
        if (is(col, SQLITE_NULL)) v.reset();
        else if (!is(col, SQLITE_TEXT)) fail(col, "text");
        else if (v) v->assign(stmt_.text_view(col));
        else v.emplace(stmt_.text_view(col));
    }

    const Stmt& stmt_;
    sqlite3_stmt* raw_;
    int bad_column_ = -1;
    const char* expected_ = "";
};

// The tag names of the listed transactions, fetched with one query and looked up by id.
class TagIndex {
public:
    Status load(Db& db, const SqlConditions& where) {
        std::string sql = "SELECT tt.transaction_id, g.name FROM transaction_tags tt JOIN tags g ON g.id = tt.tag_id";
        if (!where.empty())
            sql += " WHERE tt.transaction_id IN (SELECT t.id FROM transactions t JOIN accounts a ON a.id = t.account_id"
                   " LEFT JOIN categories c ON c.id = t.category_id WHERE 1=1" + where.sql() + ")";
        sql += " ORDER BY tt.transaction_id";
        TAV_ASSIGN(Stmt stmt, db.prepare(sql));
        where.bind(stmt);
        while (true) {
            TAV_ASSIGN(bool row, stmt.step());
            if (!row) break;
            const std::int64_t id = stmt.int64(0);
            if (ids_.empty() || ids_.back() != id) {
                ids_.push_back(id);
                starts_.push_back(names_.size());
            }
            names_.emplace_back(stmt.text_view(1));
        }
        starts_.push_back(names_.size());
        // Names in ascending byte order within each transaction (SQLite's BINARY collation).
        for (std::size_t i = 0; i + 1 < starts_.size(); ++i)
            std::sort(names_.begin() + starts_[i], names_.begin() + starts_[i + 1]);
        return {};
    }

    void fill(std::int64_t id, std::vector<std::string>& out) const {
        out.clear();
        auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
        if (it == ids_.end() || *it != id) return;
        const std::size_t k = static_cast<std::size_t>(it - ids_.begin());
        out.assign(names_.begin() + starts_[k], names_.begin() + starts_[k + 1]);
    }

private:
    std::vector<std::int64_t> ids_;
    std::vector<std::size_t> starts_;
    std::vector<std::string> names_;
};

}  // namespace

Result<model::Transaction> get_transaction_by_id(Db& db, std::int64_t id) {
    model::Transaction out;
    {
        TAV_ASSIGN(Stmt stmt, db.prepare(kSelectById));
        stmt.bind_all(id);
        auto row = stmt.step();
        if (!row) return with_lead("Failed to fetch transaction: ", row.error());
        if (!*row) return with_lead("Failed to fetch transaction: ", Db::kNoRows);
        if (auto read = RowReader(stmt).read(out); !read)
            return with_lead("Failed to fetch transaction: ", read.error());
    }
    TAV_ASSIGN(Stmt tags, db.prepare(kSelectTagsOfOne));
    tags.bind_all(id);
    while (true) {
        TAV_ASSIGN(bool row, tags.step());
        if (!row) break;
        out.tags.push_back(tags.text(0));
    }
    return out;
}

Result<PrewrittenJson> list_transactions(Db& db, const TransactionFilter& filter) {
    const SqlConditions where = transaction_filter_conditions(filter);
    TagIndex tags;
    TAV_TRY(tags.load(db, where));

    const std::string sql =
        TAV_TRANSACTION_SELECT " WHERE 1=1" + where.sql() + " ORDER BY t.txn_date DESC, t.id DESC";
    TAV_ASSIGN(Stmt stmt, db.prepare(sql));
    where.bind(stmt);

    // Room for every row of the table at a generous size per row; untouched room costs nothing. The
    // highest id bounds the number of rows without counting them.
    auto rows = db.query_int64("SELECT coalesce(max(id), 0) FROM transactions");
    const std::int64_t bound = rows && *rows > 0 ? std::min<std::int64_t>(*rows, INT64_MAX / 2048) : 0;
    JsonRowsText out(static_cast<std::size_t>(bound) * kReservedBytesPerRow);
    model::Transaction record;
    RowReader reader(stmt);
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        TAV_TRY(reader.read(record));
        tags.fill(record.id, record.tags);
        out.add(record);
    }
    return out.finish();
}

Result<std::vector<Tag>> list_tags(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, name FROM tags ORDER BY name ASC"));
    std::vector<Tag> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        if (sqlite3_column_type(stmt.raw(), 0) != SQLITE_INTEGER || sqlite3_column_type(stmt.raw(), 1) != SQLITE_TEXT)
            return Error{"a tag row holds a value of the wrong kind"};
        out.push_back(Tag{stmt.int64(0), stmt.text(1)});
    }
    return out;
}

#undef TAV_TRANSACTION_SELECT

void register_transaction_queries(CommandTable& table) {
    table.sync("get_transactions", needs_state, Arg<TransactionFilter>{"filter"},
               [](AppState& state, const TransactionFilter& filter) -> Result<PrewrittenJson> {
                   auto db = state.conn();
                   return list_transactions(*db, filter);
               });
    table.sync("get_tags", needs_state, [](AppState& state) -> Result<std::vector<Tag>> {
        auto db = state.conn();
        return list_tags(*db);
    });
}

}  // namespace tavrine
