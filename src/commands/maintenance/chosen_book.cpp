// The read-only view of a chosen file is a small VFS over two held descriptors. Its file names carry the
// descriptors ("/tavrine-chosen/<book>/<log>", and SQLite's own "-wal" name after it); everything that is
// not a read of one of them is refused or answered as "nothing there". Its files offer no shared memory,
// which SQLite allows for a write-ahead log only in exclusive locking mode, with the log's index kept in
// heap memory: that is what keeps "-shm" away from the chosen file. Locks are answered as granted and
// taken nowhere, since nothing is ever written.
#include "commands/maintenance/chosen_book.h"

#include "commands/maintenance/restore_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavrine {

namespace {

constexpr const char* kVfsName = "tavrine-chosen";
constexpr std::string_view kNamePrefix = "/tavrine-chosen/";
constexpr std::string_view kLogSuffix = "-wal";

struct HeldFile {
    sqlite3_file base;
    int fd;  // not owned; -1 reads as an empty file
};

int held_fd(sqlite3_file* file) { return reinterpret_cast<HeldFile*>(file)->fd; }

int held_close(sqlite3_file*) { return SQLITE_OK; }

int held_read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    const int fd = held_fd(file);
    auto* out = static_cast<char*>(buffer);
    int got = 0;
    while (fd >= 0 && got < amount) {
        const ssize_t n = ::pread(fd, out + got, static_cast<std::size_t>(amount - got), offset + got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return SQLITE_IOERR_READ;
        if (n == 0) break;
        got += static_cast<int>(n);
    }
    if (got == amount) return SQLITE_OK;
    std::memset(out + got, 0, static_cast<std::size_t>(amount - got));  // SQLite expects the rest zeroed
    return SQLITE_IOERR_SHORT_READ;
}

int held_write(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int held_truncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int held_sync(sqlite3_file*, int) { return SQLITE_OK; }

int held_size(sqlite3_file* file, sqlite3_int64* size) {
    const int fd = held_fd(file);
    *size = 0;
    if (fd < 0) return SQLITE_OK;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return SQLITE_IOERR_FSTAT;
    *size = st.st_size;
    return SQLITE_OK;
}

int held_lock(sqlite3_file*, int) { return SQLITE_OK; }
int held_check_reserved(sqlite3_file*, int* reserved) {
    *reserved = 0;
    return SQLITE_OK;
}
int held_file_control(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int held_sector_size(sqlite3_file*) { return 4096; }
int held_device_characteristics(sqlite3_file*) { return 0; }

// Version 1: no shared memory and no memory mapping.
const sqlite3_io_methods kHeldMethods = {
    1,         held_close,      held_read,         held_write,        held_truncate,    held_sync,
    held_size, held_lock,       held_lock,         held_check_reserved, held_file_control, held_sector_size,
    held_device_characteristics,
};

struct HeldName {
    int book = -1;
    int log = -1;
    bool is_log = false;
};

std::optional<int> read_int(std::string_view& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{}) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// "/tavrine-chosen/<book>/<log>" with "-wal" or another of SQLite's suffixes after it.
std::optional<HeldName> parse_name(const char* name) {
    if (name == nullptr) return std::nullopt;
    std::string_view text(name);
    if (text.substr(0, kNamePrefix.size()) != kNamePrefix) return std::nullopt;
    text.remove_prefix(kNamePrefix.size());
    HeldName held;
    const auto book = read_int(text);
    if (!book || text.empty() || text.front() != '/') return std::nullopt;
    text.remove_prefix(1);
    const auto log = read_int(text);
    if (!log) return std::nullopt;
    held.book = *book;
    held.log = *log;
    held.is_log = text == kLogSuffix;
    if (!text.empty() && !held.is_log) return std::nullopt;  // a journal or anything else: not offered
    return held;
}

sqlite3_vfs* base_vfs() { return sqlite3_vfs_find(nullptr); }

int held_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    file->pMethods = nullptr;
    const auto held = parse_name(name);
    const bool main_db = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const bool log = (flags & SQLITE_OPEN_WAL) != 0;
    if (!held || (main_db && held->is_log) || (log && !held->is_log) || (!main_db && !log)) return SQLITE_CANTOPEN;
    reinterpret_cast<HeldFile*>(file)->fd = main_db ? held->book : held->log;
    file->pMethods = &kHeldMethods;
    // SQLite marks the pager, and the log, read-only from this answer.
    if (out_flags != nullptr) *out_flags = SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

int held_delete(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }

int held_access(sqlite3_vfs*, const char* name, int, int* result) {
    const auto held = parse_name(name);
    *result = held && held->is_log && held->log >= 0;
    return SQLITE_OK;
}

int held_full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
    const std::size_t length = std::strlen(name);
    if (length + 1 > static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

void* held_dl_open(sqlite3_vfs*, const char* name) { return base_vfs()->xDlOpen(base_vfs(), name); }
void held_dl_error(sqlite3_vfs*, int size, char* out) { base_vfs()->xDlError(base_vfs(), size, out); }
void (*held_dl_sym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return base_vfs()->xDlSym(base_vfs(), handle, symbol);
}
void held_dl_close(sqlite3_vfs*, void* handle) { base_vfs()->xDlClose(base_vfs(), handle); }
int held_randomness(sqlite3_vfs*, int size, char* out) { return base_vfs()->xRandomness(base_vfs(), size, out); }
int held_sleep(sqlite3_vfs*, int microseconds) { return base_vfs()->xSleep(base_vfs(), microseconds); }
int held_current_time(sqlite3_vfs*, double* now) { return base_vfs()->xCurrentTime(base_vfs(), now); }
int held_last_error(sqlite3_vfs*, int size, char* out) { return base_vfs()->xGetLastError(base_vfs(), size, out); }
int held_current_time_int64(sqlite3_vfs*, sqlite3_int64* now) {
    return base_vfs()->xCurrentTimeInt64(base_vfs(), now);
}

sqlite3_vfs make_vfs() {
    sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    vfs.szOsFile = sizeof(HeldFile);
    vfs.mxPathname = 512;
    vfs.zName = kVfsName;
    vfs.xOpen = held_open;
    vfs.xDelete = held_delete;
    vfs.xAccess = held_access;
    vfs.xFullPathname = held_full_pathname;
    vfs.xDlOpen = held_dl_open;
    vfs.xDlError = held_dl_error;
    vfs.xDlSym = held_dl_sym;
    vfs.xDlClose = held_dl_close;
    vfs.xRandomness = held_randomness;
    vfs.xSleep = held_sleep;
    vfs.xCurrentTime = held_current_time;
    vfs.xGetLastError = held_last_error;
    vfs.xCurrentTimeInt64 = held_current_time_int64;
    return vfs;
}

Status register_vfs_once() {
    static sqlite3_vfs vfs = make_vfs();
    static int rc = SQLITE_ERROR;
    static std::once_flag once;
    std::call_once(once, [] { rc = sqlite3_vfs_register(&vfs, 0); });
    if (rc != SQLITE_OK) return Error{sqlite3_errstr(rc)};
    return {};
}

struct Setting {
    int op;
    int on;
    const char* what;
};

Status apply_settings(Db& db, DbConfig config, std::initializer_list<Setting> settings) {
    for (const Setting& s : settings) {
        int now = -1;
        const int rc = config(db.handle(), s.op, s.on, &now);
        if (rc != SQLITE_OK || now != s.on)
            return Error{std::string("SQLite refused to ") + s.what + (rc != SQLITE_OK ? std::string(" (") + sqlite3_errstr(rc) + ")" : "")};
    }
    return {};
}

}  // namespace

int real_db_config(sqlite3* db, int op, int on, int* now) { return sqlite3_db_config(db, op, on, now); }

Status distrust_schema(Db& db, DbConfig config) {
    return apply_settings(db, config,
                          {{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, "stop trusting the file's schema"},
                           {SQLITE_DBCONFIG_DEFENSIVE, 1, "read the file in defensive mode"}});
}

Result<std::unique_ptr<Db>> open_chosen_book(const ChosenBookFiles& files, DbConfig config) {
    const auto unreadable = [](const std::string& why) { return Error{std::string(kNotSqliteDatabase) + ": " + why}; };
    // A setting refused is no fault of the file: nothing of it is read without the setting.
    const auto refused = [](const Error& e) { return Error{"Restore aborted: " + e.text}; };
    if (auto s = register_vfs_once(); !s) return unreadable(s.error());
    const std::string name = std::string(kNamePrefix) + std::to_string(files.book) + "/" + std::to_string(files.log);
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, kVfsName);
    auto db = std::make_unique<Db>(handle);  // closes the handle on every path, a failed open included
    if (rc != SQLITE_OK) return unreadable(handle != nullptr ? db->last_error() : std::string(sqlite3_errstr(rc)));
    if (auto s = distrust_schema(*db, config); !s) return refused(s.take_error());
    // Without it, closing the connection would write the log into the chosen file.
    if (auto s = apply_settings(*db, config, {{SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, "keep the file's log out of the file"}}); !s)
        return refused(s.take_error());
    // Exclusive locking mode before the first read, so that the log's index lives in heap memory; sorts
    // and temporary tables stay in memory, since this VFS opens no temporary file.
    auto mode = db->prepare_once("PRAGMA locking_mode = EXCLUSIVE");
    if (!mode) return unreadable(mode.error());
    auto answered = mode->step();
    if (!answered) return unreadable(answered.error());
    if (!*answered || mode->text(0) != "exclusive")
        return Error{"Restore aborted: SQLite refused to read the file in exclusive locking mode"};
    if (auto s = db->exec("PRAGMA temp_store = MEMORY;"); !s) return unreadable(s.error());
    return db;
}

}  // namespace tavrine
