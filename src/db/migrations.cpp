#include "db/migrations.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "db/migrations/steps.h"
#include "db/row_reader.h"
#include "db/seed_defaults.h"

namespace tavrine {

namespace {

using migrations::Mode;
using migrations::Step;

constexpr const char* kCreateVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations (\n"
    "    version INTEGER PRIMARY KEY,\n"
    "    applied_at TEXT DEFAULT CURRENT_TIMESTAMP\n"
    ");";

std::string three_digits(int version) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", version);
    return buf;
}

// The texts that name a failed step of one migration; the first migration's start text carries no number.
std::string begin_lead(int v) {
    return v == 1 ? "Failed to start migration transaction: "
                  : "Failed to start migration " + three_digits(v) + " transaction: ";
}
std::string execute_lead(const Step& step) {
    return "Failed to execute migration " + three_digits(step.version) +
           (step.mode == Mode::Statements ? " statement: " : ": ");
}
std::string record_lead(int v) { return "Failed to record migration " + three_digits(v) + ": "; }
std::string commit_lead(int v) { return "Failed to commit migration " + three_digits(v) + ": "; }

std::string_view trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kSpace);
    return s.substr(first, last - first + 1);
}

// Runs the text one statement at a time. A column that an earlier, partly applied release added
// already is no error, so the remaining statements still run.
Status run_statements(Db& db, std::string_view text) {
    while (!text.empty()) {
        const auto end = text.find(';');
        const std::string_view piece = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (piece.empty()) continue;
        // DDL is run through exec rather than the statement cache: it runs once and changes the schema.
        Status s = db.exec(std::string(piece).c_str());
        if (!s && s.error().find("duplicate column name") == std::string::npos) return s;
    }
    return {};
}

// A table rebuilt with foreign keys off must still satisfy them before its migration commits: the first
// row that refers to nothing fails the migration.
Status check_foreign_keys(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare("PRAGMA foreign_key_check"));
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return {};
    std::string table, parent;
    RowReader r(stmt);
    TAV_TRY(r.text(0, table).text(2, parent).status());
    return Error{"FOREIGN KEY constraint failed: a row of " + table + " refers to a missing row of " + parent};
}

Status check_applied_prefix(Db& db, int known_last);
Status refuse_newer(Db& db);

// One migration in one transaction together with its version row, so it lands whole or not at all.
// Another program on the same file may have applied it since the list was first read: the list is read
// again under the write lock, and a migration found recorded there is not applied twice.
Status apply_step(Db& db, const Step& step) {
    auto tx = DbTransaction::begin(db);
    if (!tx) return with_lead(begin_lead(step.version), tx.error());
    TAV_TRY(check_applied_prefix(db, migrations::all_steps().back().version));
    TAV_TRY(refuse_newer(db));
    TAV_ASSIGN(const std::int64_t applied, read_schema_version(db));
    if (applied >= step.version) return {};  // the rollback of the unused transaction writes nothing

    Status text = step.mode == Mode::Batch ? db.exec(step.sql) : run_statements(db, step.sql);
    if (!text) return with_lead(execute_lead(step), text.error());
    if (step.foreign_keys_off) {
        if (Status fk = check_foreign_keys(db); !fk) return with_lead(execute_lead(step), fk.error());
    }

    if (step.version == 1) {
        Status row = db.exec("INSERT OR IGNORE INTO app_settings (id, base_currency, theme) VALUES (1, 'INR', 'dark');");
        if (!row) return with_lead("Failed to seed app_settings: ", row.error());
    }

    const std::string record =
        "INSERT OR REPLACE INTO schema_migrations (version) VALUES (" + std::to_string(step.version) + ");";
    Status recorded = db.exec(record.c_str());
    if (!recorded) return with_lead(record_lead(step.version), recorded.error());

    Status committed = tx->commit();
    if (!committed) return with_lead(commit_lead(step.version), committed.error());
    return {};
}

// SQLite ignores the foreign-keys pragma inside a transaction, so it is switched around the
// migration's own transaction, and switched back on whatever the migration's outcome.
Status apply_step_without_foreign_keys(Db& db, const Step& step) {
    if (Status off = db.exec("PRAGMA foreign_keys = OFF;"); !off)
        return with_lead("Failed to disable foreign keys for migration " + three_digits(step.version) + ": ",
                         off.error());
    Status applied = apply_step(db, step);
    if (Status on = db.exec("PRAGMA foreign_keys = ON;"); !on)
        return with_lead("Failed to re-enable foreign keys: ", on.error());
    return applied;
}

// The applied versions that this program knows must be 1, 2, ... without a gap: a file that skipped a
// migration has a schema no step was written for. Versions above the known ones are a newer program's.
Status check_applied_prefix(Db& db, int known_last) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT version FROM schema_migrations WHERE version <= ?1 ORDER BY version"));
    stmt.bind_all(known_last);
    std::int64_t expected = 1;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) return {};
        TAV_ASSIGN(const std::int64_t version, column_int64(stmt, 0));
        if (version != expected)
            return Error{"Failed to read schema version: migration " + three_digits(static_cast<int>(expected)) +
                         " is not recorded, but later ones are"};
        ++expected;
    }
}

Status refuse_newer(Db& db) {
    TAV_ASSIGN(const std::int64_t version, read_schema_version(db));
    if (version > kSchemaVersion) return Error{kNewerDatabase};
    return {};
}

bool has_version_table(Db& db, Status& failed) {
    auto found = db.query_int64(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'");
    if (!found) failed = with_lead("Failed to read schema version: ", found.error());
    return found && *found > 0;
}

// Under the write lock, so that a second program creating it at the same moment waits for the first.
Status create_version_table(Db& db) {
    Status failed;
    if (has_version_table(db, failed)) return {};
    if (!failed) return failed;
    auto tx = DbTransaction::begin(db);
    Status s = tx ? db.exec(kCreateVersionTable) : Status(tx.take_error());
    if (s) s = tx->commit();
    if (!s) return with_lead("Failed to create schema_migrations table: ", s.error());
    return {};
}

// The default rows fill only empty tables; deciding that under the write lock keeps a second program
// from filling them again.
Status seed_under_write_lock(Db& db) {
    auto tx = DbTransaction::begin(db);
    if (!tx) return with_lead("Failed to seed default rows: ", tx.error());
    TAV_TRY(seed_defaults(db));
    if (Status s = tx->commit(); !s) return with_lead("Failed to seed default rows: ", s.error());
    return {};
}

}  // namespace

Result<std::int64_t> read_schema_version(Db& db) {
    auto version = db.query_int64("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (!version) return with_lead("Failed to read schema version: ", version.error());
    return *version;
}

Status migrate_to(Db& db, int last_version) {
    TAV_TRY(create_version_table(db));

    // Without a readable version the runner cannot know what the file has applied; applying recorded
    // migrations again would rerun the debt backfills over stored totals, so the open stops here.
    TAV_ASSIGN(const std::int64_t current, read_schema_version(db));
    TAV_TRY(check_applied_prefix(db, migrations::all_steps().back().version));
    if (current > kSchemaVersion) return Error{kNewerDatabase};

    for (const Step& step : migrations::all_steps()) {
        if (step.version > last_version) break;
        if (current >= step.version) continue;
        TAV_TRY(step.foreign_keys_off ? apply_step_without_foreign_keys(db, step) : apply_step(db, step));
    }
    return {};
}

Status run_migrations(Db& db) {
    TAV_TRY(migrate_to(db, kSchemaVersion));
    return seed_under_write_lock(db);
}

Result<std::int64_t> recorded_schema_version(Db& db) {
    Status failed;
    if (!has_version_table(db, failed)) {
        if (!failed) return failed.take_error();
        return std::int64_t{0};
    }
    TAV_ASSIGN(const std::int64_t version, read_schema_version(db));
    TAV_TRY(check_applied_prefix(db, migrations::all_steps().back().version));
    return version;
}

}  // namespace tavrine
