#pragma once
// One SQLite connection with a cache of prepared statements, and the statement and transaction
// helpers every command uses. Parameters are always bound (?1, ?2, ...), never spliced into SQL.
#include <sqlite3.h>

#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "lib/result.h"

namespace tavrine {

class Db;

// A prepared statement borrowed from the connection's cache; reset and returned when it goes away.
class Stmt {
public:
    Stmt(Stmt&& other) noexcept;
    Stmt& operator=(Stmt&&) = delete;
    Stmt(const Stmt&) = delete;
    ~Stmt();

    // Binding, 1-based like SQLite's ?N. A std::nullopt binds NULL. A value SQLite refuses (an index the
    // statement has no parameter for, a text too long) is remembered, and the next step fails with it
    // instead of running with that parameter NULL.
    Stmt& bind(int index, std::int64_t v);
    Stmt& bind(int index, int v) { return bind(index, static_cast<std::int64_t>(v)); }
    Stmt& bind(int index, bool v) { return bind(index, static_cast<std::int64_t>(v ? 1 : 0)); }
    Stmt& bind(int index, double v);
    Stmt& bind(int index, std::string_view v);
    Stmt& bind(int index, const std::string& v) { return bind(index, std::string_view(v)); }
    Stmt& bind(int index, const char* v) { return bind(index, std::string_view(v)); }
    Stmt& bind(int index, std::nullopt_t);
    template <class T>
    Stmt& bind(int index, const std::optional<T>& v) {
        return v ? bind(index, *v) : bind(index, std::nullopt);
    }
    // Binds all values to ?1, ?2, ... in order.
    template <class... T>
    Stmt& bind_all(const T&... values) {
        int i = 0;
        (bind(++i, values), ...);
        return *this;
    }

    // One step: true when a row is ready, false when done; an error carries SQLite's message (or that of
    // the first binding it refused).
    Result<bool> step();
    // Steps to the end (for writes).
    Status run();

    // Column readers of the current row (0-based like SQLite).
    bool is_null(int col) const;
    std::int64_t int64(int col) const;
    double real(int col) const;
    std::string text(int col) const;
    std::string_view text_view(int col) const;  // valid until the next step
    std::optional<std::int64_t> opt_int64(int col) const;
    std::optional<double> opt_real(int col) const;
    std::optional<std::string> opt_text(int col) const;
    int column_count() const;

    sqlite3_stmt* raw() const { return stmt_; }

private:
    friend class Db;
    Stmt(Db* db, sqlite3_stmt* stmt, std::string key) : db_(db), stmt_(stmt), key_(std::move(key)) {}
    Stmt& note_bind(int rc, int index);
    Db* db_;
    sqlite3_stmt* stmt_;
    std::string key_;
    std::string bind_error_;  // empty while every binding was taken
};

class Db {
public:
    // Opens with read-write, create, URI names and no per-connection mutex (the AppState lock serialises use).
    static Result<std::unique_ptr<Db>> open(const std::string& path);
    explicit Db(sqlite3* handle) : handle_(handle) {}
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    sqlite3* handle() const { return handle_; }
    std::string last_error() const { return sqlite3_errmsg(handle_); }

    // The connection is opened without SQLite's own mutex: while an AppState hands it out, only the
    // thread that holds its turn may use it. The AppState tells it where the holder is kept; debug
    // builds check every statement against it. A Db on its own (tests, tools, a connection being
    // opened) has no turn to check.
    void watch_turn(const std::atomic<std::thread::id>* holder) { turn_holder_ = holder; }
    void check_turn() const {
        assert((turn_holder_ == nullptr ||
                turn_holder_->load(std::memory_order_relaxed) == std::this_thread::get_id()) &&
               "the connection is used by a thread that does not hold its turn");
    }

    // Prepares (or takes from the cache) one statement.
    Result<Stmt> prepare(std::string_view sql);
    // Prepares one statement for this use only: finalised when it goes away, never cached. For SQL that is
    // built (its text differs from call to call) or run once, which would only crowd out the statements
    // that are used again.
    Result<Stmt> prepare_once(std::string_view sql);
    // Runs one or more statements without parameters.
    Status exec(const char* sql);
    std::int64_t last_insert_rowid() const { return sqlite3_last_insert_rowid(handle_); }
    int changes() const { return sqlite3_changes(handle_); }

    // Convenience: prepare, bind, run to the end.
    template <class... T>
    Status run(std::string_view sql, const T&... values) {
        TAV_ASSIGN(Stmt stmt, prepare(sql));
        stmt.bind_all(values...);
        return stmt.run();
    }
    // Convenience: the first column of the first row; "Query returned no rows" when there is none.
    template <class... T>
    Result<std::int64_t> query_int64(std::string_view sql, const T&... values) {
        TAV_ASSIGN(Stmt stmt, prepare(sql));
        stmt.bind_all(values...);
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) return Error{kNoRows};
        return stmt.int64(0);
    }
    template <class... T>
    Result<std::optional<std::string>> query_opt_text(std::string_view sql, const T&... values) {
        TAV_ASSIGN(Stmt stmt, prepare(sql));
        stmt.bind_all(values...);
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) return Error{kNoRows};
        return stmt.opt_text(0);
    }

    // The text of a single-row read that found nothing.
    static constexpr const char* kNoRows = "Query returned no rows";

private:
    friend class Stmt;
    void give_back(std::string key, sqlite3_stmt* stmt);
    sqlite3* handle_;
    std::unordered_multimap<std::string, sqlite3_stmt*> cache_;
    const std::atomic<std::thread::id>* turn_holder_ = nullptr;
};

// BEGIN IMMEDIATE on construction (for writes); ROLLBACK on destruction unless commit() succeeded.
class DbTransaction {
public:
    static Result<DbTransaction> begin(Db& db);
    DbTransaction(DbTransaction&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    DbTransaction& operator=(DbTransaction&&) = delete;
    ~DbTransaction();
    Status commit();

private:
    explicit DbTransaction(Db* db) : db_(db) {}
    Db* db_;
};

}  // namespace tavrine
