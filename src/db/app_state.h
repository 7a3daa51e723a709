#pragma once
// The one piece of state every database command receives: the start-up error (absent when the database
// opened) and the single connection behind one mutex. There is no pool and no second long-lived connection.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "db/database.h"

namespace tavrine {

class AppState {
public:
    AppState(std::optional<std::string> startup_error, std::unique_ptr<Db> db)
        : startup_error_(std::move(startup_error)), db_(std::move(db)) {}

    const std::optional<std::string>& startup_error() const { return startup_error_; }

    // Exclusive use of the connection for as long as the guard lives. A std::mutex is never left
    // "poisoned": a command that failed earlier released it when its guard unwound.
    class Guard {
    public:
        explicit Guard(AppState& state) : lock_(state.mutex_), state_(&state) {}
        Db& operator*() const { return *state_->db_; }
        Db* operator->() const { return state_->db_.get(); }
        Db& db() const { return *state_->db_; }
        // Swaps the connection (restore puts a placeholder in while it replaces the file).
        std::unique_ptr<Db> replace(std::unique_ptr<Db> next) {
            std::swap(state_->db_, next);
            return next;
        }

    private:
        std::unique_lock<std::mutex> lock_;
        AppState* state_;
    };

    Guard conn() { return Guard(*this); }

private:
    const std::optional<std::string> startup_error_;
    std::mutex mutex_;
    std::unique_ptr<Db> db_;
};

}  // namespace tavrine
