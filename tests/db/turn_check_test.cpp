// The connection an AppState hands out is used only by the thread that holds its turn; debug builds
// stop at the first statement of any other. A Db on its own has no turn to check.
#include <gtest/gtest.h>

#include <thread>

#include "db/app_state.h"

namespace tavrine {
namespace {

std::unique_ptr<Db> memory_db() {
    auto db = Db::open(":memory:");
    EXPECT_TRUE(db.ok()) << db.error();
    return std::move(db).value();
}

TEST(ConnectionTurn, AConnectionOnItsOwnOrGivenBackIsNotChecked) {
    auto alone = memory_db();
    EXPECT_TRUE(alone->exec("CREATE TABLE t (x)").ok());
    // The thread is joined at once, so the connection never serves two threads together: all that
    // differs is that another thread than the opening one runs the statement.
    std::thread([&] { EXPECT_TRUE(alone->run("INSERT INTO t VALUES (1)").ok()); }).join();

    AppState state(std::nullopt, memory_db());
    std::unique_ptr<Db> old;
    {
        auto conn = state.conn();
        EXPECT_TRUE(conn->exec("SELECT 1").ok());
        // replace gives back the connection the state held until now; `old` is declared outside
        // the block, so it is used after the guard has gone.
        old = conn.replace(memory_db());
    }
    EXPECT_TRUE(old->query_int64("SELECT 2").ok()) << "the replaced connection is the caller's alone";
}

#ifndef NDEBUG
TEST(ConnectionTurnDeathTest, AConnectionUsedWithoutItsTurnStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* kText = "does not hold its turn";
    struct Case {
        const char* what;
        void (*use)(AppState&, Db&);
    };
    const Case cases[] = {
        {"a statement prepared after the guard is gone", [](AppState&, Db& db) { (void)db.prepare("SELECT 1"); }},
        {"a batch run after the guard is gone", [](AppState&, Db& db) { (void)db.exec("SELECT 1"); }},
        {"a statement stepped after the guard is gone",
         [](AppState& state, Db& db) {
             // The optional lets the statement outlive the block whose end gives the turn back.
             std::optional<Stmt> stmt;
             {
                 auto conn = state.conn();
                 stmt.emplace(conn->prepare("SELECT 1").value());
             }
             (void)stmt->step();
             (void)db;
         }},
        {"another thread while this one holds the turn",
         [](AppState& state, Db& db) {
             // The guard lives until after the join, so the turn is held, but not by the thread
             // that runs exec.
             auto conn = state.conn();
             std::thread([&] { (void)db.exec("SELECT 1"); }).join();
         }},
    };
    for (const Case& c : cases) {
        // The whole block runs in the child process, which must die with kText on stderr. The
        // pointer outlives the guard because the state still owns the connection.
        EXPECT_DEATH(
            {
                AppState state(std::nullopt, memory_db());
                Db* db = nullptr;
                {
                    auto conn = state.conn();
                    db = &conn.db();
                }
                c.use(state, *db);
            },
            kText)
            << c.what;
    }
}
#endif

}  // namespace
}  // namespace tavrine
