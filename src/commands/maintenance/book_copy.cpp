#include "commands/maintenance/book_copy.h"

#include <string>

namespace tavrine {

Status copy_pages(Db& from, Db& to) {
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (backup == nullptr) return Error{to.last_error()};
    // All pages in one step: the destination's write lock is held once, and the copy commits whole.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);  // rolls an unfinished copy back
    if (stepped == SQLITE_BUSY || stepped == SQLITE_LOCKED) return Error{kBookBusy};
    if (stepped != SQLITE_DONE) return Error{sqlite3_errstr(stepped)};
    if (finished != SQLITE_OK) return Error{to.last_error()};
    return {};
}

}  // namespace tavrine
