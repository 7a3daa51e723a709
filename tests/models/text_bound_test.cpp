// Texts the user types are bounded where records are read from the page, for every command at once;
// texts that are no record field (a file's contents, a path) are not.
#include <gtest/gtest.h>

#include <string>

#include "accounts/money_fixture.h"
#include "models/record.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using namespace testing;

// The limit is spelled out here, while the texts below are sized from kMaxTextLength, so changing
// the limit or the wording of the message means updating this line too.
const std::string kTooLong = "Text is too long: a text may hold at most 4000 characters";

// Builds the whole refusal, positions innermost first. The import's note lies inside the first
// row, so its message ends "(field `note`) (item 0) (field `rows`)". The command is turned into a
// std::string for the test because == on two char pointers would compare addresses.
std::string invalid_payload(const char* command, const char* field) {
    return std::string("invalid args `payload` for command `") + command + "`: " + kTooLong + " (field `" + field + "`)" +
           (std::string(command) == "import_csv_transactions" ? " (item 0) (field `rows`)" : "");
}

TEST(TextBound, TypedTextsPastTheBoundAreRefusedByEveryCommand) {
    TestApp app;
    const auto account = add_account(app, "Bank", "INR", 100);
    // The longest text still taken; one more character gives the shortest that is refused.
    const std::string at_bound(kMaxTextLength, 'n');
    const std::string past_bound = at_bound + "n";
    // Characters, not bytes: 4000 three-byte characters are within the bound.
    std::string euros;
    // Each euro sign takes three bytes in UTF-8, so this text is about 12,000 bytes long and would
    // be refused if bytes were counted.
    for (std::size_t i = 0; i < kMaxTextLength; ++i) euros += "\u20ac";

    struct Case {
        const char* what;
        const char* command;
        Json payload;
        const char* field;  // nullptr: taken
    };
    // Builds a new payload per call, so the cases do not share a note.
    const auto with_note = [&](const std::string& note) {
        Json p = payload(account, "expense", 1);
        p["note"] = note;
        return p;
    };
    Json tagged = payload(account, "expense", 1);
    // The long tag is the second one, yet the expected message names just `tags`, without an item
    // number.
    tagged["tags"] = Json::array({"short", past_bound});
    const Case cases[] = {
        {"a note at the bound", "create_transaction", with_note(at_bound), nullptr},
        {"a note of euro signs at the bound", "create_transaction", with_note(euros), nullptr},
        {"a note one past the bound", "create_transaction", with_note(past_bound), "note"},
        {"a note of 30 MB", "create_transaction", with_note(std::string(30u << 20, 'x')), "note"},
        {"a tag past the bound", "create_transaction", tagged, "tags"},
        {"an item name past the bound", "create_shopping_item", {{"name", past_bound}}, "name"},
        {"a row of an import", "import_csv_transactions",
         {{"target_account_id", account},
          {"rows", Json::array({{{"date", "2026-01-01"}, {"amount", 5}, {"txn_type", "expense"}, {"note", past_bound}}})}},
         "note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read again for each case because the accepted notes add transactions along the way.
        // Comparing it after a refusal shows that the command was stopped before it stored
        // anything.
        const std::string before = app.scalar("SELECT count(*) FROM transactions") + app.scalar("SELECT count(*) FROM shopping_list_items");
        const Result<Json> answer = app.call(c.command, {{"payload", c.payload}});
        if (c.field == nullptr) {
            EXPECT_TRUE(answer.ok()) << answer.error();
            continue;
        }
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), invalid_payload(c.command, c.field));
        EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions") + app.scalar("SELECT count(*) FROM shopping_list_items"), before);
    }
}

// The contents are 1,048,576 characters, far past the bound, but travel as a direct argument of
// the command and not as a field of a `payload` record.
TEST(TextBound, LongTextsThatAreNoRecordFieldStillCross) {
    TestApp app;
    const std::string contents(1u << 20, 'a');
    const Result<Json> saved = app.call("save_export_file", {{"fileName", "long.csv"}, {"contents", contents}});
    EXPECT_TRUE(saved.ok()) << saved.error();
}

}  // namespace
}  // namespace tavrine
