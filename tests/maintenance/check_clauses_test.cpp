// A table's CHECK constraints are compared as their clauses: the same constraints written with other
// white space, comments, letter case or in another order (a column added later by a half-applied
// migration comes last) are the same; a changed text inside quotes, or a "check" that only quotes or
// names hold, is not passed over.
#include "commands/maintenance/check_clauses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrine {
namespace {

TEST(CheckClauses, TheSameConstraintsHoweverWrittenGiveTheSameClauses) {
    const std::string base = "CREATE TABLE t (a INTEGER CHECK (a > 0), b TEXT CHECK (b IN ('x', 'y')))";
    const std::vector<std::string> clauses = check_clauses(base);
    EXPECT_EQ(clauses, (std::vector<std::string>{"(a > 0)", "(b IN ('x', 'y'))"}));

    struct Case {
        const char* what;
        std::string sql;
        bool same;
    };
    const Case cases[] = {
        {"other white space", "CREATE TABLE t (\n  a INTEGER CHECK  (a  >\n\t0),\n  b TEXT CHECK (b IN ('x',\n 'y'))\n)", true},
        {"comments", "CREATE TABLE t (a INTEGER -- positive\n CHECK (a > /* never 0 */ 0), b TEXT CHECK (b IN ('x', 'y')))",
         true},
        {"another letter case of the keyword", "CREATE TABLE t (a INTEGER check (a > 0), b TEXT Check (b IN ('x', 'y')))",
         true},
        {"another order", "CREATE TABLE t (b TEXT CHECK (b IN ('x', 'y')), a INTEGER CHECK (a > 0))", true},
        {"a check that names and texts hold",
         "CREATE TABLE t (rechecked INTEGER, \"check\" TEXT DEFAULT 'check (1)', a INTEGER CHECK (a > 0),"
         " b TEXT CHECK (b IN ('x', 'y')))",
         true},
        {"a check that a bracketed name holds",
         "CREATE TABLE t ([check (1)] INTEGER, a INTEGER CHECK (a > 0), b TEXT CHECK (b IN ('x', 'y')))", true},
        {"white space inside a quoted text", "CREATE TABLE t (a INTEGER CHECK (a > 0), b TEXT CHECK (b IN ('x  ', 'y')))",
         false},
        {"a parenthesis inside a quoted text",
         "CREATE TABLE t (a INTEGER CHECK (a > 0), b TEXT CHECK (b IN ('x)', 'y')))", false},
        {"a doubled quote inside a quoted text",
         "CREATE TABLE t (a INTEGER CHECK (a > 0), b TEXT CHECK (b IN ('x'')', 'y')))", false},
        {"one clause more", "CREATE TABLE t (a INTEGER CHECK (a > 0), b TEXT CHECK (b IN ('x', 'y')), CHECK (a < 9))",
         false},
        {"a clause inside a comment only", "CREATE TABLE t (a INTEGER /* CHECK (a > 0) */, b TEXT CHECK (b IN ('x', 'y')))",
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(check_clauses(c.sql) == clauses, c.same) << c.what;
}

// The clauses exactly as they are compared: the text inside quotes kept as written, white space and
// comments outside them made one space, nothing taken from quotes, comments or longer words.
TEST(CheckClauses, EachClauseIsReadWholeAndOnlyWhereTheKeywordStands) {
    struct Case {
        const char* what;
        std::string sql;
        std::vector<std::string> clauses;
    };
    const Case cases[] = {
        {"no space around the keyword", "CREATE TABLE t (a INTEGER,CHECK(a>0))", {"(a>0)"}},
        {"quoted texts kept as written",
         "CREATE TABLE t (b TEXT CHECK (b IN ('x  y', 'a)b', 'it''s', \"q\"\"r\", [s]], `t``u`)))",
         {"(b IN ('x  y', 'a)b', 'it''s', \"q\"\"r\", [s]], `t``u`))"}},
        {"comments inside a clause",
         "CREATE TABLE t (a INTEGER CHECK (a >/* one */0 -- two\n AND a < 9))", {"(a > 0 AND a < 9)"}},
        {"a comment between the keyword and its clause", "CREATE TABLE t (a INTEGER CHECK /* why */ -- so\n (a > 0))",
         {"(a > 0)"}},
        {"nested parentheses", "CREATE TABLE t (a INTEGER CHECK ((a > 0) AND (a < (9))), b TEXT)",
         {"((a > 0) AND (a < (9)))"}},
        {"clauses sorted", "CREATE TABLE t (a INTEGER CHECK (z = 1), CHECK (b = 2), CHECK (a = 3))",
         {"(a = 3)", "(b = 2)", "(z = 1)"}},
        {"a keyword without a clause", "CREATE TABLE t (a INTEGER CHECK", {}},
        {"a quoted text between the keyword and a parenthesis", "CREATE TABLE t (a INTEGER CHECK 'no' (a > 0))", {}},
        {"longer words and a single minus", "CREATE TABLE t (checks INTEGER, xcheck INTEGER, a INTEGER DEFAULT - 1 CHECK (a < 0))",
         {"(a < 0)"}},
        {"a keyword at the end of a type's name", "CREATE TABLE t (a num$check(10), b gr\u00fc\u00dfcheck(2))", {}},
        {"a keyword in a line comment and in a name", "CREATE TABLE t (a INTEGER -- CHECK (a > 0)\n, `check` INTEGER)", {}},
        {"an unclosed clause", "CREATE TABLE t (a INTEGER CHECK (a > 'x", {"(a > 'x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(check_clauses(c.sql), c.clauses) << c.what;
}

}  // namespace
}  // namespace tavrine
