// The account ledger: row insertion, deletion by producing transaction, the balance rebuild and the
// ledger read.
//
// A rebuild sets every row's balance_after to ROUND(running SUM(amount) in id order, 2) and the account's
// current_balance to the rounded total. Doing that over all rows of the account for every new row would
// cost time proportional to the account's history. Instead the connection remembers, in a TEMP table,
// the exact unrounded running sum at some rows of each account ("checkpoints": every 256th row and the
// last one). A rebuild starts at the latest checkpoint and feeds its sum into the same window
// function as the first term, so the running sums of the later rows are the very same doubles that
// a rebuild from the first row gives (SQLite adds the terms of SUM one after the other in that order).
// Temp triggers drop every checkpoint at or after a row that is inserted, deleted or changed, by any
// writer on this connection, and the TEMP table rolls back with the caller's transaction. Writes of
// another connection (a second copy of the program on the same folder, a restored file) fire no
// trigger here; PRAGMA data_version changes exactly when one has committed, so a changed version drops
// every checkpoint. Together, a checkpoint never covers rows that changed after it was taken.
#include "commands/accounts/ledger.h"

#include <atomic>

#include "db/row_reader.h"

namespace tavrine {

namespace {

constexpr std::int64_t kCheckpointEvery = 256;

std::atomic<LedgerSumPath> chosen_path{LedgerSumPath::Automatic};

constexpr const char* kCountCheckpointObjects =
    "SELECT count(*) FROM sqlite_temp_master WHERE name IN ('ledger_checkpoints', 'ledger_checkpoints_seen',"
    " 'ledger_checkpoints_after_insert', 'ledger_checkpoints_after_delete', 'ledger_checkpoints_after_update')";
constexpr std::int64_t kCheckpointObjectCount = 5;

constexpr const char* kCreateCheckpointObjects =
    "CREATE TEMP TABLE IF NOT EXISTS ledger_checkpoints ("
    " account_id INTEGER NOT NULL, id INTEGER NOT NULL, position INTEGER NOT NULL, running_sum REAL NOT NULL,"
    " PRIMARY KEY (account_id, id)) WITHOUT ROWID;"
    // The data_version the checkpoints were taken at (one row once any were taken).
    "CREATE TEMP TABLE IF NOT EXISTS ledger_checkpoints_seen (data_version INTEGER NOT NULL);"
    "CREATE TEMP TRIGGER IF NOT EXISTS ledger_checkpoints_after_insert AFTER INSERT ON account_ledger BEGIN"
    " DELETE FROM ledger_checkpoints WHERE account_id = new.account_id AND id >= new.id; END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS ledger_checkpoints_after_delete AFTER DELETE ON account_ledger BEGIN"
    " DELETE FROM ledger_checkpoints WHERE account_id = old.account_id AND id >= old.id; END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS ledger_checkpoints_after_update"
    " AFTER UPDATE OF id, account_id, amount ON account_ledger BEGIN"
    " DELETE FROM ledger_checkpoints WHERE account_id IN (old.account_id, new.account_id)"
    " AND id >= min(old.id, new.id); END;";

constexpr const char* kLatestCheckpoint =
    "SELECT id, position, running_sum FROM ledger_checkpoints WHERE account_id = ?1 ORDER BY id DESC LIMIT 1";

// The rows to rebuild: those after the checkpoint ?2 (all rows when ?2 is NULL), preceded by the
// checkpoint's running sum ?3 as the first term.
#define TAV_LEDGER_TAIL                                                                   \
    "SELECT ?2 AS id, ?3 AS amount WHERE ?2 IS NOT NULL"                                  \
    " UNION ALL SELECT id, amount FROM account_ledger WHERE account_id = ?1"              \
    " AND id > coalesce(?2, -9223372036854775807)"

constexpr const char* kRewriteBalances =
    "UPDATE account_ledger SET balance_after = r.balance FROM ("
    " SELECT id, ROUND(SUM(amount) OVER (ORDER BY id ROWS UNBOUNDED PRECEDING), 2) AS balance"
    " FROM (" TAV_LEDGER_TAIL ")) AS r"
    " WHERE account_ledger.id = r.id AND r.id > coalesce(?2, -9223372036854775807)"
    " AND account_ledger.balance_after IS NOT r.balance";

// ?4 is the position of the seed row minus one (0 without a seed), so positions count from the
// account's first row; ?6 is the account's last row.
constexpr const char* kRecordCheckpoints =
    "INSERT OR REPLACE INTO ledger_checkpoints (account_id, id, position, running_sum)"
    " SELECT ?1, id, position, running_sum FROM ("
    "  SELECT id, ?4 + ROW_NUMBER() OVER w AS position, SUM(amount) OVER (w ROWS UNBOUNDED PRECEDING) AS running_sum"
    "  FROM (" TAV_LEDGER_TAIL ") WINDOW w AS (ORDER BY id))"
    " WHERE id > coalesce(?2, -9223372036854775807) AND (position % ?5 = 0 OR id = ?6)";
constexpr const char* kLastRow = "SELECT max(id) FROM account_ledger WHERE account_id = ?1";

// The previous last checkpoint is dropped once a later one exists, unless it is one of the regular ones.
constexpr const char* kDropSupersededCheckpoint =
    "DELETE FROM ledger_checkpoints WHERE account_id = ?1 AND id = ?2 AND position % ?3 != 0"
    " AND EXISTS (SELECT 1 FROM ledger_checkpoints WHERE account_id = ?1 AND id > ?2)";

constexpr const char* kCheckpointTotal =
    "SELECT ROUND(running_sum, 2) FROM ledger_checkpoints WHERE account_id = ?1 ORDER BY id DESC LIMIT 1";

#undef TAV_LEDGER_TAIL

// The whole-ledger form, for SQLite versions where checkpoints are not exact (and for tests).
constexpr const char* kRewriteAllBalances =
    "UPDATE account_ledger SET balance_after = r.balance FROM ("
    " SELECT id, ROUND(SUM(amount) OVER (ORDER BY id ROWS UNBOUNDED PRECEDING), 2) AS balance"
    " FROM account_ledger WHERE account_id = ?1) AS r"
    " WHERE account_ledger.id = r.id AND account_ledger.balance_after IS NOT r.balance";
constexpr const char* kLedgerTotal = "SELECT ROUND(COALESCE(SUM(amount), 0), 2) FROM account_ledger WHERE account_id = ?1";

constexpr const char* kSetCurrentBalance = "UPDATE accounts SET current_balance = ?1 WHERE id = ?2";

Status ensure_checkpoint_objects(Db& db) {
    TAV_ASSIGN(std::int64_t present, db.query_int64(kCountCheckpointObjects));
    if (present == kCheckpointObjectCount) return {};
    return db.exec(kCreateCheckpointObjects);
}

// Drops every checkpoint when another connection has committed since they were taken.
Status forget_checkpoints_after_other_writers(Db& db) {
    TAV_ASSIGN(std::int64_t version, db.query_int64("PRAGMA main.data_version"));
    auto seen = db.query_int64("SELECT data_version FROM ledger_checkpoints_seen");
    if (seen && *seen == version) return {};
    TAV_TRY(db.exec("DELETE FROM ledger_checkpoints; DELETE FROM ledger_checkpoints_seen"));
    return db.run("INSERT INTO ledger_checkpoints_seen (data_version) VALUES (?1)", version);
}

struct Checkpoint {
    std::int64_t id;
    std::int64_t position;
    double running_sum;
};

Result<std::optional<Checkpoint>> latest_checkpoint(Db& db, std::int64_t account_id) {
    TAV_ASSIGN(Stmt stmt, db.prepare(kLatestCheckpoint));
    stmt.bind_all(account_id);
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return std::optional<Checkpoint>{};
    Checkpoint c{};
    RowReader r(stmt);
    TAV_TRY(r.int64(0, c.id).int64(1, c.position).number(2, c.running_sum).status());
    return std::optional<Checkpoint>{c};
}

Result<double> rebuild_from_checkpoint(Db& db, std::int64_t account_id) {
    TAV_TRY(ensure_checkpoint_objects(db));
    TAV_TRY(forget_checkpoints_after_other_writers(db));
    TAV_ASSIGN(std::optional<Checkpoint> seed, latest_checkpoint(db, account_id));
    const std::optional<std::int64_t> seed_id = seed ? std::optional<std::int64_t>(seed->id) : std::nullopt;
    const std::optional<double> seed_sum = seed ? std::optional<double>(seed->running_sum) : std::nullopt;
    const std::int64_t position_offset = seed ? seed->position - 1 : 0;

    TAV_TRY(db.run(kRewriteBalances, account_id, seed_id, seed_sum));
    std::optional<std::int64_t> last_row;
    {
        TAV_ASSIGN(Stmt last_stmt, db.prepare(kLastRow));
        last_stmt.bind_all(account_id);
        TAV_ASSIGN(bool has_last, last_stmt.step());
        if (has_last) {
            RowReader r(last_stmt);
            TAV_TRY(r.opt_int64(0, last_row).status());
        }
    }
    if (last_row)
        TAV_TRY(db.run(kRecordCheckpoints, account_id, seed_id, seed_sum, position_offset, kCheckpointEvery,
                       *last_row));
    if (seed) TAV_TRY(db.run(kDropSupersededCheckpoint, account_id, seed->id, kCheckpointEvery));

    TAV_ASSIGN(Stmt total_stmt, db.prepare(kCheckpointTotal));
    total_stmt.bind_all(account_id);
    TAV_ASSIGN(bool has_rows, total_stmt.step());
    if (!has_rows) return 0.0;
    return column_number(total_stmt, 0);
}

Result<double> rebuild_all(Db& db, std::int64_t account_id) {
    TAV_TRY(db.run(kRewriteAllBalances, account_id));
    TAV_ASSIGN(Stmt total_stmt, db.prepare(kLedgerTotal));
    total_stmt.bind_all(account_id);
    TAV_ASSIGN(bool row, total_stmt.step());
    if (!row) return 0.0;
    return column_number(total_stmt, 0);
}

}  // namespace

Result<std::int64_t> insert_ledger_row(Db& db, const LedgerRow& row) {
    if (row.txn_date) {
        TAV_TRY(db.run("INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type,"
                       " reference_id, txn_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       row.account_id, row.txn_type, row.amount, row.balance_after, row.reference_type,
                       row.reference_id, *row.txn_date));
    } else {
        TAV_TRY(db.run("INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type,"
                       " reference_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       row.account_id, row.txn_type, row.amount, row.balance_after, row.reference_type,
                       row.reference_id));
    }
    return db.last_insert_rowid();
}

Result<std::vector<BalanceMove>> delete_transaction_ledger_rows(Db& db, std::int64_t transaction_id) {
    TAV_ASSIGN(Stmt stmt, db.prepare("DELETE FROM account_ledger WHERE reference_type IN ('transaction', "
                                     "'debt_draw', 'debt_payment') AND reference_id = ?1"
                                     " RETURNING account_id, amount"));
    stmt.bind_all(transaction_id);
    std::vector<BalanceMove> removed;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        BalanceMove move;
        RowReader r(stmt);
        TAV_TRY(r.int64(0, move.account_id).number(1, move.amount).status());
        move.amount = negated(move.amount);
        removed.push_back(move);
    }
    return removed;
}

bool ledger_checkpoints_are_exact() { return sqlite3_libversion_number() < 3043000; }

void choose_ledger_sum_path(LedgerSumPath path) { chosen_path = path; }

Result<double> recompute_account_balance(Db& db, std::int64_t account_id) {
    const LedgerSumPath path = chosen_path;
    const bool from_checkpoint = path == LedgerSumPath::FromCheckpoints ||
                                 (path == LedgerSumPath::Automatic && ledger_checkpoints_are_exact());
    TAV_ASSIGN(double total, from_checkpoint ? rebuild_from_checkpoint(db, account_id) : rebuild_all(db, account_id));
    TAV_TRY(db.run(kSetCurrentBalance, total, account_id));
    return total;
}

// The fields whose texts many rows repeat.
constexpr std::string_view kSharedLedgerTexts[] = {"txn_type", "reference_type", "txn_date"};

Result<PrewrittenJson> get_account_ledger(Db& db, std::int64_t account_id) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, account_id, txn_type, amount, balance_after, reference_type,"
                                     " reference_id, txn_date FROM account_ledger WHERE account_id = ?1"
                                     " ORDER BY id DESC"));
    stmt.bind_all(account_id);
    auto rows = db.query_int64("SELECT count(*) FROM account_ledger WHERE account_id = ?1", account_id);
    const std::size_t most_bytes = static_cast<std::size_t>(rows ? *rows : 0) * 256;
    RecordTable<AccountLedgerEntry> out(kSharedLedgerTexts, most_bytes,
                                        most_bytes > kScratchBytes ? TextLength::Long : TextLength::Unknown);
    AccountLedgerEntry e;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        RowReader r(stmt);
        r.int64(0, e.id).int64(1, e.account_id).text(2, e.txn_type).number(3, e.amount).number(4, e.balance_after);
        r.opt_text(5, e.reference_type).opt_int64(6, e.reference_id).text(7, e.txn_date);
        TAV_TRY(r.status());
        out.add(e);
    }
    return out.finish_as_records();
}

}  // namespace tavrine
