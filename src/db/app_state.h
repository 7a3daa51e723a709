#pragma once
// The one piece of state every database command receives: the start-up error (absent when the database
// opened) and the single connection behind one lock. There is no pool and no second long-lived connection.
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "db/database.h"

namespace tavrine {

class AppState {
    // The connection is handed out first come, first served. A plain mutex lets the thread that has just
    // released it take it straight back, so a task that works in many short steps (recurring processing
    // locks once per occurrence) could keep every other command waiting for the whole task.
    // A thread that holds the connection never asks for it again: it would wait for itself for ever. Helpers
    // below a handler take the locked `Db&` for that reason; debug builds check it here.
    class TurnLock {
    public:
        void lock() {
            std::unique_lock<std::mutex> lock(mutex_);
            assert(holder_ != std::this_thread::get_id() && "the connection is already held by this thread");
            const std::uint64_t ticket = next_ticket_++;
            turn_.wait(lock, [&] { return now_serving_ == ticket; });
            holder_ = std::this_thread::get_id();
        }
        void unlock() {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                holder_ = std::thread::id();
                ++now_serving_;
            }
            turn_.notify_all();
        }

    private:
        std::mutex mutex_;
        std::condition_variable turn_;
        std::uint64_t next_ticket_ = 0;
        std::uint64_t now_serving_ = 0;
        std::thread::id holder_;
    };

public:
    AppState(std::optional<std::string> startup_error, std::unique_ptr<Db> db)
        : startup_error_(std::move(startup_error)), db_(std::move(db)) {}

    const std::optional<std::string>& startup_error() const { return startup_error_; }

    // Exclusive use of the connection for as long as the guard lives. The lock is never left "poisoned":
    // a command that failed earlier released it when its guard unwound.
    class Guard {
    public:
        explicit Guard(AppState& state) : lock_(state.turn_lock_), state_(&state) {}
        Db& operator*() const { return *state_->db_; }
        Db* operator->() const { return state_->db_.get(); }
        Db& db() const { return *state_->db_; }
        // Swaps the connection (restore opens the book afresh once it has written a backup into it).
        std::unique_ptr<Db> replace(std::unique_ptr<Db> next) {
            std::swap(state_->db_, next);
            return next;
        }

    private:
        std::unique_lock<TurnLock> lock_;
        AppState* state_;
    };

    Guard conn() { return Guard(*this); }

private:
    const std::optional<std::string> startup_error_;
    TurnLock turn_lock_;
    std::unique_ptr<Db> db_;
};

}  // namespace tavrine
