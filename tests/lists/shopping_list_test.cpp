/*
 * Runs the shopping list commands by name with JSON arguments and checks their answers, their
 * error texts and the rows they leave behind. A test starts with a TestApp of its own, creates
 * items through add_list_item and passes the returned id on to the toggle, update and delete
 * commands. The error text comes back from app.err, and app.scalar reads the table with SQL, so a
 * refused command can be shown to have changed nothing. The last test puts triggers into the
 * database to make the writes themselves fail.
 */
#include <gtest/gtest.h>

#include "support/test_app.h"

namespace tavrine {
namespace {

using namespace testing;

// Returns the created item as the command answered it, so a test can take its id from there
// instead of assuming one.
Json add_list_item(TestApp& app, const Json& payload) { return app.ok("create_shopping_item", {{"payload", payload}}); }

// Keeps the order of the answer and does not sort, so a comparison with a fixed list checks the
// order of the items as well.
std::vector<std::int64_t> listed_ids(TestApp& app) {
    std::vector<std::int64_t> ids;
    for (const auto& item : app.ok("get_shopping_items")) ids.push_back(item["id"]);
    return ids;
}

TEST(ShoppingList, ItemsAreStoredTrimmedWithTheirNoteAndListedUnboughtFirst) {
    TestApp app;
    // The unknown key "extra" is ignored: the create succeeds and the key is missing from the
    // answer below.
    Json milk = add_list_item(app, {{"name", "  Milk "}, {"note", ""}, {"extra", 1}});
    EXPECT_EQ(milk["name"], "Milk");
    EXPECT_EQ(milk["note"], "");  // an empty note stays an empty text
    EXPECT_EQ(milk["is_checked"], 0);
    std::vector<std::string> keys;
    for (auto it = milk.begin(); it != milk.end(); ++it) keys.push_back(it.key());
    // The vectors are compared in sequence, so a field that moves, appears or disappears in the
    // answer fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "is_checked", "note", "created_at"}));
    // typeof tells an empty text from a NULL, which would give "null".
    EXPECT_EQ(app.scalar("SELECT typeof(note) FROM shopping_list_items"), "text");

    Json bread = add_list_item(app, {{"name", "Bread"}});
    EXPECT_TRUE(bread["note"].is_null());
    Json eggs = add_list_item(app, {{"name", "Eggs"}, {"note", nullptr}});
    app.ok("toggle_shopping_item", {{"id", milk["id"]}});
    // Added as milk, bread, eggs, and milk is then ticked: the unticked ones come first with the
    // later one leading, so eggs, bread, and milk last although it is the oldest.
    EXPECT_EQ(listed_ids(app), (std::vector<std::int64_t>{eggs["id"], bread["id"], milk["id"]}));
}

TEST(ShoppingList, BlankNamesAreRefusedBeforeAnythingIsWritten) {
    TestApp app;
    Json item = add_list_item(app, {{"name", "Soap"}, {"note", "2 bars"}});
    EXPECT_EQ(app.err("create_shopping_item", {{"payload", {{"name", " \t "}}}}), "Item name cannot be empty");
    EXPECT_EQ(app.err("update_shopping_item", {{"id", item["id"]}, {"payload", {{"name", ""}}}}),
              "Item name cannot be empty");
    // A name that is absent fails differently from a blank one: the message names the missing
    // field, and further text may surround it, hence the search for a part.
    EXPECT_NE(app.err("create_shopping_item", {{"payload", {{"note", "x"}}}}).find("missing field `name`"),
              std::string::npos);
    // The refused update has left both name and note of the first item alone.
    EXPECT_EQ(app.scalar("SELECT group_concat(name || '/' || note) FROM shopping_list_items"), "Soap/2 bars");
}

TEST(ShoppingList, UpdateReplacesNameAndNoteAndKeepsMarkAndCreationTime) {
    TestApp app;
    Json item = add_list_item(app, {{"name", "Rice"}, {"note", "5 kg"}});
    app.ok("toggle_shopping_item", {{"id", item["id"]}});
    // The payload has no note, although the stored item has one; the update does not merge the
    // two.
    Json changed = app.ok("update_shopping_item", {{"id", item["id"]}, {"payload", {{"name", " Basmati "}}}});
    EXPECT_EQ(changed["name"], "Basmati");
    EXPECT_TRUE(changed["note"].is_null());  // an absent note clears it
    EXPECT_EQ(changed["is_checked"], 1);
    EXPECT_EQ(changed["created_at"], item["created_at"]);
}

TEST(ShoppingList, ToggleFlipsInPlaceAndMissingIdsAnswerNotFound) {
    TestApp app;
    Json item = add_list_item(app, {{"name", "Tea"}});
    Json once = app.ok("toggle_shopping_item", {{"id", item["id"]}});
    Json twice = app.ok("toggle_shopping_item", {{"id", item["id"]}});
    EXPECT_EQ(once["is_checked"], 1);
    // Whole items are compared, so two toggles must bring back the mark and leave the other
    // fields, creation time included, as they were.
    EXPECT_EQ(twice, item);
    EXPECT_EQ(app.err("toggle_shopping_item", {{"id", 99}}), "Shopping item not found");
    EXPECT_EQ(app.err("update_shopping_item", {{"id", 99}, {"payload", {{"name", "X"}}}}), "Shopping item not found");
    // An update of an unknown id does not add a row for it.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM shopping_list_items"), "1");
}

TEST(ShoppingList, ClearSucceedsWhetherOrNotAnythingMatchesAndAMissingItemIsNotFound) {
    TestApp app;
    Json a = add_list_item(app, {{"name", "A"}});
    Json b = add_list_item(app, {{"name", "B"}});
    // Nothing is ticked yet, so this clear has no row to delete and must still answer with
    // success.
    app.ok("clear_completed_shopping_items");
    EXPECT_EQ(listed_ids(app).size(), 2u);
    app.ok("toggle_shopping_item", {{"id", a["id"]}});
    app.ok("clear_completed_shopping_items");
    EXPECT_EQ(listed_ids(app), (std::vector<std::int64_t>{b["id"]}));
    // This was the highest id, and its deletion empties the table. SQLite would by default number
    // the next row from 1 again, which the last check of this test rules out.
    app.ok("delete_shopping_item", {{"id", b["id"]}});
    EXPECT_EQ(app.err("delete_shopping_item", {{"id", b["id"]}}), "Shopping item not found");
    EXPECT_TRUE(app.ok("get_shopping_items").empty());
    // Ids are never reused.
    EXPECT_GT(add_list_item(app, {{"name", "C"}})["id"].get<std::int64_t>(), b["id"].get<std::int64_t>());
}

TEST(ShoppingList, WriteFailuresCarryTheirLeadIn) {
    TestApp app;
    Json item = add_list_item(app, {{"name", "A"}});
    {
        // The handle lives in a block of its own, so it is gone before the commands run. The
        // triggers abort with the text "refused", which has to come out behind the lead-in of the
        // command.
        auto db = app.db();
        ASSERT_TRUE(db->exec("CREATE TRIGGER no_writes BEFORE INSERT ON shopping_list_items BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                             "CREATE TRIGGER no_updates BEFORE UPDATE ON shopping_list_items BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                             "CREATE TRIGGER no_deletes BEFORE DELETE ON shopping_list_items BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    const std::pair<const char*, Json> cases[] = {
        {"create_shopping_item", {{"payload", {{"name", "B"}}}}},
        {"update_shopping_item", {{"id", item["id"]}, {"payload", {{"name", "B"}}}}},
        {"toggle_shopping_item", {{"id", item["id"]}}},
        {"delete_shopping_item", {{"id", item["id"]}}},
        {"clear_completed_shopping_items", Json::object()},
    };
    // Matched to the cases by position: a case added or moved above needs the same change here.
    const char* leads[] = {"Failed to create shopping item: refused", "Failed to update shopping item: refused",
                           "Failed to toggle shopping item: refused", "Failed to delete shopping item: refused",
                           "Failed to clear completed shopping items: refused"};
    {
        // The update trigger would refuse this marking too, so it is dropped for the moment and
        // put back afterwards for the update and toggle cases.
        auto db = app.db();  // the clear only fails when a bought row exists to delete
        ASSERT_TRUE(db->exec("DROP TRIGGER no_updates; UPDATE shopping_list_items SET is_checked = 1;"
                             "CREATE TRIGGER no_updates BEFORE UPDATE ON shopping_list_items BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(app.err(cases[i].first, cases[i].second), leads[i]);
    // Id 1, name A, mark 1: no B was created or renamed, the toggle did not clear the mark, and
    // neither delete took the row.
    EXPECT_EQ(app.scalar("SELECT group_concat(id || name || is_checked) FROM shopping_list_items"), "1A1");
}

}  // namespace
}  // namespace tavrine
