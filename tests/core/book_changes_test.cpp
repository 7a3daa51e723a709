// Two programs on one book: each window asks its own program whether the other changed the book, and
// whether that change replaced it (a wipe, a restore).
#include <gtest/gtest.h>

#include "db/book_mark.h"
#include "db/connection.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using namespace testing;

struct Seen {
    bool changed;
    bool replaced;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{changed " << s.changed << ", replaced " << s.replaced << "}";
}

Seen asked(TestApp& app) {
    const Json answer = app.ok("check_book_changes");
    return {answer.at("changed").get<bool>(), answer.at("replaced").get<bool>()};
}

Seen asked(const SecondProgram& app) {
    auto answer = app.call("check_book_changes");
    EXPECT_TRUE(answer.ok()) << answer.error();
    const Json parsed = Json::parse(answer.ok() ? *answer : "{\"changed\":null,\"replaced\":null}");
    return {parsed.at("changed").get<bool>(), parsed.at("replaced").get<bool>()};
}

const Json kAccount = {{"payload", {{"name", "Wallet"}, {"type", "cash"}, {"currency", "INR"}, {"opening_balance", 5}}}};

TEST(BookChanges, AWindowLearnsWhatAnotherProgramDidAndNothingOfItsOwn) {
    TestApp window;
    SecondProgram other(window);
    const Seen none{false, false}, changed{true, false}, replaced{true, true};

    EXPECT_EQ(asked(window), none) << "the first question only looks";
    EXPECT_EQ(asked(other), none);
    EXPECT_EQ(asked(window), none) << "nothing happened";

    window.ok("create_account", kAccount);
    EXPECT_EQ(asked(window), none) << "its own write";
    EXPECT_EQ(asked(other), changed) << "the first program's write, seen by the second";
    EXPECT_EQ(asked(other), none) << "told once";

    ASSERT_TRUE(other.call("create_account", kAccount).ok());
    EXPECT_EQ(asked(window), changed);

    ASSERT_TRUE(other.call("wipe_all_data").ok());
    EXPECT_EQ(asked(window), replaced) << "another program's wipe";
    EXPECT_EQ(asked(other), none) << "its own wipe";
    // The wiping program's mark moved under its own feet: a later plain change elsewhere is no replacement.
    window.ok("create_account", kAccount);
    EXPECT_EQ(asked(other), changed);

    // A restore leaves the mark on the connection that wrote the book, after the pages are in.
    {
        auto writer = init_database(window.db_path());
        ASSERT_TRUE(writer.ok()) << writer.error();
        ASSERT_TRUE((*writer)->exec("UPDATE app_settings SET theme = 'light'").ok());
        ASSERT_TRUE(mark_book_replaced(**writer).ok());
    }
    EXPECT_EQ(asked(window), replaced);
    EXPECT_EQ(asked(other), replaced);
    EXPECT_EQ(asked(window), none);
}

TEST(BookChanges, EveryMarkDiffersFromTheOneBefore) {
    TestApp app;
    auto db = app.db();
    std::int64_t before = db->query_int64("PRAGMA user_version").value();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(mark_book_replaced(*db).ok());
        const std::int64_t now = db->query_int64("PRAGMA user_version").value();
        EXPECT_NE(now, before);
        EXPECT_GT(now, 0);
        before = now;
    }
}

}  // namespace
}  // namespace tavrine
