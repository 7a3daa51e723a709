#include "commands/maintenance/restore_checks.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/migrations.h"
#include "lib/file_descriptor.h"

namespace tavrine {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeaderSize = 100;
constexpr char kMagic[] = "SQLite format 3";  // with its terminating NUL: the 16 bytes every file starts with

std::uint32_t big_endian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

Error not_sqlite(const std::string& reason) { return Error{std::string(kNotSqliteDatabase) + ": " + reason}; }

class ReadOnlyDb {
public:
    explicit ReadOnlyDb(const fs::path& path) {
        rc_ = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    }
    ~ReadOnlyDb() { sqlite3_close_v2(db_); }
    bool opened() const { return rc_ == SQLITE_OK; }
    std::string error() const { return db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc_); }
    // The first column of the first row as text, or nothing when the query fails or yields no row.
    std::optional<std::string> first_text(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::optional<std::string> out;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out = text ? std::string(text) : std::string();
        }
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_OK;
};

constexpr const char* kTableNames =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name";

Result<std::vector<std::string>> table_names(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare(kTableNames));
    std::vector<std::string> names;
    while (true) {
        TAV_ASSIGN(const bool row, stmt.step());
        if (!row) return names;
        names.push_back(stmt.text(0));
    }
}

// The tables the migrations of this program create, read from an empty in-memory database migrated to
// the current version: the one description of the schema there is.
Result<std::vector<std::string>> tables_of_current_schema() {
    TAV_ASSIGN(auto reference, Db::open(":memory:"));
    TAV_TRY(migrate_to(*reference, kSchemaVersion));
    return table_names(*reference);
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

}  // namespace

Status check_sqlite_header(int fd, std::uint64_t size) {
    unsigned char header[kHeaderSize];
    std::size_t got = 0;
    while (got < kHeaderSize) {
        const ssize_t n = ::pread(fd, header + got, kHeaderSize - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return not_sqlite(system_error_text(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof kMagic || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return not_sqlite("the file does not start with the SQLite header");
    if (got < kHeaderSize) return not_sqlite("the file ends inside its header");

    std::uint32_t page_size = big_endian(header + 16, 2);
    if (page_size == 1) page_size = 65536;  // the one size that does not fit the two bytes
    if (page_size < 512 || page_size > 65536 || (page_size & (page_size - 1)) != 0)
        return not_sqlite("its header gives an invalid page size (" + std::to_string(page_size) + ")");

    // The page count at offset 28 is kept only by writers that also copy the change counter (offset 24)
    // into the version-valid-for number (offset 92); SQLite trusts it only when the two match and it is
    // not 0, and otherwise takes the size from the file. The same rule here: a trusted count must give
    // exactly the file's size; without one, all that is left to check is that the file holds whole pages.
    const std::uint32_t pages = big_endian(header + 28, 4);
    const bool count_kept = pages != 0 && big_endian(header + 24, 4) == big_endian(header + 92, 4);
    const std::string page_text = std::to_string(page_size);
    if (count_kept) {
        const std::uint64_t expected = std::uint64_t{page_size} * pages;
        if (size != expected)
            return not_sqlite("its header gives " + std::to_string(pages) + " pages of " + page_text + " bytes (" +
                              std::to_string(expected) + " bytes), but the file holds " + std::to_string(size) +
                              " bytes");
    } else if (size % page_size != 0) {
        return not_sqlite("the file holds " + std::to_string(size) + " bytes, which is not a whole number of " +
                          page_text + "-byte pages");
    }
    return {};
}

Status check_free_space(const fs::path& folder, std::uint64_t bytes) {
    struct statvfs fs_info {};
    // A file system that cannot say is not refused here; the copy itself then reports a full disk.
    if (::statvfs(folder.c_str(), &fs_info) != 0) return {};
    const std::uint64_t available = std::uint64_t{fs_info.f_bavail} * fs_info.f_frsize;
    if (available < bytes) return Error{"Not enough free space to restore this backup"};
    return {};
}

Status check_staged_copy(const fs::path& staged) {
    ReadOnlyDb check(staged);
    if (!check.opened()) return not_sqlite(check.error());
    const auto integrity = check.first_text("PRAGMA integrity_check");
    if (!integrity) return Error{kNotSqliteDatabase};
    if (*integrity != "ok") return Error{"Backup file is corrupted (" + *integrity + "). Restore aborted."};
    const auto tables = check.first_text(
        "SELECT COUNT(*) = 3 FROM sqlite_master WHERE type = 'table' AND name IN ('app_settings', 'accounts', "
        "'transactions')");
    if (!tables || *tables != "1") return Error{kNotTavrineBackup};
    return {};
}

Status bring_staged_copy_up_to_date(const fs::path& staged) {
    const std::string not_ours = std::string(kNotTavrineBackup) + ": ";
    TAV_ASSIGN(const std::vector<std::string> wanted, tables_of_current_schema());
    auto db = Db::open(staged.string());
    if (!db) return Error{"Failed to stage backup file: " + db.error()};
    if (auto s = apply_connection_pragmas(**db); !s) return Error{"Failed to stage backup file: " + s.error()};
    auto outcome = run_migrations_unless_newer(**db);
    if (!outcome) return Error{not_ours + outcome.error()};
    if (*outcome == MigrationOutcome::NewerThanProgram) return Error{kNewerBackup};

    // A file can record every migration and still lack tables (dropped by hand, or a damaged copy).
    TAV_ASSIGN(const std::vector<std::string> present, table_names(**db));
    std::vector<std::string> missing;
    std::set_difference(wanted.begin(), wanted.end(), present.begin(), present.end(), std::back_inserter(missing));
    if (missing.size() == 1) return Error{not_ours + "it lacks the table " + missing.front()};
    if (!missing.empty()) return Error{not_ours + "it lacks the tables " + joined(missing)};
    return {};
}

}  // namespace tavrine
