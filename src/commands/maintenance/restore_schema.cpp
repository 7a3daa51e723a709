#include "commands/maintenance/restore_schema.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "commands/maintenance/check_clauses.h"
#include "db/migrations.h"

namespace tavrine {

namespace {

// One table as the pragmas describe it. Columns are compared by name, not position: an earlier release
// that stopped half-way through a migration may have added its columns in another order.
struct TableShape {
    std::string kind;                            // pragma_table_list: type, WITHOUT ROWID, STRICT
    std::map<std::string, std::string> columns;  // name -> type, NOT NULL, default, key position, hidden
    std::map<std::string, std::string> declared_types;
    std::vector<std::string> foreign_keys;  // sorted
    std::vector<std::string> checks;        // the CHECK clauses of its CREATE TABLE text, sorted
};

struct SchemaShape {
    std::map<std::string, TableShape> tables;
    std::map<std::string, std::string> indexes;  // name -> table, key columns, uniqueness, origin, partial
    std::map<std::string, std::string> triggers;  // name -> its SQL with white space collapsed
    std::map<std::string, std::string> views;
};

std::string collapsed(const std::string& sql) {
    std::string out;
    bool space = false;
    for (const char c : sql) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::string text_or_null(const Stmt& s, int col) { return s.is_null(col) ? "NULL" : s.text(col); }

// Runs `sql` with `name` bound to ?1 and hands each row to `row`.
template <class Row>
Status each_row(Db& db, const char* sql, const std::string& name, Row row) {
    TAV_ASSIGN(Stmt stmt, db.prepare(sql));
    stmt.bind_all(name);
    while (true) {
        TAV_ASSIGN(const bool more, stmt.step());
        if (!more) return {};
        row(stmt);
    }
}

Status read_table(Db& db, const std::string& name, TableShape& table) {
    TAV_TRY(each_row(db, "SELECT type, wr, strict FROM pragma_table_list(?1) WHERE schema = 'main'", name,
                     [&](const Stmt& s) { table.kind = s.text(0) + " wr=" + s.text(1) + " strict=" + s.text(2); }));
    TAV_TRY(each_row(db, "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1)", name,
                     [&](const Stmt& s) {
                         table.columns[s.text(0)] = s.text(1) + " notnull=" + s.text(2) + " default=" +
                                                    text_or_null(s, 3) + " pk=" + s.text(4) + " hidden=" + s.text(5);
                         table.declared_types[s.text(0)] = s.text(1);
                     }));
    TAV_TRY(each_row(db, "SELECT \"from\", \"table\", \"to\", on_update, on_delete, match FROM pragma_foreign_key_list(?1)",
                     name, [&](const Stmt& s) {
                         table.foreign_keys.push_back(s.text(0) + " -> " + s.text(1) + "(" + text_or_null(s, 2) +
                                                      ") on update " + s.text(3) + " on delete " + s.text(4) +
                                                      " match " + s.text(5));
                     }));
    std::sort(table.foreign_keys.begin(), table.foreign_keys.end());
    return {};
}

Status read_index(Db& db, const std::string& name, const std::string& table, std::string& out) {
    out = "on " + table + "(";
    bool first = true;
    TAV_TRY(each_row(db, "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno", name,
                     [&](const Stmt& s) {
                         out += (first ? "" : ", ") + text_or_null(s, 0) + (s.int64(1) ? " DESC" : "") + " " +
                                text_or_null(s, 2);
                         first = false;
                     }));
    out += ")";
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT \"unique\", origin, partial FROM pragma_index_list(?1) WHERE name = ?2"));
    stmt.bind_all(table, name);
    TAV_ASSIGN(const bool row, stmt.step());
    if (row) out += " unique=" + stmt.text(0) + " origin=" + stmt.text(1) + " partial=" + stmt.text(2);
    return {};
}

// The whole schema of `db`, SQLite's own tables (sqlite_sequence, sqlite_stat1) left out; with
// `names_of_interest`, the details only of the tables and indexes named in either of them.
Result<SchemaShape> read_shape(Db& db, const SchemaShape* names_of_interest, const SchemaShape* more_names = nullptr) {
    const auto wanted = [&](const auto SchemaShape::*list, const std::string& name) {
        return !names_of_interest || (names_of_interest->*list).count(name) || (more_names && (more_names->*list).count(name));
    };
    struct Object {
        std::string type, name, table, sql;
    };
    std::vector<Object> objects;
    {
        TAV_ASSIGN(Stmt stmt, db.prepare("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                         "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' OR type <> 'table'"));
        while (true) {
            TAV_ASSIGN(const bool row, stmt.step());
            if (!row) break;
            objects.push_back({stmt.text(0), stmt.text(1), stmt.text(2), stmt.text(3)});
        }
    }
    SchemaShape shape;
    for (const Object& o : objects) {
        if (o.type == "table") shape.tables[o.name];
        else if (o.type == "index") shape.indexes[o.name];
        else if (o.type == "trigger") shape.triggers[o.name] = collapsed(o.sql);
        else if (o.type == "view") shape.views[o.name] = collapsed(o.sql);
    }
    // Details only of what the reference has too: an unknown table is refused by its name alone, and
    // its pragmas may not even read (a virtual table of a module this program lacks).
    for (const Object& o : objects) {
        if (o.type == "table" && wanted(&SchemaShape::tables, o.name)) {
            TAV_TRY(read_table(db, o.name, shape.tables[o.name]));
            shape.tables[o.name].checks = check_clauses(o.sql);
        }
        if (o.type == "index" && wanted(&SchemaShape::indexes, o.name))
            TAV_TRY(read_index(db, o.name, o.table, shape.indexes[o.name]));
    }
    return shape;
}

// What migrations 1..version make, built once per version on an empty in-memory database.
Result<const SchemaShape*> reference_for(int version) {
    static std::mutex mutex;
    static std::map<int, SchemaShape> built;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = built.find(version); it != built.end()) return &it->second;
    TAV_ASSIGN(auto db, Db::open(":memory:"));
    TAV_TRY(migrate_to(*db, version));
    TAV_ASSIGN(SchemaShape shape, read_shape(*db, nullptr));
    return &built.emplace(version, std::move(shape)).first->second;
}

template <class Map>
std::vector<std::string> keys_missing_from(const Map& wanted, const Map& present) {
    std::vector<std::string> missing;
    for (const auto& [name, value] : wanted)
        if (!present.count(name)) missing.push_back(name);
    return missing;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

// "tables", "triggers", "indexes".
std::string plural(const char* what) {
    const std::string word(what);
    return word + (word.ends_with('x') ? "es" : "s");
}

Error lacks(const char* what, const std::vector<std::string>& names) {
    if (names.size() == 1) return Error{std::string("it lacks the ") + what + " " + names.front()};
    return Error{"it lacks the " + plural(what) + " " + joined(names)};
}

Error not_made(const char* what, const std::vector<std::string>& names) {
    const std::string article = what[0] == 'i' ? "an " : "a ";
    if (names.size() == 1) return Error{"it has " + article + what + " " + names.front() + " that this program does not make"};
    return Error{"it has the " + plural(what) + " " + joined(names) + " that this program does not make"};
}

// `later` is the current schema: a column, table or index that a later migration makes, exactly as it
// makes it, is what an earlier release that stopped half-way through that migration left behind (the
// runner skips what exists already), so it is no reason to refuse the file.
Status compare_table(const std::string& name, const TableShape& want, const TableShape* later, const TableShape& have) {
    if (have.kind != want.kind) return Error{"the table " + name + " is not an ordinary table of this program"};
    for (const auto& [column, description] : want.columns) {
        const auto it = have.columns.find(column);
        if (it == have.columns.end()) return Error{"the table " + name + " lacks the column " + column};
        if (it->second != description)
            return Error{"the column " + name + "." + column + " is not declared as this program declares it"};
    }
    for (const auto& [column, description] : have.columns) {
        if (want.columns.count(column)) continue;
        const bool made_later = later && later->columns.count(column) && later->columns.at(column) == description;
        if (!made_later) return Error{"the table " + name + " has a column " + column + " that this program does not make"};
    }
    if (have.foreign_keys != want.foreign_keys)
        return Error{"the foreign keys of the table " + name + " are not those this program makes"};
    if (have.checks != want.checks)
        return Error{"the CHECK constraints of the table " + name + " are not those this program makes"};
    return {};
}

const TableShape* table_in(const SchemaShape& shape, const std::string& name) {
    const auto it = shape.tables.find(name);
    return it == shape.tables.end() ? nullptr : &it->second;
}

// Objects by their SQL text (triggers and views; this program makes none today).
Status compare_by_text(const char* what, const std::map<std::string, std::string>& want,
                       const std::map<std::string, std::string>& have) {
    if (const auto extra = keys_missing_from(have, want); !extra.empty()) return not_made(what, extra);
    if (const auto missing = keys_missing_from(want, have); !missing.empty()) return lacks(what, missing);
    for (const auto& [name, sql] : want)
        if (have.at(name) != sql) return Error{"the " + std::string(what) + " " + name + " is not the one this program makes"};
    return {};
}

Status compare(const SchemaShape& want, const SchemaShape& later, const SchemaShape& have) {
    TAV_TRY(compare_by_text("trigger", want.triggers, have.triggers));
    TAV_TRY(compare_by_text("view", want.views, have.views));
    if (const auto missing = keys_missing_from(want.tables, have.tables); !missing.empty()) return lacks("table", missing);
    std::vector<std::string> extra;
    for (const auto& [name, table] : have.tables) {
        if (want.tables.count(name)) continue;
        const TableShape* made_later = table_in(later, name);
        if (!made_later || !compare_table(name, *made_later, nullptr, table)) extra.push_back(name);
    }
    if (!extra.empty()) return not_made("table", extra);
    for (const auto& [name, table] : want.tables) TAV_TRY(compare_table(name, table, table_in(later, name), have.tables.at(name)));
    extra.clear();
    for (const auto& [name, description] : have.indexes) {
        if (want.indexes.count(name)) continue;
        const auto made_later = later.indexes.find(name);
        if (made_later == later.indexes.end() || made_later->second != description) extra.push_back(name);
    }
    if (!extra.empty()) return not_made("index", extra);
    if (const auto missing = keys_missing_from(want.indexes, have.indexes); !missing.empty()) return lacks("index", missing);
    for (const auto& [name, description] : want.indexes)
        if (have.indexes.at(name) != description) return Error{"the index " + name + " is not the one this program makes"};
    return {};
}

// The names come from the reference schema, that is from this program's own migrations.
std::string quoted(const std::string& text, char quote) {
    std::string out(1, quote);
    for (const char c : text) out += c == quote ? std::string(2, c) : std::string(1, c);
    return out + quote;
}
std::string quoted_name(const std::string& name) { return quoted(name, '"'); }

// The storage classes a declared type is read as, with the reader's word for them.
struct Expected {
    const char* classes;  // for typeof(...) NOT IN (...)
    const char* words;
};

const Expected* expected_for(std::string declared) {
    static const Expected kNumber{"'real', 'integer', 'null'", "a number"};
    static const Expected kInteger{"'integer', 'null'", "an integer"};
    static const Expected kText{"'text', 'null'", "text"};
    for (char& c : declared) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (declared == "REAL") return &kNumber;
    if (declared == "INTEGER") return &kInteger;
    if (declared == "TEXT") return &kText;
    return nullptr;
}

const char* class_words(const std::string& type) {
    if (type == "blob") return "a blob";
    if (type == "text") return "text";
    if (type == "real") return "a real";
    if (type == "integer") return "an integer";
    return "null";
}

}  // namespace

Status compare_with_migrated_schema(Db& db, int version) {
    TAV_ASSIGN(const SchemaShape* want, reference_for(version));
    TAV_ASSIGN(const SchemaShape* later, reference_for(kSchemaVersion));
    auto have = read_shape(db, want, later);
    if (!have) return Error{"its schema cannot be read (" + have.error() + ")"};
    return compare(*want, *later, *have);
}

Status check_column_types(Db& db) {
    TAV_ASSIGN(const SchemaShape* want, reference_for(kSchemaVersion));
    for (const auto& [table, shape] : want->tables) {
        // One pass over the table: the first row with a stray value names its column and storage class.
        std::string which, where;
        for (const auto& [column, declared] : shape.declared_types) {
            const Expected* expected = expected_for(declared);
            if (!expected) continue;
            const std::string test = "typeof(" + quoted_name(column) + ") NOT IN (" + expected->classes + ")";
            which += " WHEN " + test + " THEN " + quoted(column, '\'') + " || char(9) || typeof(" + quoted_name(column) + ") || char(9) || " +
                     quoted(expected->words, '\'');
            where += (where.empty() ? "" : " OR ") + test;
        }
        if (where.empty()) continue;
        const std::string sql = "SELECT CASE" + which + " END FROM " + quoted_name(table) + " WHERE " + where + " LIMIT 1";
        TAV_ASSIGN(Stmt stmt, db.prepare(sql));
        TAV_ASSIGN(const bool found, stmt.step());
        if (!found) continue;
        const std::string row = stmt.text(0);
        const auto tab1 = row.find('\t');
        const auto tab2 = row.find('\t', tab1 + 1);
        return Error{"the column " + table + "." + row.substr(0, tab1) + " holds " +
                     class_words(row.substr(tab1 + 1, tab2 - tab1 - 1)) + " where " + row.substr(tab2 + 1) +
                     " is expected"};
    }
    return {};
}

}  // namespace tavrine
