#include "db/connection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "db/migrations.h"

namespace tavrine {

namespace fs = std::filesystem;

namespace {

bool exists_following_links(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::status(p, ec));
}

// A legacy file is renamed together with its WAL companions, so committed changes still in the
// log travel with it. Failures are ignored: the open then starts a fresh file.
void carry_over_legacy_database(const fs::path& dir) {
    const fs::path legacy = dir / "varneloth.db";
    const fs::path current = dir / "tavrine.db";
    if (!exists_following_links(legacy) || exists_following_links(current)) return;
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path from = legacy;
        from += suffix;
        fs::path to = current;
        to += suffix;
        if (exists_following_links(from) && !exists_following_links(to)) fs::rename(from, to, ec);
    }
    fs::rename(legacy, current, ec);
}

}  // namespace

Result<std::string> get_db_path(const AppHandle& app) {
    auto dir = app.app_data_dir();
    if (!dir) return Error{"Failed to get app data dir: " + dir.error()};
    // Anything standing at the path (even a plain file) counts as the directory; opening then fails.
    std::error_code ec;
    const fs::file_status st = fs::status(*dir, ec);
    if (ec || !fs::exists(st)) {
        fs::create_directories(*dir, ec);
        if (ec) return Error{"Failed to create app data directory: " + ec.message()};
    }
    carry_over_legacy_database(*dir);
    return (*dir / "tavrine.db").string();
}

std::string quoted_path(const std::string& path) {
    std::string out = "\"";
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        // The C1 control characters (U+0080 to U+009F, "\xC2\x80" to "\xC2\x9F") are escaped like the C0 ones.
        const auto next = i + 1 < path.size() ? static_cast<unsigned char>(path[i + 1]) : 0;
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u{%x}", next);
            out += buf;
            ++i;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

namespace {

constexpr auto kBusyWait = std::chrono::milliseconds(5000);

// The answer of a pragma that reports the setting now in force as its one row.
Result<std::string> pragma_answer(Db& db, const char* sql) {
    TAV_ASSIGN(Stmt stmt, db.prepare_once(sql));
    TAV_ASSIGN(const bool row, stmt.step());
    if (!row) return Error{std::string(sql) + " gave no answer"};
    return stmt.text(0);
}

// journal_mode = WAL reads the header and then writes it. Holding its read lock, SQLite cannot wait for
// the write lock (a connection waiting for the readers to leave would wait for it in turn), so it answers
// "database is locked" at once instead of waiting its busy timeout. Two programs starting on a new file
// meet exactly here; the switch is tried again for as long as the busy timeout would have waited.
// SQLite answers a mode it cannot set (an in-memory file, a file system without shared memory) with the
// mode it kept: the book would then lose the concurrency every reader and a second program rely on.
Status switch_to_wal(Db& db) {
    const auto deadline = std::chrono::steady_clock::now() + kBusyWait;
    for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(20))) {
        TAV_ASSIGN(Stmt stmt, db.prepare_once("PRAGMA journal_mode = WAL"));
        auto row = stmt.step();
        if (row && *row && stmt.text(0) == "wal") return {};
        if (row)
            return Error{"the database cannot be kept in WAL mode (SQLite kept the journal mode \"" +
                         (*row ? stmt.text(0) : std::string()) + "\")"};
        if (sqlite3_errcode(db.handle()) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
            return row.take_error();
        std::this_thread::sleep_for(pause);
    }
}

// A setting SQLite ignores without a word (foreign keys inside a transaction) is read back.
Status expect_setting(Db& db, const char* pragma, const char* wanted, const char* what) {
    TAV_ASSIGN(const std::string now, pragma_answer(db, pragma));
    if (now == wanted) return {};
    return Error{std::string("SQLite refused to ") + what + " (" + pragma + " answered " + now + ")"};
}

}  // namespace

// busy_timeout comes first: the journal mode and every later statement may meet a second program
// starting at the same moment, and must wait for it rather than fail with "database is locked".
Status apply_connection_pragmas(Db& db) {
    TAV_TRY(db.exec("PRAGMA busy_timeout = 5000; PRAGMA foreign_keys = ON;"));
    TAV_TRY(expect_setting(db, "PRAGMA busy_timeout", "5000", "wait for other programs"));
    TAV_TRY(expect_setting(db, "PRAGMA foreign_keys", "1", "enforce foreign keys"));
    TAV_TRY(switch_to_wal(db));
    TAV_TRY(db.exec("PRAGMA synchronous = NORMAL; PRAGMA temp_store = MEMORY;"));
    return db.exec(kConnectionCacheSize);
}

Result<std::unique_ptr<Db>> init_database(const std::string& path) {
    auto db = Db::open(path);
    if (!db) return Error{"Failed to open SQLite database at " + quoted_path(path) + ": " + db.error()};
    // A newer program's file is refused before anything is written to it, the journal mode included.
    // A version that cannot be read here is left for the steps below to report.
    if (auto s = (*db)->exec("PRAGMA busy_timeout = 5000;"); !s)
        return Error{"Failed to configure SQLite pragmas: " + s.error()};
    if (auto version = recorded_schema_version(**db); version && *version > kSchemaVersion)
        return Error{kNewerDatabase};
    if (auto s = apply_connection_pragmas(**db); !s) return Error{"Failed to configure SQLite pragmas: " + s.error()};
    TAV_TRY(run_migrations(**db));
    return std::move(db).value();
}

}  // namespace tavrine
