/*
 * Runs SQL on one SQLite connection, reusing compiled statements between calls. Db::prepare takes
 * an idle statement out of the cache or compiles one, and the Stmt that holds it puts it back
 * through give_back when destroyed, so a Stmt must not outlive its Db. Binding failures are held
 * in the Stmt until step reports them, which lets binds be chained without checks. DbTransaction
 * brackets several such calls and rolls back unless its commit succeeded.
 */
#include "db/database.h"

namespace tavrine {

Stmt::Stmt(Stmt&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), key_(std::move(other.key_)), bind_error_(std::move(other.bind_error_)) {
    // The moved-from object's destructor now returns early, so the statement is given back once
    // only.
    other.stmt_ = nullptr;
}

Stmt::~Stmt() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    // A reset keeps the bound values; without this the next borrower would inherit any parameter
    // it did not bind itself.
    sqlite3_clear_bindings(stmt_);
    db_->give_back(std::move(key_), stmt_);
}

Stmt& Stmt::note_bind(int rc, int index) {
    if (rc != SQLITE_OK && bind_error_.empty())
        bind_error_ = "cannot bind parameter " + std::to_string(index) + ": " + sqlite3_errstr(rc);
    return *this;
}

Stmt& Stmt::bind(int index, std::int64_t v) { return note_bind(sqlite3_bind_int64(stmt_, index, v), index); }
Stmt& Stmt::bind(int index, double v) { return note_bind(sqlite3_bind_double(stmt_, index, v), index); }
Stmt& Stmt::bind(int index, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's string may go away
    // before the step. A view whose data pointer is null binds NULL, not an empty text.
    return note_bind(sqlite3_bind_text64(stmt_, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8), index);
}
Stmt& Stmt::bind(int index, std::nullopt_t) { return note_bind(sqlite3_bind_null(stmt_, index), index); }

Result<bool> Stmt::step() {
    db_->check_turn();
    if (!bind_error_.empty()) return Error{bind_error_};
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Copied before the reset, since SQLite's message buffer may be overwritten by the next call
    // on the connection.
    std::string message = sqlite3_errmsg(db_->handle());
    sqlite3_reset(stmt_);
    return Error{message};
}

Status Stmt::run() {
    while (true) {
        TAV_ASSIGN(bool row, step());
        if (!row) return {};
    }
}

bool Stmt::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
std::int64_t Stmt::int64(int col) const { return sqlite3_column_int64(stmt_, col); }
double Stmt::real(int col) const { return sqlite3_column_double(stmt_, col); }
std::string_view Stmt::text_view(int col) const {
    // The text is fetched before its length: this call may convert the value to UTF-8, and the
    // byte count must describe the converted form. NULL yields an empty view, so opt_text is
    // needed to tell the two apart.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (p == nullptr) return {};
    return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}
std::string Stmt::text(int col) const { return std::string(text_view(col)); }
std::optional<std::int64_t> Stmt::opt_int64(int col) const {
    if (is_null(col)) return std::nullopt;
    return int64(col);
}
std::optional<double> Stmt::opt_real(int col) const {
    if (is_null(col)) return std::nullopt;
    return real(col);
}
std::optional<std::string> Stmt::opt_text(int col) const {
    if (is_null(col)) return std::nullopt;
    return text(col);
}
int Stmt::column_count() const { return sqlite3_column_count(stmt_); }

Result<std::unique_ptr<Db>> Db::open(const std::string& path) {
    sqlite3* handle = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        // A failed open usually still hands back a handle, which has to be closed; closing null
        // does nothing.
        sqlite3_close_v2(handle);
        return Error{message};
    }
    // Primary codes only, so a comparison with SQLITE_BUSY also matches its extended variants.
    sqlite3_extended_result_codes(handle, 0);
    return std::make_unique<Db>(handle);
}

Db::~Db() {
    for (auto& [key, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close_v2(handle_);
}

Result<Stmt> Db::prepare(std::string_view sql) {
    check_turn();
    std::string key(sql);
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        sqlite3_stmt* stmt = it->second;
        // A borrowed statement leaves the cache, so preparing the same SQL again meanwhile
        // compiles a second one. Both may come back under the same key, hence the multimap.
        cache_.erase(it);
        return Stmt(this, stmt, std::move(key));
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(handle_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Error{last_error()};
    }
    // Blank or comment-only SQL compiles without error to a null statement.
    if (stmt == nullptr) return Error{"empty SQL statement"};
    return Stmt(this, stmt, std::move(key));
}

Result<Stmt> Db::prepare_once(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(handle_, sql.data(), static_cast<int>(sql.size()), 0, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Error{last_error()};
    }
    if (stmt == nullptr) return Error{"empty SQL statement"};
    return Stmt(this, stmt, std::string());  // no key: given back to be finalised
}

void Db::give_back(std::string key, sqlite3_stmt* stmt) {
    // Keep the cache bounded; statements prepared once (no key) are finalised.
    if (key.empty() || cache_.size() >= 256) {
        // When 256 statements are already idle, the one coming back is dropped and the cached ones
        // stay.
        sqlite3_finalize(stmt);
        return;
    }
    cache_.emplace(std::move(key), stmt);
}

Status Db::exec(const char* sql) {
    check_turn();
    char* message = nullptr;
    int rc = sqlite3_exec(handle_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return Error{text};
    }
    return {};
}

Result<DbTransaction> DbTransaction::begin(Db& db) {
    // IMMEDIATE: the write lock is taken at the start, where the busy timeout can wait for another program
    // on the same file. A deferred transaction that has read first cannot wait for it: its upgrade fails
    // at once with "database is locked". Every transaction here may write.
    TAV_TRY(db.exec("BEGIN IMMEDIATE"));
    return DbTransaction(&db);
}

DbTransaction::~DbTransaction() {
    if (db_ != nullptr) (void)db_->exec("ROLLBACK");  // a failed rollback leaves nothing more to do
}

Status DbTransaction::commit() {
    Status s = db_->exec("COMMIT");
    // Cleared only on success: after a failed COMMIT the destructor still issues the ROLLBACK.
    if (s) db_ = nullptr;
    return s;
}

}  // namespace tavrine
