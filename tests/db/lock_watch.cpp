#include "db/lock_watch.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace tavrine::testing {

namespace {

// The threads refused a lock while the watch is installed; one watch at a time.
struct Refusals {
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::thread::id> threads;
};
Refusals& refusals() {
    static Refusals r;
    return r;
}

void note_refusal() {
    Refusals& r = refusals();
    {
        std::lock_guard lock(r.mutex);
        r.threads.insert(std::this_thread::get_id());
    }
    r.changed.notify_all();
}

// The default VFS before the first watch, and the watching one. Both outlive every watch: a connection
// opened under a watch keeps using them after it, to open its log and to close its files.
sqlite3_vfs* wrapped = nullptr;
sqlite3_vfs watching;
bool installed = false;

// A file of the wrapped VFS, placed right after the watching file's own header.
struct WatchedFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<WatchedFile*>(f)->real; }

int watched_lock(sqlite3_file* f, int level) {
    const int rc = real(f)->pMethods->xLock(real(f), level);
    if (rc == SQLITE_BUSY) note_refusal();
    return rc;
}

int watched_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    const int rc = real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    // Offset 0 is the log's write lock; the readers' marks are taken and refused as a matter of course.
    if (rc == SQLITE_BUSY && offset == 0 && (flags & SQLITE_SHM_EXCLUSIVE)) note_refusal();
    return rc;
}

const sqlite3_io_methods kWatchedIo = {
    3,
    [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
    [](sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
        return real(f)->pMethods->xRead(real(f), buf, amount, offset);
    },
    [](sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
        return real(f)->pMethods->xWrite(real(f), buf, amount, offset);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
    [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
    watched_lock,
    [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); },
    [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
    [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
    [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    },
    watched_shm_lock,
    [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
    [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        return real(f)->pMethods->xFetch(real(f), offset, amount, out);
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* p) { return real(f)->pMethods->xUnfetch(real(f), offset, p); },
};

int watched_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    auto* file = reinterpret_cast<WatchedFile*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = wrapped->xOpen(wrapped, name, file->real, flags, out_flags);
    // A file the wrapped VFS did not open has no methods, and SQLite then closes nothing.
    file->base.pMethods = file->real->pMethods != nullptr ? &kWatchedIo : nullptr;
    return rc;
}

}  // namespace

LockWatch::LockWatch() {
    if (installed) throw std::logic_error("one LockWatch at a time");
    if (wrapped == nullptr) wrapped = sqlite3_vfs_find(nullptr);
    if (wrapped == nullptr || wrapped->iVersion < 3) throw std::runtime_error("no default VFS to watch");
    {
        std::lock_guard lock(refusals().mutex);
        refusals().threads.clear();
    }
    // Everything but opening a file is the wrapped VFS's own: those functions never look at their VFS
    // beyond the fields copied here.
    watching = *wrapped;
    watching.pNext = nullptr;
    watching.zName = "tavrine-lock-watch";
    watching.szOsFile = static_cast<int>(sizeof(WatchedFile)) + wrapped->szOsFile;
    watching.xOpen = watched_open;
    sqlite3_vfs_register(&watching, 1);
    installed = true;
}

LockWatch::~LockWatch() {
    sqlite3_vfs_unregister(&watching);
    sqlite3_vfs_register(wrapped, 1);
    installed = false;
}

bool LockWatch::wait_for_refused_threads(std::size_t threads) {
    Refusals& r = refusals();
    std::unique_lock lock(r.mutex);
    return r.changed.wait_for(lock, std::chrono::minutes(1), [&] { return r.threads.size() >= threads; });
}

}  // namespace tavrine::testing
