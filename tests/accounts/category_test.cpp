/*
 * Runs the category commands by name against an in-process application and compares what comes
 * back, either the record's JSON or the exact error text, then looks in the tables with SQL to see
 * what was really written. Every test builds its own TestApp, but the cases of a table share it
 * and run in order, so a later case sees what an earlier one stored. Rows the category commands do
 * not make, such as transactions, rules and bills, are inserted straight through the database
 * handle.
 */
#include <gtest/gtest.h>

#include "support/test_app.h"

namespace tavrine {
namespace {

using testing::TestApp;

constexpr const char* kNameEmpty = "Category name cannot be empty";
constexpr const char* kBadKind = "Category kind must be either 'income' or 'expense'";

// Goes through create_category itself, so fixtures obey the same checks as the cases. Without a
// parent the key is left out of the payload, not sent as null.
std::int64_t add_category(TestApp& app, const std::string& name, const std::string& kind,
                          std::optional<std::int64_t> parent = std::nullopt) {
    Json payload = {{"name", name}, {"kind", kind}};
    if (parent) payload["parent_id"] = *parent;
    return app.ok("create_category", {{"payload", payload}})["id"].get<std::int64_t>();
}

// The row id is read from the same handle that did the insert, because SQLite keeps the last rowid
// per connection.
std::int64_t add_plain_account(TestApp& app) {
    auto db = app.db();
    EXPECT_TRUE(db->run("INSERT INTO accounts (name, type) VALUES ('Wallet', 'cash')").ok());
    return db->last_insert_rowid();
}

// One field serves both outcomes: the loop compares it with the record on success and with the
// error otherwise, so a case that ends the wrong way fails on the text.
struct CategoryCase {
    Json payload;
    const char* outcome;  // the stored record as JSON (id left out), or the error text
};

// The blank name paired with the kind "bad" pins the order of the checks: the name's error wins.
// Names lose surrounding white space, Unicode spaces included, but a kind must match exactly, so
// "Income" and " income" are refused.
TEST(Categories, CreateTrimsAndValidatesBeforeWriting) {
    TestApp app;
    const std::string before = app.scalar("SELECT COUNT(*) FROM categories");
    const CategoryCase cases[] = {
        {{{"name", "  Coffee  "}, {"kind", "expense"}},
         R"({"name":"Coffee","kind":"expense","parent_id":null,"icon":null,"color":null})"},
        {{{"name", "\u00a0Tea\u3000\n"}, {"kind", "expense"}, {"icon", ""}, {"color", "#fff"}},
         R"({"name":"Tea","kind":"expense","parent_id":null,"icon":"","color":"#fff"})"},
        {{{"name", "Bonus"}, {"kind", "Income"}}, kBadKind},
        {{{"name", "Bonus"}, {"kind", " income"}}, kBadKind},
        {{{"name", " \t "}, {"kind", "bad"}}, kNameEmpty},
        {{{"name", "Orphan"}, {"kind", "expense"}, {"parent_id", 9999}},
         "Failed to create category: FOREIGN KEY constraint failed"},
    };
    int created = 0;
    for (const auto& c : cases) {
        auto r = app.call("create_category", {{"payload", c.payload}});
        if (r) {
            ++created;
            EXPECT_TRUE(r->at("id").is_number_integer());
            // The id depends on earlier inserts, so it is dropped before the comparison. Comparing
            // dumped text also fixes the order of the keys.
            r->erase("id");
            EXPECT_EQ(r->dump(), c.outcome) << c.payload.dump();
        } else {
            EXPECT_EQ(r.error(), c.outcome) << c.payload.dump();
        }
    }
    // Only the two accepted cases may add a row, so the count ends at `before` + 2; a refusal that
    // left a row would show here.
    EXPECT_EQ(std::stoi(app.scalar("SELECT COUNT(*) FROM categories")), std::stoi(before) + created);
}

TEST(Categories, ParentsAreFreeExceptItselfAndUpdateRewritesEveryColumn) {
    TestApp app;
    const auto income = add_category(app, "Gifts", "income");
    // Gifts is above A and A above B; moving A under B then closes a loop of two, with neither
    // category its own direct parent.
    const auto a = add_category(app, "A", "expense", income);  // parent of the other kind
    const auto b = add_category(app, "B", "expense", a);       // parent that is a subcategory
    // Two categories made each other's parent are accepted.
    Json to_b = {{"name", "A"}, {"kind", "expense"}, {"parent_id", b}, {"icon", "car"}};
    EXPECT_EQ(app.ok("update_category", {{"id", a}, {"payload", to_b}})["parent_id"], b);

    struct UpdateCase {
        std::int64_t id;
        Json payload;
        const char* outcome;
    };
    // The second and third cases still name `a` as its own parent, yet expect the name and kind
    // errors: the parent check comes after both. The last case starts from parent B and icon
    // "car", so its nulls prove that absent keys overwrite.
    const UpdateCase cases[] = {
        {a, {{"name", "A"}, {"kind", "expense"}, {"parent_id", a}}, "A category cannot be its own parent"},
        {a, {{"name", " "}, {"kind", "expense"}, {"parent_id", a}}, kNameEmpty},
        {a, {{"name", "A"}, {"kind", "Expense"}, {"parent_id", a}}, kBadKind},
        {a, {{"name", "A"}, {"kind", "expense"}, {"parent_id", 9999}},
         "Failed to update category: FOREIGN KEY constraint failed"},
        {424242, {{"name", "Ghost"}, {"kind", "expense"}}, "Category not found"},
        // Absent parent, icon and colour store null: top-level again, icon cleared.
        {a, {{"name", " A2 "}, {"kind", "income"}},
         R"({"name":"A2","kind":"income","parent_id":null,"icon":null,"color":null})"},
    };
    for (const auto& c : cases) {
        auto r = app.call("update_category", {{"id", c.id}, {"payload", c.payload}});
        if (r) {
            r->erase("id");
            EXPECT_EQ(r->dump(), c.outcome) << c.payload.dump();
        } else {
            EXPECT_EQ(r.error(), c.outcome) << c.payload.dump();
        }
    }
    // An update of an unknown id must not fall back to inserting the row.
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM categories WHERE name = 'Ghost'"), "0");
}

TEST(Categories, DeleteGuardsReportTheFirstUseWithItsCount) {
    TestApp app;
    const auto account = add_plain_account(app);
    const auto used = add_category(app, "Used", "expense");
    const auto ruled = add_category(app, "Ruled", "expense");
    const auto parent = add_category(app, "Parent", "expense");
    add_category(app, "Child 1", "expense", parent);
    add_category(app, "Child 2", "expense", parent);
    const auto billed = add_category(app, "Billed", "expense");
    {
        auto db = app.db();
        // Income transactions under an expense category: the guard counts them whatever their
        // type.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(db->run("INSERT INTO transactions (account_id, type, category_id, amount, base_amount, txn_date) "
                                "VALUES (?1, 'income', ?2, 5, 5, '2026-01-01')",
                                account, used).ok());
        // `used` gets two rules besides its three transactions, so its expected message shows that
        // transactions are checked before rules. `ruled` has rules alone.
        for (auto category : {used, used, ruled, ruled})
            ASSERT_TRUE(db->run("INSERT INTO recurring_rules (name, account_id, type, category_id, amount, frequency, "
                                "next_due_date) VALUES ('r', ?1, 'expense', ?2, 1, 'monthly', '2026-01-01')",
                                account, category).ok());
        // A bill has no guard message of its own; the foreign key is what stops this deletion.
        ASSERT_TRUE(db->run("INSERT INTO bills (name, amount, due_date, category_id) VALUES ('b', 1, '2026-01-01', ?1)",
                            billed).ok());
    }
    struct DeleteCase {
        std::int64_t id;
        const char* error;  // "" = deleted
    };
    const DeleteCase cases[] = {
        {used, "Cannot delete category because it is used in 3 transaction(s). Please reassign those transactions first."},
        {ruled, "Cannot delete category because it is used in 2 recurring rule(s). Please edit or delete those rules first."},
        {parent, "Cannot delete category because it has 2 subcategories. Please reassign or delete the subcategories first."},
        {billed, "Failed to delete category: FOREIGN KEY constraint failed"},
        {987654, "Category not found"},
    };
    for (const auto& c : cases) {
        const std::string before = app.scalar("SELECT COUNT(*) FROM categories");
        auto r = app.call("delete_category", {{"id", c.id}});
        // A deletion that went through would give "", which no case in the table expects.
        EXPECT_EQ(r ? "" : r.error(), c.error) << c.id;
        EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM categories"), before) << "nothing deleted for " << c.id;
    }
    const auto unused = add_category(app, "Unused", "income");
    EXPECT_TRUE(app.ok("delete_category", {{"id", unused}}).is_null());
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM categories WHERE id = " + std::to_string(unused)), "0");
}

TEST(Categories, ListSortsByKindThenNameBytesAndFailsOnAnUnreadableRow) {
    TestApp app;
    {
        auto db = app.db();
        // Categories a new database comes with would mix into the expected order, so the table is
        // emptied first.
        ASSERT_TRUE(db->exec("DELETE FROM categories").ok());
    }
    for (auto [name, kind] : {std::pair{"apple", "expense"}, {"Salary", "income"}, {"Zebra", "expense"},
                              {"bonus", "income"}, {"Apple", "expense"}})
        add_category(app, name, kind);
    std::vector<std::string> names;
    for (const auto& c : app.ok("get_categories")) names.push_back(c["name"]);
    // Expense sorts before income, and within a kind bytes decide: "Zebra" comes before "apple"
    // because capitals have lower codes.
    EXPECT_EQ(names, (std::vector<std::string>{"Apple", "Zebra", "apple", "Salary", "bonus"}));

    {
        auto db = app.db();
        // SQLite keeps a blob as a blob even in a text column. One such row fails the entire
        // listing instead of being skipped.
        ASSERT_TRUE(db->exec("INSERT INTO categories (name, kind) VALUES (x'41', 'expense')").ok());
    }
    EXPECT_EQ(app.err("get_categories"), "column `name` holds a blob where text was expected");
}

}  // namespace
}  // namespace tavrine
