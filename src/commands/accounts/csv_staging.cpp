/*
 * Collects the parts of a large CSV import in two temporary tables until the import reads them
 * back. One table holds a single row with the current token and the part number expected next; the
 * other holds the rows. stage_csv_part starts a staging or extends it, and parts must arrive in
 * order on the same connection. for_each_staged_row then hands the rows over, and drop_csv_staging
 * empties both tables. Only one staging exists at a time, so a new first part replaces an
 * unfinished import and its token stops working.
 */
#include "commands/accounts/csv_staging.h"

#include <vector>

#include "db/row_reader.h"

namespace tavrine {
namespace {

// Temporary tables belong to the connection and vanish when it closes, hence the creation on
// demand. seq is filled by SQLite in rising order as rows are inserted, which preserves the file's
// order.
Status ensure_tables(Db& db) {
    return db.exec(
        "CREATE TEMP TABLE IF NOT EXISTS csv_import_staging (token TEXT NOT NULL, next_part INTEGER NOT NULL);"
        "CREATE TEMP TABLE IF NOT EXISTS csv_import_staged_rows (seq INTEGER PRIMARY KEY, date TEXT NOT NULL, "
        "amount REAL NOT NULL, txn_type TEXT NOT NULL, category_name TEXT, note TEXT, payment_type TEXT)");
}

Status clear(Db& db) {
    return db.exec("DELETE FROM temp.csv_import_staging; DELETE FROM temp.csv_import_staged_rows");
}

struct Staging {
    std::string token;
    // The number the next part has to carry.
    std::int64_t next_part = 0;
};

// Also makes sure the tables exist, so the public functions call it before touching them. An empty
// optional means that nothing is staged.
Result<std::optional<Staging>> current(Db& db) {
    TAV_TRY(ensure_tables(db));
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT token, next_part FROM temp.csv_import_staging LIMIT 1"));
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return std::optional<Staging>();
    TAV_ASSIGN(std::string token, column_text(stmt, 0));
    TAV_ASSIGN(std::int64_t next, column_int64(stmt, 1));
    return std::optional<Staging>(Staging{std::move(token), next});
}

// The part's rows and the new part number land together or not at all.
Status store_part(Db& db, const CsvStagePart& part, const Staging& staging, bool fresh) {
    // A savepoint, unlike BEGIN, also works when a transaction is already open.
    TAV_TRY(db.exec("SAVEPOINT csv_stage"));
    auto written = [&]() -> Status {
        if (fresh) {
            TAV_TRY(clear(db));
            // Writes 2 because part 1 is being stored in this same savepoint; storing part 2 then
            // raises it to 3.
            TAV_TRY(db.run("INSERT INTO temp.csv_import_staging (token, next_part) VALUES (?1, 2)", staging.token));
        } else {
            // No filter is needed, as the table never holds more than one row.
            TAV_TRY(db.run("UPDATE temp.csv_import_staging SET next_part = next_part + 1"));
        }
        for (const CsvParsedRow& row : part.rows) {
            TAV_TRY(db.run("INSERT INTO temp.csv_import_staged_rows (date, amount, txn_type, category_name, note, "
                           "payment_type) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                           row.date, row.amount, row.txn_type, row.category_name, row.note, row.payment_type));
        }
        return Status{};
    }();
    // ROLLBACK TO undoes the writes but leaves the savepoint open, so it has to be released as
    // well.
    if (!written) {
        (void)db.exec("ROLLBACK TO csv_stage; RELEASE csv_stage");
        return written;
    }
    return db.exec("RELEASE csv_stage");
}

}  // namespace

Result<CsvStaged> stage_csv_part(Db& db, const CsvStagePart& part) {
    TAV_ASSIGN(std::optional<Staging> staged, current(db));
    const bool fresh = !part.staging_token;
    Staging staging;
    // A call without a token begins a new import. Its earlier rival, if there is one, is cleared
    // only inside store_part, after the part number has been accepted.
    if (fresh) {
        if (part.part != 1) return Error{"The first part of an import must be part 1 (got " + std::to_string(part.part) + ")"};
        // Sixteen random bytes written as 32 hexadecimal characters.
        TAV_ASSIGN(std::optional<std::string> token, db.query_opt_text("SELECT lower(hex(randomblob(16)))"));
        staging = Staging{token.value_or(""), 1};
    } else {
        if (!staged || staged->token != *part.staging_token) return Error{kCsvStagingGone};
        staging = *staged;
        // A repeated or skipped part discards everything staged. If part 2 is sent twice, 3 is
        // expected the second time, the call fails, and the import must begin again at part 1.
        if (part.part != staging.next_part) {
            (void)clear(db);
            return Error{"Part " + std::to_string(part.part) + " of this import came out of order (part " +
                         std::to_string(staging.next_part) + " was expected): nothing was imported"};
        }
    }
    // store_part has undone only its own writes; clearing here also drops the parts stored before
    // it, so no incomplete file can be imported.
    if (Status stored = store_part(db, part, staging, fresh); !stored) {
        (void)clear(db);
        return stored.take_error();
    }
    // The total over all parts so far: two parts of 5000 rows report 5000, then 10000.
    TAV_ASSIGN(std::int64_t count, db.query_int64("SELECT COUNT(*) FROM temp.csv_import_staged_rows"));
    return CsvStaged{staging.token, count};
}

Status for_each_staged_row(Db& db, std::string_view token, const std::function<Status(const CsvParsedRow&)>& each) {
    TAV_ASSIGN(std::optional<Staging> staged, current(db));
    if (!staged || staged->token != token) return Error{kCsvStagingGone};
    // Read in batches, so that no read is pending while the caller writes and rolls back its savepoints.
    constexpr std::int64_t kBatch = 2000;
    std::vector<CsvParsedRow> batch;
    // SQLite numbers the rows of an emptied table from 1, so 0 lies before the first one.
    std::int64_t after = 0;
    for (;;) {
        batch.clear();
        {
            // The inner braces end the statement's life before the batch is handed to the caller.
            TAV_ASSIGN(Stmt stmt, db.prepare("SELECT seq, date, amount, txn_type, category_name, note, payment_type "
                                             "FROM temp.csv_import_staged_rows WHERE seq > ?1 ORDER BY seq LIMIT ?2"));
            stmt.bind_all(after, kBatch);
            for (;;) {
                TAV_ASSIGN(bool row, stmt.step());
                if (!row) break;
                after = stmt.int64(0);
                batch.push_back(CsvParsedRow{stmt.text(1), stmt.real(2), stmt.text(3), stmt.opt_text(4),
                                             stmt.opt_text(5), stmt.opt_text(6)});
            }
        }
        // A failure from the callback ends the walk and is returned unchanged; later rows are not
        // read.
        for (const CsvParsedRow& row : batch) TAV_TRY(each(row));
        // A short batch is the last one: 4500 rows come as 2000, 2000 and 500. With exactly 4000,
        // a third, empty read ends the loop.
        if (static_cast<std::int64_t>(batch.size()) < kBatch) return Status{};
    }
}

// A token that is no longer current counts as success, so dropping twice does no harm and a late
// call cannot clear a newer import.
Status drop_csv_staging(Db& db, std::string_view token) {
    TAV_ASSIGN(std::optional<Staging> staged, current(db));
    if (!staged || staged->token != token) return Status{};
    return clear(db);
}

}  // namespace tavrine
