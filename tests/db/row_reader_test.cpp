// Reading typed columns: each reader takes only the storage class its field promises, and a row read
// whole reports the first column of the wrong kind, by name.
#include <gtest/gtest.h>

#include "db/database.h"
#include "db/row_reader.h"

namespace tavrine {
namespace {

// Holds one field for each reader kind that read_row chains. The optional ones are the columns
// where NULL is a legal value and leaves the field empty.
struct ReadOutcome {
    std::int64_t id = 0;
    std::optional<std::int64_t> parent;
    bool flag = false;
    double amount = 0;
    std::optional<double> limit;
    std::string name;
    std::optional<std::string> note;
};

// Runs the select and reads its first row into a ReadOutcome. The query must give seven columns in
// the order id, parent, flag, amount, limit, name, note, because they are read by index; the
// aliases matter only for the names quoted in errors.
Result<ReadOutcome> read_row(Db& db, const std::string& select) {
    auto stmt = db.prepare(select);
    if (!stmt) return Error{stmt.error()};
    auto row = stmt->step();
    // A step that fails and a query with no rows both come back as "no row".
    if (!row || !*row) return Error{"no row"};
    ReadOutcome out;
    RowReader r(*stmt);
    // The chain doesn't stop to check between columns. One status at the end covers all seven, so
    // `out` counts only once that status is good.
    r.int64(0, out.id).opt_int64(1, out.parent).flag(2, out.flag).number(3, out.amount).opt_number(4, out.limit)
        .text(5, out.name).opt_text(6, out.note);
    if (Status s = r.status(); !s) return Error{s.error()};
    return out;
}

TEST(RowReader, AcceptsOnlyTheStorageClassEachFieldPromises) {
    auto opened = Db::open(":memory:");
    ASSERT_TRUE(opened) << opened.error();
    Db& db = **opened;

    // The edges of what is accepted: flag 2 reads as true since it is nonzero, the integer 3 is
    // taken as the number 3.0, and NULL leaves each optional empty.
    auto good = read_row(db, "SELECT 7 AS id, NULL AS parent, 2 AS flag, 3 AS amount, NULL AS lim, 'a' AS name, NULL AS note");
    ASSERT_TRUE(good) << good.error();
    EXPECT_EQ(good->id, 7);
    EXPECT_FALSE(good->parent);
    EXPECT_TRUE(good->flag);
    EXPECT_DOUBLE_EQ(good->amount, 3.0);
    EXPECT_FALSE(good->limit);
    EXPECT_EQ(good->name, "a");
    EXPECT_FALSE(good->note);

    auto filled = read_row(db, "SELECT 1, 5, 0, 2.5, 10, 'b', 'n'");
    ASSERT_TRUE(filled) << filled.error();
    EXPECT_EQ(filled->parent, 5);
    EXPECT_FALSE(filled->flag);
    EXPECT_DOUBLE_EQ(filled->amount, 2.5);
    EXPECT_EQ(filled->limit, 10.0);
    EXPECT_EQ(filled->note, "n");

    struct Case {
        const char* select;
        const char* error;
    };
    // Only the wrong columns carry an alias, since the message quotes it. Nothing is converted to
    // fit: the text '7' is refused as an integer, and so is 2.0 although its value is whole.
    const Case cases[] = {
        {"SELECT '7' AS id, NULL, 1, 1, NULL, 'a', NULL", "column `id` holds text where an integer was expected"},
        {"SELECT 1.5 AS id, NULL, 1, 1, NULL, 'a', NULL", "column `id` holds a real where an integer was expected"},
        {"SELECT 1, 2.0 AS parent, 1, 1, NULL, 'a', NULL", "column `parent` holds a real where an integer was expected"},
        {"SELECT 1, NULL, NULL AS flag, 1, NULL, 'a', NULL", "column `flag` holds null where an integer was expected"},
        {"SELECT 1, NULL, 1, '10' AS amount, NULL, 'a', NULL", "column `amount` holds text where a number was expected"},
        {"SELECT 1, NULL, 1, 1, x'00' AS lim, 'a', NULL", "column `lim` holds a blob where a number was expected"},
        {"SELECT 1, NULL, 1, 1, NULL, 5 AS name, NULL", "column `name` holds an integer where text was expected"},
        {"SELECT 1, NULL, 1, 1, NULL, 'a', x'41' AS note", "column `note` holds a blob where text was expected"},
        // Several wrong columns: the first one is named, not the last.
        {"SELECT 'x' AS id, NULL, 1, 'y' AS amount, NULL, 3 AS name, NULL",
         "column `id` holds text where an integer was expected"},
    };
    for (const Case& c : cases) {
        auto r = read_row(db, c.select);
        // A row that is read by mistake yields "read", which matches no expected message, so the
        // case fails without asking a good result for its error.
        EXPECT_EQ(r ? std::string("read") : r.error(), c.error) << c.select;
    }
}

}  // namespace
}  // namespace tavrine
