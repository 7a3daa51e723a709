#include "commands/accounts/transaction_changes.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "commands/accounts/register.h"
#include "commands/accounts/transaction_filter.h"
#include "commands/accounts/transaction_json.h"
#include "commands/accounts/transaction_queries.h"
#include "db/row_reader.h"
#include "models/json_writer.h"

namespace tavrine {

namespace {

// Past this many entries a reset is cheaper than the journal: readers take the whole list once more.
constexpr std::int64_t kMaxJournalEntries = 200000;

// Epochs are unique within the process, so a connection opened afresh (after a restore) never answers a
// cursor of the connection before it.
std::atomic<std::int64_t> g_next_epoch{1};

constexpr const char* kJournalObjects[] = {
    "txn_journal",           "txn_journal_state",     "txn_journal_insert",      "txn_journal_update",
    "txn_journal_delete",    "txn_journal_tag_insert", "txn_journal_tag_update", "txn_journal_tag_delete",
    "txn_journal_accounts_update", "txn_journal_accounts_delete", "txn_journal_categories_update",
    "txn_journal_categories_delete", "txn_journal_tags_update", "txn_journal_tags_delete",
};

// A NULL id is a reset mark: after it, any row may have changed.
constexpr const char* kCreateJournal =
    "CREATE TEMP TABLE IF NOT EXISTS txn_journal (seq INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER);"
    "CREATE TEMP TABLE IF NOT EXISTS txn_journal_state (epoch INTEGER NOT NULL, data_version INTEGER NOT NULL);"
    "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_insert AFTER INSERT ON main.transactions BEGIN"
    " INSERT INTO txn_journal (id) VALUES (new.id); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_update AFTER UPDATE ON main.transactions BEGIN"
    " INSERT INTO txn_journal (id) VALUES (old.id);"
    " INSERT INTO txn_journal (id) SELECT new.id WHERE new.id IS NOT old.id; END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_delete AFTER DELETE ON main.transactions BEGIN"
    " INSERT INTO txn_journal (id) VALUES (old.id); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_tag_insert AFTER INSERT ON main.transaction_tags BEGIN"
    " INSERT INTO txn_journal (id) VALUES (new.transaction_id); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_tag_update AFTER UPDATE ON main.transaction_tags BEGIN"
    " INSERT INTO txn_journal (id) VALUES (old.transaction_id);"
    " INSERT INTO txn_journal (id) VALUES (new.transaction_id); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_tag_delete AFTER DELETE ON main.transaction_tags BEGIN"
    " INSERT INTO txn_journal (id) VALUES (old.transaction_id); END;"
    // Balances change with every posting and are not part of a transaction's record: only what the
    // list shows of an account, a category or a tag resets.
    "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_accounts_update AFTER UPDATE ON main.accounts"
    " WHEN new.id IS NOT old.id OR new.name IS NOT old.name OR new.currency IS NOT old.currency BEGIN"
    " INSERT INTO txn_journal (id) VALUES (NULL); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_accounts_delete AFTER DELETE ON main.accounts BEGIN"
    " INSERT INTO txn_journal (id) VALUES (NULL); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_categories_update AFTER UPDATE ON main.categories"
    " WHEN new.id IS NOT old.id OR new.name IS NOT old.name OR new.icon IS NOT old.icon"
    " OR new.color IS NOT old.color BEGIN INSERT INTO txn_journal (id) VALUES (NULL); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_categories_delete AFTER DELETE ON main.categories BEGIN"
    " INSERT INTO txn_journal (id) VALUES (NULL); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_tags_update AFTER UPDATE ON main.tags"
    " WHEN new.id IS NOT old.id OR new.name IS NOT old.name BEGIN INSERT INTO txn_journal (id) VALUES (NULL); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_tags_delete AFTER DELETE ON main.tags BEGIN"
    " INSERT INTO txn_journal (id) VALUES (NULL); END;";

struct JournalState {
    std::int64_t epoch = 0;
    std::int64_t last_seq = 0;
};

Result<std::int64_t> data_version(Db& db) { return db.query_int64("PRAGMA data_version"); }

Result<bool> journal_complete(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT count(*) FROM sqlite_temp_master WHERE name IN ("
                                     "'txn_journal', 'txn_journal_state', 'txn_journal_insert', "
                                     "'txn_journal_update', 'txn_journal_delete', 'txn_journal_tag_insert', "
                                     "'txn_journal_tag_update', 'txn_journal_tag_delete', "
                                     "'txn_journal_accounts_update', 'txn_journal_accounts_delete', "
                                     "'txn_journal_categories_update', 'txn_journal_categories_delete', "
                                     "'txn_journal_tags_update', 'txn_journal_tags_delete')"));
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return false;
    TAV_ASSIGN(std::int64_t count, column_int64(stmt, 0));
    return count == static_cast<std::int64_t>(std::size(kJournalObjects));
}

// Forgets every entry and starts a new epoch at the file's current data version.
Result<JournalState> reset_journal(Db& db) {
    TAV_TRY(db.exec(kCreateJournal));
    TAV_ASSIGN(std::int64_t version, data_version(db));
    TAV_TRY(db.run("DELETE FROM txn_journal"));
    TAV_TRY(db.run("DELETE FROM txn_journal_state"));
    const std::int64_t epoch = g_next_epoch.fetch_add(1);
    TAV_TRY(db.run("INSERT INTO txn_journal_state (epoch, data_version) VALUES (?1, ?2)", epoch, version));
    return JournalState{epoch, 0};
}

// The journal as it stands, reset first when it cannot be trusted any more.
Result<JournalState> current_journal(Db& db) {
    TAV_ASSIGN(bool complete, journal_complete(db));
    if (!complete) return reset_journal(db);
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT epoch, data_version FROM txn_journal_state"));
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return reset_journal(db);
    JournalState state;
    std::int64_t stored_version = 0;
    RowReader r(stmt);
    TAV_TRY(r.int64(0, state.epoch).int64(1, stored_version).status());
    TAV_ASSIGN(std::int64_t version, data_version(db));
    if (version != stored_version) return reset_journal(db);
    TAV_ASSIGN(std::int64_t entries, db.query_int64("SELECT count(*) FROM txn_journal"));
    if (entries > kMaxJournalEntries) return reset_journal(db);
    TAV_ASSIGN(state.last_seq, db.query_int64("SELECT coalesce(max(seq), 0) FROM txn_journal"));
    return state;
}

// True when the cursor can be answered with the entries after it.
Result<bool> answerable(Db& db, const JournalState& state, const TransactionCursor& since) {
    if (since.epoch != state.epoch || since.seq > state.last_seq) return false;
    TAV_ASSIGN(std::int64_t marks, db.query_int64("SELECT count(*) FROM txn_journal WHERE seq > ?1 AND id IS NULL",
                                                  since.seq));
    return marks == 0;
}

Result<std::vector<std::int64_t>> changed_ids(Db& db, std::int64_t after_seq) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT DISTINCT id FROM txn_journal WHERE seq > ?1 ORDER BY id"));
    stmt.bind_all(after_seq);
    std::vector<std::int64_t> ids;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        TAV_ASSIGN(std::int64_t id, column_int64(stmt, 0));
        ids.push_back(id);
    }
    return ids;
}

// The fields whose texts many rows repeat: what an account, a category or a day shows.
SharedTexts shared_transaction_texts() {
    static const std::vector<std::size_t> fields = [] {
        const std::vector<std::string_view> names = {
            "account_name",  "account_currency", "type", "category_name", "category_icon", "category_color",
            "transfer_to_account_name", "transfer_to_account_currency", "payment_type", "txn_date"};
        std::vector<std::size_t> out;
        std::size_t at = 0;
        const auto note = [&](std::string_view name) {
            if (std::find(names.begin(), names.end(), name) != names.end()) out.push_back(at);
            ++at;
        };
        std::apply([&](auto... fs) { (note(fs.name), ...); }, RecordFields<model::Transaction>::fields);
        return out;
    }();
    return SharedTexts(std::tuple_size_v<std::decay_t<decltype(RecordFields<model::Transaction>::fields)>>, fields);
}

// The unfiltered list read ahead at start-up, with the journal's place when the read was made.
struct PreparedList {
    std::int64_t epoch = 0;
    std::int64_t seq = 0;
    std::string text;
};
std::mutex g_prepared_mutex;
std::optional<PreparedList> g_prepared;

bool unfiltered(const TransactionFilter& f) {
    return !f.account_id && !f.category_id && !f.tag && !f.txn_type && !f.start_date && !f.end_date &&
           !f.is_confirmed && !f.search_query;
}

// The prepared answer when the journal still stands where it was read, so it is exactly what a read
// now would write. Taken once either way: a stale one is only memory.
std::optional<std::string> take_prepared(const JournalState& state) {
    std::lock_guard lock(g_prepared_mutex);
    std::optional<PreparedList> prepared = std::move(g_prepared);
    g_prepared.reset();
    if (!prepared || prepared->epoch != state.epoch || prepared->seq != state.last_seq) return std::nullopt;
    return std::move(prepared->text);
}

}  // namespace

Result<PrewrittenJson> transaction_changes(Db& db, const TransactionFilter& filter,
                                           const std::optional<TransactionCursor>& since) {
    TAV_ASSIGN(JournalState state, current_journal(db));
    if (!since && unfiltered(filter)) {
        if (std::optional<std::string> text = take_prepared(state)) return PrewrittenJson{std::move(*text)};
    }
    bool full = !since;
    if (since) {
        TAV_ASSIGN(bool ok, answerable(db, state, *since));
        full = !ok;
    }

    TAV_ASSIGN(SqlConditions where, transaction_filter_conditions(db, filter));
    std::vector<std::int64_t> changed;
    if (!full) {
        TAV_ASSIGN(changed, changed_ids(db, since->seq));
        where.add("t.id IN (SELECT id FROM temp.txn_journal WHERE seq > ?)", {since->seq});
    }
    std::vector<std::int64_t> written;
    PrewrittenJson rows{"[]"};
    SharedTexts shared = shared_transaction_texts();
    if (full || !changed.empty()) {
        TAV_ASSIGN(rows,
                   write_transaction_rows(db, where, TransactionRowShape::Arrays, full ? nullptr : &written, &shared));
    }

    JsonWriter out;
    out.begin_object();
    out.key("epoch");
    out.integer(state.epoch);
    out.key("seq");
    out.integer(state.last_seq);
    out.key("full");
    out.boolean(full);
    out.key("fields");
    out.raw(RecordRowWriter<model::Transaction>::field_names());
    out.key("rows");
    std::string head = out.take();
    // The rows are already JSON text; they are appended without being parsed or copied into the writer.
    std::sort(written.begin(), written.end());
    std::string tail = ",\"shared\":" + shared.json() + ",\"removed\":[";
    bool first = true;
    for (std::int64_t id : changed) {
        if (std::binary_search(written.begin(), written.end(), id)) continue;
        if (!first) tail += ',';
        tail += std::to_string(id);
        first = false;
    }
    tail += "]}";
    head.reserve(head.size() + rows.text.size() + tail.size());
    head += rows.text;
    head += tail;
    return PrewrittenJson{std::move(head)};
}

Status prepare_transaction_list(Db& db) {
    TAV_ASSIGN(JournalState state, current_journal(db));
    TAV_ASSIGN(PrewrittenJson answer, transaction_changes(db, TransactionFilter{}, std::nullopt));
    std::lock_guard lock(g_prepared_mutex);
    g_prepared = PreparedList{state.epoch, state.last_seq, std::move(answer.text)};
    return {};
}

void register_transaction_changes(CommandTable& table) {
    table.sync("get_transaction_changes", needs_db, Arg<TransactionFilter>{"filter"},
               Arg<std::optional<TransactionCursor>>{"since"}, transaction_changes);
}

}  // namespace tavrine
