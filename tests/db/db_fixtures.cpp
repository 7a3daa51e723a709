#include "db/db_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "db/connection.h"
#include "db/migrations.h"

namespace tavrine::testing {

namespace {

std::string collapse_spaces(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        // A run of whitespace is written only once a further character follows, so the ends are
        // trimmed: "  a \n b " becomes "a b".
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Every CHECK (...) clause of a CREATE TABLE text; pragmas do not report them.
std::vector<std::string> check_clauses(const std::string& sql) {
    std::vector<std::string> out;
    // Upper-casing works byte for byte, so an offset found in this copy cuts the same place out of
    // the original, whose case is kept.
    const std::string up = upper(sql);
    for (std::size_t at = up.find("CHECK"); at != std::string::npos; at = up.find("CHECK", at + 5)) {
        std::size_t open = up.find_first_not_of(" \t\r\n", at + 5);
        // Skips words that merely contain CHECK: in a column named checked, the next character is
        // E, not a parenthesis.
        if (open == std::string::npos || up[open] != '(') continue;
        int depth = 0;
        std::size_t end = open;
        // Nested parentheses belong to the clause: for (a IN (1, 2)) the depth goes 1, 2, 1, 0 and
        // the cut ends at the outer one.
        for (; end < sql.size(); ++end) {
            if (sql[end] == '(') ++depth;
            if (sql[end] == ')' && --depth == 0) break;
        }
        out.push_back(collapse_spaces(sql.substr(open, end - open + 1)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string text_or_null(Stmt& s, int col) { return s.is_null(col) ? "NULL" : s.text(col); }

}  // namespace

std::unique_ptr<Db> open_configured(const std::filesystem::path& path) {
    auto db = Db::open(path.string());
    // Throwing here means that callers get an open database or nothing, and may dereference the
    // result at once.
    if (!db) throw std::runtime_error("open " + path.string() + ": " + db.error());
    if (auto s = apply_connection_pragmas(**db); !s) throw std::runtime_error("pragmas: " + s.error());
    return std::move(db).value();
}

std::unique_ptr<Db> open_at_version(const std::filesystem::path& path, int version) {
    auto db = open_configured(path);
    if (auto s = migrate_to(*db, version); !s) throw std::runtime_error("migrate_to: " + s.error());
    return db;
}

std::string rows(Db& db, const std::string& sql) {
    auto stmt = db.prepare(sql);
    // EXPECT, because ASSERT returns without a value and cannot stand in a function that returns a
    // string; the check below does the leaving.
    EXPECT_TRUE(stmt.ok()) << sql << ": " << (stmt ? "" : stmt.error());
    if (!stmt) return "";
    std::string out;
    while (true) {
        auto row = stmt->step();
        EXPECT_TRUE(row.ok()) << sql << ": " << (row ? "" : row.error());
        // An error ends the loop as the last row does, so the rows read before it are still
        // returned.
        if (!row || !*row) break;
        if (!out.empty()) out += '\n';
        for (int c = 0; c < stmt->column_count(); ++c) {
            if (c > 0) out += '|';
            out += text_or_null(*stmt, c);
        }
    }
    return out;
}

void exec(Db& db, const std::string& sql) {
    auto s = db.exec(sql.c_str());
    // A failed ASSERT leaves only this function; the calling test goes on, marked as failed.
    ASSERT_TRUE(s.ok()) << sql << ": " << (s ? "" : s.error());
}

std::string describe_schema(Db& db) {
    std::ostringstream out;
    std::vector<std::pair<std::string, std::string>> tables;
    {
        // In LIKE a bare underscore matches any character, so it is escaped to exclude just the
        // reserved sqlite_ prefix.
        auto s = db.prepare(
            "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
            "ORDER BY name");
        EXPECT_TRUE(s.ok());
        if (!s) return "";
        while (*s->step()) tables.emplace_back(s->text(0), s->text(1));
    }
    for (const auto& [table, sql] : tables) {
        {
            auto s = db.prepare("SELECT type, wr, strict FROM pragma_table_list(?1)");
            s->bind_all(table);
            if (*s->step())
                out << table << ": " << s->text(0) << " without_rowid=" << s->text(1) << " strict=" << s->text(2)
                    << " autoincrement=" << (upper(sql).find("AUTOINCREMENT") != std::string::npos) << '\n';
        }
        {
            auto s = db.prepare(
                "SELECT cid, name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1) ORDER BY cid");
            s->bind_all(table);
            while (*s->step()) {
                out << table << ": column " << s->text(0) << ' ' << s->text(1) << ' ' << s->text(2);
                if (s->int64(3)) out << " NOT NULL";
                if (!s->is_null(4)) out << " DEFAULT " << s->text(4);
                // pk is the column's place in the primary key, counted from 1: a key on (a, b)
                // gives PK1 and PK2.
                if (s->int64(5)) out << " PK" << s->text(5);
                if (s->int64(6)) out << " hidden=" << s->text(6);
                out << '\n';
            }
        }
        {
            std::vector<std::string> fks;
            auto s = db.prepare(
                "SELECT \"from\", \"table\", \"to\", on_update, on_delete, match FROM pragma_foreign_key_list(?1)");
            s->bind_all(table);
            // The target column is NULL when the key names only its parent table, which prints as
            // parent(NULL).
            while (*s->step())
                fks.push_back(table + ": fk " + s->text(0) + " -> " + s->text(1) + "(" + text_or_null(*s, 2) +
                              ") on update " + s->text(3) + " on delete " + s->text(4) + " match " + s->text(5));
            std::sort(fks.begin(), fks.end());
            for (const auto& f : fks) out << f << '\n';
        }
        for (const auto& check : check_clauses(sql)) out << table << ": check " << check << '\n';
    }
    std::vector<std::pair<std::string, std::string>> indexes;
    {
        // No name filter here: the automatic indexes behind UNIQUE constraints are how those
        // constraints enter the description.
        auto s = db.prepare("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' ORDER BY name");
        while (*s->step()) indexes.emplace_back(s->text(0), s->text(1));
    }
    for (const auto& [index, table] : indexes) {
        out << "index " << index << " on " << table << '(';
        {
            auto s = db.prepare("SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
            s->bind_all(index);
            bool first = true;
            while (*s->step()) {
                out << (first ? "" : ", ") << s->text(0);
                first = false;
            }
        }
        out << ')';
        auto s = db.prepare("SELECT \"unique\", origin, partial FROM pragma_index_list(?1) WHERE name = ?2");
        s->bind_all(table, index);
        if (*s->step()) out << " unique=" << s->text(0) << " origin=" << s->text(1) << " partial=" << s->text(2);
        out << '\n';
    }
    return out.str();
}

std::string expected_schema_description() {
    const auto file = std::filesystem::path(TAVRINE_SOURCE_DIR) / "tests" / "db" / "expected_schema.sql";
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    auto db = Db::open(":memory:");
    if (!db) throw std::runtime_error(db.error());
    if (auto s = (*db)->exec(text.str().c_str()); !s) throw std::runtime_error("expected_schema.sql: " + s.error());
    return describe_schema(**db);
}

}  // namespace tavrine::testing
