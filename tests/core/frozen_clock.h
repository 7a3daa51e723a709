#pragma once
// Holds "now" still for a test and moves it on demand, so lock-outs and time stamps need no sleeping.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "lib/clock.h"

namespace tavrine::testing {

class FrozenClock {
public:
    explicit FrozenClock(std::int64_t unix_seconds) : now_(unix_seconds) {
        clock::set_now_for_tests([this] { return clock::TimePoint(std::chrono::seconds(now_.load())); });
    }
    ~FrozenClock() { clock::set_now_for_tests({}); }
    FrozenClock(const FrozenClock&) = delete;
    FrozenClock& operator=(const FrozenClock&) = delete;

    std::int64_t now() const { return now_.load(); }
    void set(std::int64_t unix_seconds) { now_.store(unix_seconds); }
    void advance(std::int64_t seconds) { now_.fetch_add(seconds); }

private:
    std::atomic<std::int64_t> now_;
};

}  // namespace tavrine::testing
