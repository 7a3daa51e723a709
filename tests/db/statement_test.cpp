// Binding values to a statement: a value SQLite refuses fails the statement instead of leaving that
// parameter NULL. And the transaction guard: whatever way a transaction ends, none stays open.
#include <gtest/gtest.h>

#include <functional>

#include "db/database.h"

namespace tavrine {
namespace {

TEST(Statement, ABindingSQLiteRefusesFailsTheStepAndLeavesNothingWritten) {
    auto opened = Db::open(":memory:");
    ASSERT_TRUE(opened) << opened.error();
    Db& db = **opened;
    ASSERT_TRUE(db.exec("CREATE TABLE t (a, b)"));

    struct Case {
        const char* what;
        std::function<Status()> write;
        const char* error;  // nullptr: the row is written
    };
    const Case cases[] = {
        {"every parameter bound", [&] { return db.run("INSERT INTO t VALUES (?1, ?2)", 1, "x"); }, nullptr},
        {"one value more than parameters", [&] { return db.run("INSERT INTO t VALUES (?1, ?2)", 1, "x", 2.5); },
         "cannot bind parameter 3: column index out of range"},
        {"index 0", [&] {
             auto stmt = db.prepare("INSERT INTO t VALUES (?1, ?2)");
             if (!stmt) return Status(Error{stmt.error()});
             return stmt->bind(0, 1).bind(1, 1).bind(2, 2).run();
         },
         "cannot bind parameter 0: column index out of range"},
        {"the first refusal is the one reported", [&] {
             auto stmt = db.prepare("INSERT INTO t VALUES (?1, ?2)");
             if (!stmt) return Status(Error{stmt.error()});
             return stmt->bind(1, 1).bind(7, 1).bind(9, std::nullopt).bind(2, 2).run();
         },
         "cannot bind parameter 7: column index out of range"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db.exec("DELETE FROM t"));
        const Status written = c.write();
        EXPECT_EQ(written ? std::string() : written.error(), c.error ? c.error : "") << c.what;
        EXPECT_EQ(*db.query_int64("SELECT count(*) FROM t"), c.error ? 0 : 1) << c.what;
    }
    // The refused binding stayed with the borrowed statement: the same SQL, borrowed again, runs.
    EXPECT_TRUE(db.run("INSERT INTO t VALUES (?1, ?2)", 3, "y"));
    EXPECT_EQ(*db.query_int64("SELECT count(*) FROM t WHERE a = 3 AND b = 'y'"), 1);
}

// A COMMIT that fails (here a deferred foreign key still broken) leaves SQLite inside the transaction:
// the guard rolls it back when it goes, or the connection's next command would run inside it.
TEST(Transaction, OneWhoseCommitFailsIsRolledBackWhenItsGuardGoes) {
    auto opened = Db::open(":memory:");
    ASSERT_TRUE(opened) << opened.error();
    Db& db = **opened;
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys = ON; CREATE TABLE p (id INTEGER PRIMARY KEY);"
                        " CREATE TABLE c (p REFERENCES p (id) DEFERRABLE INITIALLY DEFERRED)"));
    {
        auto txn = DbTransaction::begin(db);
        ASSERT_TRUE(txn) << txn.error();
        ASSERT_TRUE(db.run("INSERT INTO c VALUES (?1)", 7));
        const Status committed = txn->commit();
        ASSERT_FALSE(committed);
        EXPECT_EQ(committed.error(), "FOREIGN KEY constraint failed");
    }
    EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 1) << "left inside the failed transaction";
    EXPECT_EQ(*db.query_int64("SELECT count(*) FROM c"), 0);
}

}  // namespace
}  // namespace tavrine
