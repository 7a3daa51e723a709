// The settings that protect the program while it reads a file from outside are checked where they are
// made: a connection SQLite would not give them to reads nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "commands/maintenance/chosen_book.h"
#include "db/db_fixtures.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using namespace testing;

int g_refused_op = -1;
bool g_report_only = false;  // the call succeeds but the setting stays as it was

// sqlite3_db_config as SQLite would answer it with one setting declined.
int declining_config(sqlite3* db, int op, int on, int* now) {
    if (op != g_refused_op) return real_db_config(db, op, on, now);
    if (!g_report_only) return SQLITE_MISUSE;
    *now = !on;
    return SQLITE_OK;
}

TEST(ChosenBook, ASettingSqliteDeclinesStopsTheReadWithItsText) {
    const TempDir dir;
    const std::string path = (dir.path() / "chosen.db").string();
    {
        auto db = Db::open(path);
        exec(**db, "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct Case {
        int op;
        bool report_only;
        const char* error;
    };
    const Case cases[] = {
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, false, "Restore aborted: SQLite refused to stop trusting the file's schema (bad parameter or other API misuse)"},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, true, "Restore aborted: SQLite refused to stop trusting the file's schema"},
        {SQLITE_DBCONFIG_DEFENSIVE, true, "Restore aborted: SQLite refused to read the file in defensive mode"},
        {SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, true, "Restore aborted: SQLite refused to keep the file's log out of the file"},
    };
    for (const Case& c : cases) {
        g_refused_op = c.op;
        g_report_only = c.report_only;
        auto opened = open_chosen_book({fd, -1}, declining_config);
        ASSERT_FALSE(opened.ok()) << c.error;
        EXPECT_EQ(opened.error(), c.error);
    }
    g_refused_op = -1;
    auto opened = open_chosen_book({fd, -1}, declining_config);
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(*(*opened)->query_int64("SELECT x FROM t"), 1);
    opened->reset();
    ::close(fd);
}

}  // namespace
}  // namespace tavrine
