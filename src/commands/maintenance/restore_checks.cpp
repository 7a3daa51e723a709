#include "commands/maintenance/restore_checks.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <memory>

#include "db/connection.h"
#include "commands/maintenance/chosen_book.h"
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

Error not_ours(const std::string& reason) { return Error{std::string(kNotTavrineBackup) + ": " + reason}; }

// The check answers every complaint in one text, up to a hundred lines of them, under a line that names
// the schema ("*** in database main ***"); the first complaint says enough.
std::string first_complaint(std::string answer) {
    constexpr std::string_view kSchemaLine = "*** in database main ***\n";
    if (answer.rfind(kSchemaLine, 0) == 0) answer.erase(0, kSchemaLine.size());
    return answer.substr(0, answer.find('\n'));
}

// SQLite's own check of the file: "ok", else its first complaint.
Status passes_check(Db& db, const char* pragma) {
    auto check = db.prepare(pragma);
    if (!check) return not_sqlite(check.error());
    auto row = check->step();
    if (!row) return not_sqlite(row.error());
    if (!*row) return not_sqlite("its check gives no answer");
    const std::string answer = check->text(0);
    if (answer != "ok") return Error{"Backup file is corrupted (" + first_complaint(answer) + "). Restore aborted."};
    return {};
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

std::optional<std::uint64_t> available_space(const fs::path& folder) {
    struct statvfs fs_info {};
    if (::statvfs(folder.c_str(), &fs_info) != 0) return std::nullopt;
    return std::uint64_t{fs_info.f_bavail} * fs_info.f_frsize;
}

Status check_chosen_file(Db& db) {
    TAV_TRY(passes_check(db, "PRAGMA quick_check"));
    auto marked = db.query_int64(
        "SELECT COUNT(*) = 3 FROM sqlite_master WHERE type = 'table' AND name IN ('app_settings', 'accounts', "
        "'transactions')");
    if (!marked || *marked != 1) return Error{kNotTavrineBackup};

    auto version = recorded_schema_version(db);
    if (!version) return not_ours(version.error());
    if (*version == 0) return not_ours("it records no migration");
    if (*version > kSchemaVersion) return Error{kNewerBackup};
    // Its rows are copied into a book of this program, whose text is UTF-8; SQLite attaches only files
    // of the same encoding, and this program never wrote another.
    auto encoding = db.query_opt_text("PRAGMA encoding");
    if (!encoding) return not_sqlite(encoding.error());
    if (encoding->value_or("") != "UTF-8")
        return not_ours("it stores its text as " + encoding->value_or("?") + ", and this program's books are UTF-8");
    return {};
}

Status migrate_staged_copy(const fs::path& staged) {
    auto db = Db::open(staged.string());
    if (!db) return Error{"Failed to stage backup file: " + db.error()};
    // The staged copy still has the chosen file's schema: its triggers may fire while the migrations
    // write, and may then call no function with side effects.
    if (auto s = distrust_schema(**db); !s) return Error{"Restore aborted: " + s.error()};
    if (auto s = (*db)->exec("PRAGMA busy_timeout = 5000;"); !s) return Error{"Failed to stage backup file: " + s.error()};
    if (auto s = run_migrations(**db); !s) {
        if (s.error() == kNewerDatabase) return Error{kNewerBackup};
        return not_ours(s.error());
    }
    return {};
}

}  // namespace tavrine
