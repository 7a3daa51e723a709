#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/core/pin.h"
#include "commands/core/pin_hash.h"
#include "frozen_clock.h"
#include "support/test_app.h"
#include "app/commands.h"

namespace tavrine {
namespace {

using testing::FrozenClock;
using testing::TestApp;

constexpr const char* kPin = "739154";
constexpr const char* kWrongPin = "048213";
constexpr std::int64_t kStart = 1'700'000'000;

// Hashes at full cost take a quarter of a second each, so most tests store a cheap hash of the PIN
// directly; it also shows that a hash made at another cost still verifies.
class Pin : public ::testing::Test {
protected:
    Pin() : clock_(kStart) {}

    void store_hash(const std::string& hash) {
        auto db = app_.db();
        ASSERT_TRUE(db->run("UPDATE app_settings SET pin_hash = ?1 WHERE id = 1", hash).ok());
    }
    void store_cheap_hash_of(const char* pin) {
        auto hash = bcrypt_hash(pin, 4);
        ASSERT_TRUE(hash.ok()) << hash.error();
        ASSERT_EQ(hash->substr(0, 7), "$2b$04$");
        store_hash(*hash);
    }
    // failed_pin_attempts/pin_locked_until as stored.
    std::string counters() { return app_.scalar("SELECT failed_pin_attempts || '/' || pin_locked_until FROM app_settings"); }
    std::string stored_hash() { return app_.scalar("SELECT pin_hash FROM app_settings"); }

    Json verify(const std::string& pin) { return app_.ok("verify_pin", {{"pin", pin}}); }
    static Json result(bool valid, std::int64_t lockout, std::int64_t remaining) {
        return {{"valid", valid}, {"lockout_seconds", lockout}, {"remaining_attempts", remaining}};
    }

    // Every refusal goes through here: no error text may ever carry a PIN that was sent.
    std::string refused(const std::string& command, const Json& args) {
        std::string text = app_.err(command, args);
        for (const char* pin : {kPin, kWrongPin, "482913", "12345", "1234567"})
            EXPECT_EQ(text.find(pin), std::string::npos) << command << " leaked a PIN: " << text;
        return text;
    }
    Json change(const std::string& current, const std::string& next) {
        return {{"payload", {{"current_pin", current}, {"new_pin", next}}}};
    }

    FrozenClock clock_;
    TestApp app_;
};

TEST_F(Pin, FormatRuleTrimsWhiteSpaceAndWantsSixAsciiDigits) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"123456", true},          {" 123456\n", true},          {"\u00a0123456\u3000", true},
        {"12345", false},          {"1234567", false},           {"12345a", false},
        {"123 456", false},        {"", false},                  {"\u0661\u0662\u0663\u0664\u0665\u0666", false},
        {"\uff11\uff12\uff13\uff14\uff15\uff16", false},  // full-width digits
    };
    for (const Case& c : cases) EXPECT_EQ(is_six_digit_pin(c.text), c.valid) << c.text;

    // Refused before anything is read or written.
    for (const char* bad : {"12345", "1234567", "12345a"}) {
        EXPECT_EQ(refused("set_initial_pin", {{"pin", bad}}), "PIN must be exactly 6 digits (0-9)");
        EXPECT_EQ(refused("change_pin", change("", bad)), "New PIN must be exactly 6 digits");
    }
    EXPECT_EQ(stored_hash(), "");

    // For a check a malformed text is a counted wrong PIN.
    store_cheap_hash_of(kPin);
    EXPECT_EQ(verify("7391 54"), result(false, 0, 4));
    EXPECT_EQ(verify(" 739154\t"), result(true, 0, 5));
}

TEST_F(Pin, InitialPinIsHashedAtFullCostAndVerifies) {
    EXPECT_EQ(refused("verify_pin", {{"pin", kPin}}), "No PIN has been configured yet");
    EXPECT_TRUE(app_.ok("set_initial_pin", {{"pin", std::string(" ") + kPin + "\n"}}).is_null());
    const std::string hash = stored_hash();
    EXPECT_EQ(hash.size(), 60u);
    EXPECT_EQ(hash.substr(0, 7), "$2b$12$");
    EXPECT_EQ(app_.ok("get_app_settings")["has_pin"], true);
    EXPECT_EQ(verify(kPin), result(true, 0, 5));  // the trimmed text was hashed

    EXPECT_EQ(refused("set_initial_pin", {{"pin", "482913"}}), "A PIN is already configured. Use PIN verification or reset.");
    EXPECT_EQ(stored_hash(), hash);
    EXPECT_EQ(counters(), "0/0");
}

TEST_F(Pin, LockOutEscalatesAndEndsExactlyAtItsTime) {
    store_cheap_hash_of(kPin);
    struct Step {
        std::int64_t lock;
        std::int64_t remaining;
    };
    const Step table[] = {{0, 4},   {0, 3},   {0, 2},   {0, 1},   {30, 0},  {60, 0},
                          {120, 0}, {240, 0}, {480, 0}, {900, 0}, {900, 0}, {900, 0}};
    int n = 0;
    for (const Step& step : table) {
        ++n;
        EXPECT_EQ(verify(kWrongPin), result(false, step.lock, step.remaining)) << "failure " << n;
        const std::int64_t until = step.lock > 0 ? clock_.now() + step.lock : 0;
        EXPECT_EQ(counters(), std::to_string(n) + "/" + std::to_string(until)) << "failure " << n;
        if (step.lock == 0) continue;

        // One second before the end even the correct PIN is refused, and nothing is counted.
        clock_.advance(step.lock - 1);
        EXPECT_EQ(verify(kPin), result(false, 1, 0)) << "failure " << n;
        EXPECT_EQ(counters(), std::to_string(n) + "/" + std::to_string(until));
        clock_.advance(1);  // the lock is over exactly at its time
    }

    // A lock-out survives a restart; a clock put back lengthens it, but never past the longest step.
    verify(kWrongPin);
    app_.reopen();
    clock_.advance(-50);
    EXPECT_EQ(verify(kPin), result(false, 900, 0));  // 950 left, cut to 900
    clock_.advance(-100);
    EXPECT_EQ(verify(kPin), result(false, 900, 0));

    clock_.advance(900);
    EXPECT_EQ(verify(kPin), result(true, 0, 5));
    EXPECT_EQ(counters(), "0/0");
    EXPECT_EQ(verify(kWrongPin), result(false, 0, 4));  // counting starts over
}

TEST_F(Pin, StoredFailureCountsOutsideTheirRangeAreClamped) {
    store_cheap_hash_of(kPin);
    struct Case {
        std::int64_t stored;
        Json answer;
        std::string counters;
    };
    const Case cases[] = {
        // A negative count would have granted a thousand tries before the first lock.
        {-1000, result(false, 0, 4), "1/0"},
        {INT64_MAX, result(false, 900, 0), "9223372036854775807/" + std::to_string(kStart + 900)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(app_.db()->run("UPDATE app_settings SET pin_locked_until = 0, failed_pin_attempts = ?1", c.stored).ok());
        EXPECT_EQ(verify(kWrongPin), c.answer) << c.stored;
        EXPECT_EQ(counters(), c.counters) << c.stored;
    }
}

// A damaged or far-future lock-out locks for the longest step from now, then the right PIN opens again.
TEST_F(Pin, ImpossibleStoredLockOutsEndAfterTheLongestStep) {
    store_cheap_hash_of(kPin);
    const std::string longest = std::to_string(kStart + 900);
    struct Case {
        const char* failed;
        const char* until;
        std::string counters;  // as mended by the first check
    };
    const Case cases[] = {
        {"5", "253402300799", "5/" + longest},    // year 9999: a clock once set far ahead
        {"5", "1e300", "5/" + longest},           // a REAL value
        {"'abc'", "0", "10/" + longest},          // an unreadable counter
        {"'abc'", "'soon'", "10/" + longest},
    };
    for (const Case& c : cases) {
        clock_.set(kStart);
        ASSERT_TRUE(app_.db()->exec((std::string("UPDATE app_settings SET failed_pin_attempts = ") + c.failed +
                                     ", pin_locked_until = " + c.until).c_str()).ok());
        EXPECT_EQ(verify(kPin), result(false, 900, 0)) << c.failed << " " << c.until;
        EXPECT_EQ(counters(), c.counters) << c.failed << " " << c.until;
        clock_.advance(899);
        EXPECT_EQ(verify(kPin), result(false, 1, 0)) << c.failed << " " << c.until;
        clock_.advance(1);
        EXPECT_EQ(verify(kPin), result(true, 0, 5)) << c.failed << " " << c.until;
        EXPECT_EQ(counters(), "0/0");
    }
}

TEST_F(Pin, ChangePinChecksTheCurrentPinAndResetsTheCounters) {
    store_cheap_hash_of(kPin);
    const std::string old_hash = stored_hash();
    EXPECT_EQ(refused("change_pin", change(kPin, "12345")), "New PIN must be exactly 6 digits");
    EXPECT_EQ(counters(), "0/0");  // a malformed new PIN is not a failed attempt

    for (int i = 0; i < 4; ++i) EXPECT_EQ(refused("change_pin", change(kWrongPin, "482913")), "Current PIN is incorrect");
    EXPECT_EQ(refused("change_pin", change(kWrongPin, "482913")), "Too many incorrect attempts. Try again in 30 seconds.");
    clock_.advance(10);
    EXPECT_EQ(refused("change_pin", change(kPin, "482913")), "Too many incorrect attempts. Try again in 20 seconds.");
    EXPECT_EQ(counters(), "5/" + std::to_string(kStart + 30));
    EXPECT_EQ(stored_hash(), old_hash);

    clock_.advance(20);
    EXPECT_TRUE(app_.ok("change_pin", change(kPin, " 482913 ")).is_null());
    EXPECT_EQ(counters(), "0/0");
    EXPECT_EQ(stored_hash().substr(0, 7), "$2b$12$");
    EXPECT_EQ(verify("482913"), result(true, 0, 5));
}

TEST_F(Pin, ChangePinWithoutAStoredPinSetsTheFirstOne) {
    store_hash("   ");  // blank counts as no PIN
    EXPECT_EQ(app_.ok("get_app_settings")["has_pin"], false);
    EXPECT_EQ(refused("verify_pin", {{"pin", kPin}}), "No PIN has been configured yet");
    EXPECT_TRUE(app_.ok("change_pin", change("", kPin)).is_null());
    EXPECT_EQ(app_.ok("get_app_settings")["has_pin"], true);
}

// A PIN cleared by hand while a lock-out stood: the next PIN set, either way, starts with no failures.
TEST_F(Pin, ANewPinOverAClearedOneStartsWithoutTheOldLockOut) {
    for (const char* command : {"change_pin", "set_initial_pin"}) {
        store_hash("");
        ASSERT_TRUE(app_.db()->run("UPDATE app_settings SET failed_pin_attempts = 7, pin_locked_until = ?1",
                                   kStart + 600).ok());
        const Json args = std::string(command) == "change_pin" ? change("", kPin) : Json{{"pin", kPin}};
        EXPECT_TRUE(app_.ok(command, args).is_null()) << command;
        EXPECT_EQ(counters(), "0/0") << command;
        EXPECT_EQ(verify(kPin), result(true, 0, 5)) << command;
    }
}

TEST_F(Pin, UnusableStoredHashOrMissingRow) {
    // A real hash of the PIN with its cost changed: outside 4 to 14 it is not even computed (cost 31
    // would take hours while every other command waits), and a cost that is no number fails the same.
    auto real = bcrypt_hash(kPin, 4);
    ASSERT_TRUE(real.ok());
    const std::string salt_and_hash = real->substr(7);
    const std::vector<std::string> hashes = {"not a hash", "$2b$04$tooshort", "$1$salt$abcdefghijklmnopqrstuv",
                                             "$2b$31$" + salt_and_hash, "$2b$15$" + salt_and_hash,
                                             "$2b$03$" + salt_and_hash, "$2b$4$" + salt_and_hash,
                                             "$2x$04$" + salt_and_hash};
    for (const std::string& hash : hashes) {
        store_hash(hash);
        EXPECT_EQ(verify(kPin).dump(), result(false, 0, 4).dump()) << hash;  // every check is a counted failure
        EXPECT_EQ(refused("set_initial_pin", {{"pin", kPin}}),
                  "A PIN is already configured. Use PIN verification or reset.");
        EXPECT_EQ(stored_hash(), hash);
        ASSERT_TRUE(app_.db()->exec("UPDATE app_settings SET failed_pin_attempts = 0").ok());
    }

    ASSERT_TRUE(app_.db()->exec("DELETE FROM app_settings").ok());
    EXPECT_EQ(refused("verify_pin", {{"pin", kPin}}), "Failed to read PIN settings: Query returned no rows");
}

TEST(PinCommands, RunAsTasksWhileTheOtherCoreCommandsRunInOrder) {
    CommandTable table;
    register_all_commands(table);
    const std::vector<std::pair<const char*, CommandMode>> modes = {
        {"set_initial_pin", CommandMode::Async},  {"verify_pin", CommandMode::Async},
        {"change_pin", CommandMode::Async},       {"get_app_settings", CommandMode::Sync},
        {"set_app_theme", CommandMode::Sync},     {"set_base_currency", CommandMode::Sync},
        {"get_exchange_rates", CommandMode::Sync}, {"set_exchange_rate", CommandMode::Sync},
        {"delete_exchange_rate", CommandMode::Sync},
    };
    for (const auto& [name, mode] : modes) {
        const CommandEntry* entry = table.find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->mode, mode) << name;
    }
}

}  // namespace
}  // namespace tavrine
