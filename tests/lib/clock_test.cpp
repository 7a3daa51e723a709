/*
 * Checks the clock functions: strict reading and writing of calendar dates, local time stamps, and
 * a current time that tests can replace. The date tests need no setup, while the rest use a
 * fixture that holds the time zone at UTC, because local time depends on the process's TZ. The
 * replaced clock and TZ are shared by the whole process, so the fixture restores both after each
 * test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "lib/clock.h"

namespace tavrine {
namespace {

using namespace std::chrono;

// Reads the text and writes it out again, so one comparison covers both directions. "refused" is
// not a possible date, so it cannot be confused with a result.
std::string parsed(const std::string& text) {
    const auto d = clock::parse_date(text);
    return d ? clock::format_date(*d) : "refused";
}

// Only "YYYY-MM-DD" of a real calendar day is a date.
TEST(Clock, ADateIsFourTwoAndTwoDigitsOfARealDay) {
    // read is the text expected back: the date itself, or "refused".
    struct Case {
        const char* text;
        const char* read;
    };
    // Many wrong shapes are still ten characters long, so a length check alone would let them
    // through: "20240-3-15" has a separator out of place, "2024-+3-15" a sign that a lenient
    // number parser would take. The last entry ends in two bytes outside ASCII that bring it to
    // ten bytes, so the digits must be checked byte by byte. Year 0000 is accepted.
    const Case cases[] = {
        {"2024-03-15", "2024-03-15"},
        {"0001-01-01", "0001-01-01"},
        {"9999-12-31", "9999-12-31"},
        {"0000-01-01", "0000-01-01"},
        // Month and day bounds, both sides.
        {"2024-01-01", "2024-01-01"},
        {"2024-00-10", "refused"},
        {"2024-12-10", "2024-12-10"},
        {"2024-13-10", "refused"},
        {"2024-01-00", "refused"},
        {"2024-01-31", "2024-01-31"},
        {"2024-01-32", "refused"},
        {"2024-04-30", "2024-04-30"},
        {"2024-04-31", "refused"},
        {"2024-06-31", "refused"},
        {"2024-09-31", "refused"},
        {"2024-11-31", "refused"},
        {"2024-12-31", "2024-12-31"},
        {"2024-99-99", "refused"},
        // Leap years: every fourth year, but not a century unless it is a fourth century.
        {"2024-02-29", "2024-02-29"},
        {"2024-02-30", "refused"},
        {"2023-02-28", "2023-02-28"},
        {"2023-02-29", "refused"},
        {"1900-02-29", "refused"},
        {"2000-02-29", "2000-02-29"},
        {"2100-02-29", "refused"},
        // Shapes: length, separators, digits only (the characters either side of '0'..'9' too).
        {"", "refused"},
        {"2024-3-15", "refused"},
        {"2024-03-5", "refused"},
        {"24-03-15", "refused"},
        {"2024-03-150", "refused"},
        {"12024-03-15", "refused"},
        {" 2024-03-15", "refused"},
        {"2024-03-15 ", "refused"},
        {"2024/03/15", "refused"},
        {"2024-03/15", "refused"},
        {"2024/03-15", "refused"},
        {"2024.03.15", "refused"},
        {"20240-3-15", "refused"},
        {"2024-031-5", "refused"},
        {"2024--3-15", "refused"},
        {"2024-+3-15", "refused"},
        {"+024-03-15", "refused"},
        {"-024-03-15", "refused"},
        {"2024-03-1/", "refused"},
        {"2024-03-1:", "refused"},
        {"/024-03-15", "refused"},
        {":024-03-15", "refused"},
        {"2:24-03-15", "refused"},
        {"202:-03-15", "refused"},
        {"2024-0:-15", "refused"},
        {"2024-:3-15", "refused"},
        {"2024-03-:5", "refused"},
        {"2024-03-1a", "refused"},
        {"2024-03-15T", "refused"},
        {"2024-03-15T00:00:00", "refused"},
        {"abcd-ef-gh", "refused"},
        {"2024-03-\xD9\xA1", "refused"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.read) << "\"" << c.text << "\"";
}

TEST(Clock, ADateReadsBackToItsParts) {
    const auto d = clock::parse_date("1987-11-09");
    ASSERT_TRUE(d.has_value());
    // Compares the parts themselves, which writing the date back could not tell apart if reading
    // and writing swapped them in the same way.
    EXPECT_EQ(*d, year_month_day(year(1987), month(11), day(9)));
    // Small numbers are filled with zeros, the year to four digits: 5 becomes 0005.
    EXPECT_EQ(clock::format_date(year_month_day(year(5), month(1), day(2))), "0005-01-02");
    EXPECT_EQ(clock::format_date(year_month_day(year(2024), month(10), day(31))), "2024-10-31");
}

// Local time in the zone the program runs in; the test holds the zone at UTC for its own length.
class LocalTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (tz) saved_ = tz;
        setenv("TZ", "UTC", 1);
        // Makes the C library read TZ again; a changed variable alone need not affect local time.
        tzset();
    }
    // Runs after a failed test too, so neither UTC nor a fixed clock leaks into the next one. The
    // clock is reset even if the test never set it.
    void TearDown() override {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
        clock::set_now_for_tests({});
    }

private:
    // Has no value when TZ was not set; TearDown then removes the variable instead of setting it
    // to something.
    std::optional<std::string> saved_;
};

TEST_F(LocalTime, TimeStampsAndDatesAreWrittenInFull) {
    // 2024-02-29 23:59:07 UTC, a leap day just before midnight.
    const clock::TimePoint t{seconds(1709251147)};
    EXPECT_EQ(clock::local_timestamp(t), "2024-02-29 23:59:07");
    EXPECT_EQ(clock::local_date(t), "2024-02-29");
    EXPECT_EQ(clock::local_timestamp(clock::TimePoint{seconds(0)}), "1970-01-01 00:00:00");
}

TEST_F(LocalTime, TestsMoveTheClockAndAnEmptyFunctionRestoresTheRealOne) {
    // now, today and now_timestamp must all follow the one replaced function.
    clock::set_now_for_tests([] { return clock::TimePoint{seconds(1709251147)}; });
    EXPECT_EQ(clock::now(), clock::TimePoint{seconds(1709251147)});
    EXPECT_EQ(clock::today(), "2024-02-29");
    EXPECT_EQ(clock::now_timestamp(), "2024-02-29 23:59:07");
    clock::set_now_for_tests({});
    // The system clock is read first, so the restored clock can only be at or after it as long as
    // the system time is not set back between the two reads.
    const auto before = system_clock::now();
    const auto now = clock::now();
    EXPECT_GE(now, before);
    EXPECT_GT(now, clock::TimePoint{seconds(1709251147)});
}

}  // namespace
}  // namespace tavrine
