#pragma once
// The one piece of state every database command receives: the start-up error (absent when the database
// opened), the single connection behind one lock, and what the program holds about the book beside it
// (book_state.h). There is no pool and no second long-lived connection.
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "db/book_state.h"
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
            assert(holder_.load(std::memory_order_relaxed) != std::this_thread::get_id() &&
                   "the connection is already held by this thread");
            const std::uint64_t ticket = next_ticket_++;
            turn_.wait(lock, [&] { return now_serving_ == ticket; });
            holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        }
        void unlock() {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                holder_.store(std::thread::id(), std::memory_order_relaxed);
                ++now_serving_;
            }
            turn_.notify_all();
        }

        // How many threads wait for their turn behind the one that holds the connection.
        std::uint64_t waiting() {
            std::lock_guard<std::mutex> lock(mutex_);
            const std::uint64_t queued = next_ticket_ - now_serving_;  // the holder's ticket included
            return queued > 0 ? queued - 1 : 0;
        }

        // The connection asks this in debug builds before every use (Db::check_turn). Only the holder
        // itself can see its own id here, so a relaxed read is exact for the question it answers.
        const std::atomic<std::thread::id>& holder() const { return holder_; }

    private:
        std::mutex mutex_;
        std::condition_variable turn_;
        std::uint64_t next_ticket_ = 0;
        std::uint64_t now_serving_ = 0;
        std::atomic<std::thread::id> holder_;
    };

public:
    AppState(std::optional<std::string> startup_error, std::unique_ptr<Db> db)
        : startup_error_(std::move(startup_error)), db_(std::move(db)) {
        if (db_) db_->watch_turn(&turn_lock_.holder());
    }
    ~AppState() {
        if (db_) db_->watch_turn(nullptr);
    }
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    const std::optional<std::string>& startup_error() const { return startup_error_; }

    // Exclusive use of the connection for as long as the guard lives. The lock is never left "poisoned":
    // a command that failed earlier released it when its guard unwound.
    class Guard {
    public:
        explicit Guard(AppState& state) : lock_(state.turn_lock_), state_(&state) {}
        Db& operator*() const { return *state_->db_; }
        Db* operator->() const { return state_->db_.get(); }
        Db& db() const { return *state_->db_; }
        // What the program holds about the book the connection has open.
        BookState& book() const { return state_->book_; }
        // Swaps the connection (restore opens the book afresh once it has written a backup into it). What
        // was held about the book through the old connection goes with it; the old one is the caller's, and
        // no longer checked against the turn.
        std::unique_ptr<Db> replace(std::unique_ptr<Db> next) {
            if (next) next->watch_turn(&state_->turn_lock_.holder());
            std::swap(state_->db_, next);
            if (next) next->watch_turn(nullptr);
            state_->book_ = BookState{};
            return next;
        }

    private:
        std::unique_lock<TurnLock> lock_;
        AppState* state_;
    };

    Guard conn() { return Guard(*this); }
    // How many threads wait for the connection while another holds it (none when it is free): a test
    // holding the connection learns from it that a command has reached the lock.
    std::uint64_t waiting_for_connection() { return turn_lock_.waiting(); }

    // Held for a whole reminder check, across the connection's release between its steps, so that two
    // checks on one day still notify once.
    std::mutex& reminder_check() { return reminder_check_; }

private:
    const std::optional<std::string> startup_error_;
    TurnLock turn_lock_;
    std::unique_ptr<Db> db_;
    BookState book_;  // under the turn, like the connection
    std::mutex reminder_check_;
};

}  // namespace tavrine
