#pragma once
// Lets a test hold a lock with one connection and know when the connections it races have met it, instead
// of hoping that threads collide: while a LockWatch lives, every connection opened through the default VFS
// reports each lock it is refused (a lock on the database file, or the write lock of its log).
#include <cstddef>

namespace tavrine::testing {

class LockWatch {
public:
    LockWatch();   // installs the watching VFS as the default
    ~LockWatch();  // puts the previous default back; connections opened meanwhile go on working
    LockWatch(const LockWatch&) = delete;
    LockWatch& operator=(const LockWatch&) = delete;

    // Waits until `threads` different threads have been refused a lock since the watch was installed;
    // false after a minute (a bound that holds on a loaded machine).
    bool wait_for_refused_threads(std::size_t threads);
};

}  // namespace tavrine::testing
