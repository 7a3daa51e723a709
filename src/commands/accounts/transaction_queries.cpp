#include "commands/accounts/transaction_queries.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/accounts/register.h"
#include "commands/accounts/transaction_filter.h"
#include "db/row_reader.h"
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

// A row of the table is some 150-300 bytes; notes make some longer.
constexpr std::size_t kReservedBytesPerRow = 512;

// The fields whose texts many rows repeat: what an account, a category or a day shows, and the notes
// written again and again ("Rent", "Groceries").
constexpr std::string_view kSharedTransactionTexts[] = {
    "account_name",  "account_currency", "type", "category_name", "category_icon", "category_color",
    "transfer_to_account_name", "transfer_to_account_currency", "payment_type", "txn_date", "note"};

constexpr const char* kSelectById = TAV_TRANSACTION_SELECT " WHERE t.id = ?1";
constexpr const char* kSelectTagsOfOne =
    "SELECT g.name FROM transaction_tags tt JOIN tags g ON g.id = tt.tag_id WHERE tt.transaction_id = ?1"
    " ORDER BY g.name ASC";

// Reads the 21 joined columns into `out` (reusing its strings), refusing a value of the wrong kind
// (a NULL created_at, a text amount ...) instead of coercing it.
Status read_transaction(const Stmt& stmt, model::Transaction& out) {
    RowReader r(stmt);
    r.int64(0, out.id).int64(1, out.account_id).text(2, out.account_name).text(3, out.account_currency);
    r.text(4, out.type).opt_int64(5, out.category_id).opt_text(6, out.category_name).opt_text(7, out.category_icon);
    r.opt_text(8, out.category_color).opt_int64(9, out.transfer_to_account_id);
    r.opt_text(10, out.transfer_to_account_name).opt_text(11, out.transfer_to_account_currency);
    r.number(12, out.amount).number(13, out.base_amount).number(14, out.exchange_rate_used);
    r.opt_text(15, out.payment_type).text(16, out.txn_date).opt_text(17, out.note).int64(18, out.is_confirmed);
    r.opt_int64(19, out.recurring_rule_id).text(20, out.created_at);
    return r.status();
}

// The tag names of the listed transactions. The links come from one query over the covering index of
// transaction_tags (ids only) and the names from the small tags table, instead of a join per link; each
// transaction keeps its tags as positions in the names' ascending byte order (SQLite's BINARY collation).
class TagIndex {
public:
    Status load(Db& db, const SqlConditions& where) {
        TAV_TRY(load_names(db));
        std::string sql = "SELECT tt.transaction_id, tt.tag_id FROM transaction_tags tt";
        if (!where.empty())
            sql += " WHERE tt.transaction_id IN (SELECT t.id FROM transactions t JOIN accounts a ON a.id = t.account_id"
                   " LEFT JOIN categories c ON c.id = t.category_id WHERE 1=1" + where.sql() + ")";
        sql += " ORDER BY tt.transaction_id";
        TAV_ASSIGN(Stmt stmt, db.prepare_once(sql));
        where.bind(stmt);
        while (true) {
            TAV_ASSIGN(bool row, stmt.step());
            if (!row) break;
            // Only a link to an existing tag counts, as in a join with tags.
            const Tag* tag = find_tag(stmt);
            if (tag == nullptr) continue;
            TAV_ASSIGN(const std::int64_t id, column_int64(stmt, 0));
            if (!tag->name_error.empty()) return Error{tag->name_error};
            if (ids_.empty() || ids_.back() != id) {
                ids_.push_back(id);
                starts_.push_back(static_cast<std::uint32_t>(positions_.size()));
            }
            positions_.push_back(tag->position);
        }
        starts_.push_back(static_cast<std::uint32_t>(positions_.size()));
        for (std::size_t i = 0; i + 1 < starts_.size(); ++i)
            std::sort(positions_.begin() + starts_[i], positions_.begin() + starts_[i + 1]);
        return {};
    }

    void fill(std::int64_t id, std::vector<std::string>& out) const {
        auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
        if (it == ids_.end() || *it != id) return out.clear();
        const std::size_t k = static_cast<std::size_t>(it - ids_.begin());
        out.resize(starts_[k + 1] - starts_[k]);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = names_[positions_[starts_[k] + i]];
    }

private:
    struct Tag {
        std::int64_t id = 0;
        std::uint32_t position = 0;  // in names_
        std::string name_error;   // a name that is not text fails the list where a listed row uses it
    };

    Status load_names(Db& db) {
        TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, name FROM tags"));
        std::vector<std::pair<std::string, std::int64_t>> named;
        while (true) {
            TAV_ASSIGN(bool row, stmt.step());
            if (!row) break;
            Tag tag;
            TAV_ASSIGN(tag.id, column_int64(stmt, 0));
            auto name = column_text(stmt, 1);
            if (name) named.emplace_back(std::move(name).value(), tag.id);
            else tag.name_error = name.error();
            tags_.push_back(std::move(tag));
        }
        std::sort(named.begin(), named.end());
        std::sort(tags_.begin(), tags_.end(), [](const Tag& a, const Tag& b) { return a.id < b.id; });
        for (auto& [name, id] : named) {
            find(id)->position = static_cast<std::uint32_t>(names_.size());
            names_.push_back(std::move(name));
        }
        return {};
    }

    Tag* find(std::int64_t id) {
        auto it = std::lower_bound(tags_.begin(), tags_.end(), id, [](const Tag& t, std::int64_t v) { return t.id < v; });
        return it != tags_.end() && it->id == id ? &*it : nullptr;
    }
    // The tag of the link's tag_id; a tag_id that is not an integer matches no tag's id.
    const Tag* find_tag(const Stmt& stmt) {
        if (sqlite3_column_type(stmt.raw(), 1) != SQLITE_INTEGER) return nullptr;
        return find(stmt.int64(1));
    }

    std::vector<Tag> tags_;          // by id
    std::vector<std::string> names_;  // ascending byte order
    std::vector<std::int64_t> ids_;   // transactions with tags, ascending
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> positions_;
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
        if (auto read = read_transaction(stmt, out); !read)
            return with_lead("Failed to fetch transaction: ", read.error());
    }
    TAV_ASSIGN(Stmt tags, db.prepare(kSelectTagsOfOne));
    tags.bind_all(id);
    while (true) {
        TAV_ASSIGN(bool row, tags.step());
        if (!row) break;
        TAV_ASSIGN(std::string name, column_text(tags, 0));
        out.tags.push_back(std::move(name));
    }
    return out;
}

TransactionTable transaction_table(Db& db, const SqlConditions& where, std::string_view leading_members) {
    // Capacity for every row of the table at a generous size per row; untouched capacity costs nothing. The
    // highest id bounds the number of rows without counting them.
    auto rows = db.query_int64("SELECT coalesce(max(id), 0) FROM transactions");
    const std::int64_t bound = rows && *rows > 0 ? std::min<std::int64_t>(*rows, INT64_MAX / 2048) : 0;
    // Without a condition the list is every row of the table.
    return TransactionTable(kSharedTransactionTexts, static_cast<std::size_t>(bound) * kReservedBytesPerRow,
                            where.empty() ? TextLength::Long : TextLength::Unknown, leading_members);
}

Status write_transaction_rows(Db& db, const SqlConditions& where, TransactionTable& out,
                              std::vector<std::int64_t>* written_ids) {
    TagIndex tags;
    TAV_TRY(tags.load(db, where));

    const std::string sql =
        TAV_TRANSACTION_SELECT " WHERE 1=1" + where.sql() + " ORDER BY t.txn_date DESC, t.id DESC";
    TAV_ASSIGN(Stmt stmt, db.prepare_once(sql));
    where.bind(stmt);
    model::Transaction record;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        TAV_TRY(read_transaction(stmt, record));
        tags.fill(record.id, record.tags);
        out.add(record);
        if (written_ids) written_ids->push_back(record.id);
    }
    return {};
}

Result<PrewrittenJson> list_transactions(Db& db, const TransactionFilter& filter) {
    TAV_ASSIGN(const SqlConditions where, transaction_filter_conditions(db, filter));
    TransactionTable table = transaction_table(db, where);
    TAV_TRY(write_transaction_rows(db, where, table));
    return table.finish_as_records();
}

Result<std::vector<Tag>> list_tags(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, name FROM tags ORDER BY name ASC"));
    std::vector<Tag> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        Tag tag;
        RowReader r(stmt);
        TAV_TRY(r.int64(0, tag.id).text(1, tag.name).status());
        out.push_back(std::move(tag));
    }
    return out;
}

#undef TAV_TRANSACTION_SELECT

void register_transaction_queries(CommandTable& table) {
    table.sync("get_transactions", needs_db, Arg<TransactionFilter>{"filter"}, list_transactions);
    table.sync("get_tags", needs_db, list_tags);
}

}  // namespace tavrine
