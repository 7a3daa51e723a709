#include "commands/maintenance/restore_book.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "commands/core/pin_hash.h"
#include "commands/maintenance/chosen_book.h"
#include "commands/maintenance/restore_checks.h"
#include "commands/maintenance/restore_rows.h"
#include "db/book_check.h"
#include "db/migrations.h"
#include "lib/text_case.h"

namespace tavrine {

namespace fs = std::filesystem;

namespace {

// Every name spliced into SQL here is one of this program's own tables or columns, read from the book
// its migrations made; nothing of the chosen file is.
std::string quoted_name(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + '"';
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Error not_ours(const std::string& reason) { return Error{std::string(kNotTavrineBackup) + ": " + reason}; }

// Statements that run once for one table or one check: none of them is kept in the statement cache.
template <class... T>
Status run_once(Db& db, const std::string& sql, const T&... values) {
    TAV_ASSIGN(Stmt stmt, db.prepare_once(sql));
    stmt.bind_all(values...);
    return stmt.run();
}

template <class Row, class... T>
Status each_row(Db& db, const std::string& sql, Row row, const T&... values) {
    TAV_ASSIGN(Stmt stmt, db.prepare_once(sql));
    stmt.bind_all(values...);
    while (true) {
        TAV_ASSIGN(const bool more, stmt.step());
        if (!more) return {};
        TAV_TRY(row(stmt));
    }
}

struct Column {
    std::string name;
    std::string declared;  // upper case
};

struct Table {
    std::string name;
    std::vector<Column> columns;
};

// The tables of the program's schema that hold data, by name; schema_migrations is the book's own record
// of the migrations that made it.
Result<std::vector<Table>> program_tables(Db& book) {
    std::vector<Table> tables;
    TAV_TRY(each_row(book,
                     "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
                     " AND name <> 'schema_migrations' ORDER BY name",
                     [&](const Stmt& s) -> Status {
                         tables.push_back({s.text(0), {}});
                         return {};
                     }));
    for (Table& table : tables)
        TAV_TRY(each_row(book, "SELECT name, upper(type) FROM pragma_table_info(?1, 'main') ORDER BY cid",
                         [&](const Stmt& s) -> Status {
                             table.columns.push_back({s.text(0), s.text(1)});
                             return {};
                         },
                         table.name));
    return tables;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

// The staged copy has every table of the program as an ordinary table, with every column the program
// reads. Tables and columns of its own are left behind.
Status staged_has_every_table(Db& book, const std::vector<Table>& tables) {
    std::vector<std::string> missing;
    for (const Table& table : tables) {
        TAV_ASSIGN(Stmt kind, book.prepare_once("SELECT type FROM pragma_table_list WHERE schema = 'staged' AND name = ?1 "
                                                "COLLATE NOCASE"));
        kind.bind_all(table.name);
        TAV_ASSIGN(const bool found, kind.step());
        if (!found) {
            missing.push_back(table.name);
            continue;
        }
        if (kind.text(0) != "table") return not_ours("the table " + table.name + " is not an ordinary table of this program");
    }
    if (missing.size() == 1) return not_ours("it lacks the table " + missing.front());
    if (!missing.empty()) return not_ours("it lacks the tables " + joined(missing));
    for (const Table& table : tables) {
        std::set<std::string> present;
        TAV_TRY(each_row(book, "SELECT name FROM pragma_table_xinfo(?1, 'staged')",
                         [&](const Stmt& s) -> Status {
                             present.insert(lowered(s.text(0)));
                             return {};
                         },
                         table.name));
        for (const Column& column : table.columns)
            if (!present.count(lowered(column.name)))
                return not_ours("the table " + table.name + " lacks the column " + column.name);
    }
    return {};
}

std::string column_list(const Table& table) {
    std::string out;
    for (const Column& c : table.columns) out += (out.empty() ? "" : ", ") + quoted_name(c.name);
    return out;
}

// The first row of the staged table the program's schema refuses, tried one by one after the copy of
// the whole table failed with `why`. Rows go in until it is found; the transaction is rolled back anyway.
Error first_refused_row(Db& book, const Table& table, const std::string& insert, const std::string& why) {
    const Error whole = not_ours("the rows of the table " + table.name + " do not fit this program's schema (" + why + ")");
    auto ids = book.prepare_once("SELECT rowid FROM staged." + quoted_name(table.name) + " ORDER BY rowid");
    auto one = book.prepare_once(insert + " WHERE rowid = ?1");
    if (!ids || !one) return whole;
    while (true) {
        auto more = ids->step();
        if (!more || !*more) return whole;
        const std::int64_t id = ids->int64(0);
        sqlite3_reset(one->raw());
        one->bind(1, id);
        if (auto s = one->run(); !s)
            return not_ours("the row " + std::to_string(id) + " of the table " + table.name +
                            " does not fit this program's schema (" + s.error() + ")");
    }
}

Status copy_table(Db& book, const Table& table) {
    const std::string columns = column_list(table);
    const std::string insert = "INSERT INTO main." + quoted_name(table.name) + " (" + columns + ") SELECT " + columns +
                               " FROM staged." + quoted_name(table.name);
    if (auto s = run_once(book, insert); !s) return first_refused_row(book, table, insert, s.error());
    return {};
}

// Raises the counter of `table` in `schema`'s sqlite_sequence to at least `seq`.
Status raise_counter(Db& book, const std::string& table, std::int64_t seq) {
    TAV_TRY(run_once(book,
                     "INSERT INTO main.sqlite_sequence (name, seq) SELECT ?1, ?2"
                     " WHERE NOT EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE name = ?1)",
                     table, seq));
    return run_once(book, "UPDATE main.sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2", table, seq);
}

// The staged copy's counters carry over where they stand higher than the copied ids made them: an id
// that file once handed out is not handed out again either. A counter past what the page reads exactly
// would hand out ids the page cannot tell apart.
Status carry_staged_counters(Db& book, const std::vector<Table>& tables) {
    bool has_counters = false;
    TAV_TRY(each_row(book, "SELECT 1 FROM staged.sqlite_master WHERE name = 'sqlite_sequence'", [&](const Stmt&) -> Status {
        has_counters = true;
        return {};
    }));
    if (!has_counters) return {};
    for (const Table& table : tables) {
        TAV_ASSIGN(Stmt stmt, book.prepare_once("SELECT typeof(seq), seq FROM staged.sqlite_sequence WHERE name = ?1 "
                                                "COLLATE NOCASE ORDER BY seq DESC LIMIT 1"));
        stmt.bind_all(table.name);
        TAV_ASSIGN(const bool found, stmt.step());
        if (!found) continue;
        if (stmt.text(0) != "integer") return not_ours("its id counter of the table " + table.name + " is not a whole number");
        const std::int64_t seq = stmt.int64(1);
        if (seq > kLargestShownId)
            return not_ours("its id counter of the table " + table.name + " stands at " + std::to_string(seq) +
                            ", past the largest id the program shows exactly");
        TAV_TRY(raise_counter(book, table.name, seq));
    }
    return {};
}

Status copy_rows(Db& book, const std::vector<Table>& tables) {
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(book));
    // The migrations wrote their default rows; the file's own rows take their place.
    for (const Table& table : tables) TAV_TRY(run_once(book, "DELETE FROM main." + quoted_name(table.name)));
    TAV_TRY(run_once(book, "DELETE FROM main.sqlite_sequence"));
    for (const Table& table : tables) TAV_TRY(copy_table(book, table));
    TAV_TRY(carry_staged_counters(book, tables));
    return txn.commit();
}

// Every reference of the program's foreign keys resolves (they were off while the tables were copied,
// in whatever order).
Status check_foreign_keys(Db& book) {
    TAV_ASSIGN(Stmt stmt, book.prepare_once("SELECT \"table\", rowid, parent FROM pragma_foreign_key_check"));
    TAV_ASSIGN(const bool found, stmt.step());
    if (!found) return {};
    return not_ours("the row " + (stmt.is_null(1) ? std::string("?") : stmt.text(1)) + " of the table " + stmt.text(0) +
                    " refers to a row of the table " + stmt.text(2) + " that does not exist");
}

// The storage classes a declared type is read as, with the reader's word for them.
struct Expected {
    std::vector<const char*> classes;
    const char* words;
};

const Expected* expected_for(const std::string& declared) {
    static const Expected kNumber{{"real", "integer", "null"}, "a number"};
    static const Expected kInteger{{"integer", "null"}, "an integer"};
    static const Expected kText{{"text", "null"}, "text"};
    if (declared == "REAL") return &kNumber;
    if (declared == "INTEGER") return &kInteger;
    if (declared == "TEXT") return &kText;
    return nullptr;
}

// The condition that `column` holds a class outside the expected ones, as a chain of comparisons: SQLite
// evaluates NOT IN over a list of three through a lookup table on every row, some three times slower.
std::string holds_other_class(const Column& column, const Expected& expected) {
    std::string out;
    for (const char* type : expected.classes)
        out += std::string(out.empty() ? "(" : " AND ") + "typeof(" + quoted_name(column.name) + ") <> '" + type + "'";
    return out + ")";
}

std::string class_words(const std::string& type) {
    if (type == "blob") return "a blob";
    if (type == "text") return "text";
    if (type == "real") return "a real";
    if (type == "integer") return "an integer";
    return "null";
}

// The program's tables are not STRICT: a column takes what its affinity cannot convert (a blob, text
// where a number belongs). The row reader would refuse such a value on every read of its table.
Status check_storage_classes(Db& book, const std::vector<Table>& tables) {
    for (const Table& table : tables) {
        // One pass over the table finds whether any column holds a wrong class; only then is each column
        // looked at alone, so that the answer names the first such column.
        std::string any_wrong;
        for (const Column& column : table.columns)
            if (const Expected* expected = expected_for(column.declared))
                any_wrong += (any_wrong.empty() ? "" : " OR ") + holds_other_class(column, *expected);
        if (any_wrong.empty()) continue;
        TAV_ASSIGN(Stmt screen, book.prepare_once("SELECT 1 FROM main." + quoted_name(table.name) + " WHERE " + any_wrong +
                                                  " LIMIT 1"));
        TAV_ASSIGN(const bool wrong, screen.step());
        if (!wrong) continue;
        for (const Column& column : table.columns) {
            const Expected* expected = expected_for(column.declared);
            if (!expected) continue;
            TAV_ASSIGN(Stmt stmt, book.prepare_once("SELECT rowid, typeof(" + quoted_name(column.name) + ") FROM main." +
                                                    quoted_name(table.name) + " WHERE " +
                                                    holds_other_class(column, *expected) + " LIMIT 1"));
            TAV_ASSIGN(const bool found, stmt.step());
            if (!found) continue;
            return not_ours("the column " + table.name + "." + column.name + " holds " + class_words(stmt.text(1)) +
                            " where " + expected->words + " is expected");
        }
    }
    return {};
}

Status check_ids(Db& book, const std::vector<Table>& tables) {
    for (const Table& table : tables) {
        TAV_ASSIGN(Stmt stmt, book.prepare_once("SELECT rowid FROM main." + quoted_name(table.name) +
                                                " WHERE rowid > ?1 OR rowid < -?1 LIMIT 1"));
        stmt.bind_all(kLargestShownId);
        TAV_ASSIGN(const bool found, stmt.step());
        if (found)
            return not_ours("the row " + stmt.text(0) + " of the table " + table.name +
                            " has an id past the largest the program shows exactly");
    }
    return {};
}

bool bcrypt_alphabet(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '/'; }

// "$2a$", "$2b$" or "$2y$", a two-digit cost the PIN check accepts, "$", then 53 characters of bcrypt's
// alphabet (the salt and the hash).
bool well_formed_pin_hash(const std::string& hash) {
    if (hash.size() != 60 || hash.compare(0, 2, "$2") != 0 || (hash[2] != 'a' && hash[2] != 'b' && hash[2] != 'y') ||
        hash[3] != '$' || hash[6] != '$' || !std::isdigit(static_cast<unsigned char>(hash[4])) ||
        !std::isdigit(static_cast<unsigned char>(hash[5])))
        return false;
    const int cost = (hash[4] - '0') * 10 + (hash[5] - '0');
    if (cost < kMinPinHashCost || cost > kMaxPinHashCost) return false;
    return std::all_of(hash.begin() + 7, hash.end(), bcrypt_alphabet);
}

// A PIN hash no PIN can match would count every try toward the lock-out, for good.
Status check_pin_hash(Db& book) {
    return each_row(book, "SELECT id, pin_hash FROM main.app_settings WHERE pin_hash IS NOT NULL", [](const Stmt& s) -> Status {
        const std::string hash = s.text(1);
        if (trim_white_space(hash).empty() || well_formed_pin_hash(hash)) return {};
        return not_ours("the row " + s.text(0) + " of the table app_settings holds a PIN hash that no PIN can match");
    });
}

// check_foreign_keys, check_storage_classes, check_money_figures and rebuild_balances have held the book
// to its references and to the money bound already.
Status check_book_agrees(Db& book) {
    const std::vector<BookDisagreement> found =
        check_book(book, 1, FiguresSetByHand::Skipped, KeysAndBounds::CheckedBefore);
    if (found.empty()) return {};
    return not_ours(found.front().text);
}

}  // namespace

Status build_restored_book(const fs::path& staged, const fs::path& book_path, std::int64_t page_size) {
    const auto failed = [](const std::string& why) { return Error{"Failed to stage backup file: " + why}; };
    auto opened = Db::open(book_path.string());
    if (!opened) return failed(opened.error());
    Db& book = **opened;
    if (auto s = distrust_schema(book); !s) return Error{"Restore aborted: " + s.error()};
    // Before the first table: a WAL book takes pages of its own size only.
    if (auto s = run_once(book, "PRAGMA page_size = " + std::to_string(page_size)); !s) return failed(s.error());
    if (auto s = migrate_to(book, kSchemaVersion); !s) return failed(s.error());
    // The tables are copied in any order, a row before the row it refers to; the references are checked
    // once all are in. The migrations leave the foreign keys on.
    if (auto s = book.exec("PRAGMA foreign_keys = OFF;"); !s) return failed(s.error());
    TAV_ASSIGN(const std::vector<Table> tables, program_tables(book));
    // The staged copy has this book's text encoding (the chosen file was held to it), so it attaches.
    if (auto s = run_once(book, "ATTACH DATABASE ?1 AS staged", staged.string()); !s) return failed(s.error());
    Status copied = staged_has_every_table(book, tables);
    if (copied) copied = copy_rows(book, tables);
    if (auto s = run_once(book, "DETACH DATABASE staged"); !s && copied) return failed(s.error());
    TAV_TRY(copied);

    if (auto s = check_references(book); !s) return not_ours(s.error());
    TAV_TRY(check_foreign_keys(book));
    TAV_TRY(check_storage_classes(book, tables));
    TAV_TRY(check_ids(book, tables));
    TAV_TRY(check_pin_hash(book));
    if (auto s = check_money_figures(book); !s) return not_ours(s.error());
    if (auto s = rebuild_balances(book); !s) return not_ours(s.error());
    return check_book_agrees(book);
}

Status keep_live_counters(Db& live, const fs::path& book_path) {
    TAV_ASSIGN(auto book, Db::open(book_path.string()));
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(*book));
    TAV_ASSIGN(Stmt stmt, live.prepare_once("SELECT name, seq FROM main.sqlite_sequence WHERE typeof(seq) = 'integer'"));
    while (true) {
        TAV_ASSIGN(const bool row, stmt.step());
        if (!row) break;
        TAV_TRY(raise_counter(*book, stmt.text(0), stmt.int64(1)));
    }
    return txn.commit();
}

}  // namespace tavrine
