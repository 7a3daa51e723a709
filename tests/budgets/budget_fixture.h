#pragma once
// Arrangers for the budget, bill and recurring-rule tests: a clock frozen at a local date and time,
// category ids by name, and statements run straight on the connection.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "accounts/money_fixture.h"
#include "core/frozen_clock.h"

namespace tavrine::testing {

// Seconds since the epoch of a local date and time, whatever the time zone of the test run.
inline std::int64_t local_time(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = hh;
    tm.tm_min = mm;
    tm.tm_sec = ss;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

inline std::int64_t category_id(TestApp& app, const std::string& name) {
    return std::stoll(app.scalar("SELECT id FROM categories WHERE name = '" + name + "'"));
}

inline void sql(TestApp& app, const std::string& statements) {
    auto db = app.db();
    auto s = db->exec(statements.c_str());
    ASSERT_TRUE(s.ok()) << statements << ": " << s.error();
}

// A trigger that makes one kind of statement fail with "boom" while it exists.
class FailingStep {
public:
    FailingStep(TestApp& app, const std::string& when) : app_(app) {
        sql(app_, "CREATE TRIGGER fail " + when + " BEGIN SELECT RAISE(ABORT, 'boom'); END;");
    }
    ~FailingStep() { sql(app_, "DROP TRIGGER fail"); }
    FailingStep(const FailingStep&) = delete;
    FailingStep& operator=(const FailingStep&) = delete;

private:
    TestApp& app_;
};

}  // namespace tavrine::testing
