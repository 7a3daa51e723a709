// The shopping list: things to buy with a free-text note and a bought mark. Each command runs its
// statements one by one under the connection lock; a write is one statement, so it lands whole.
#include "commands/lists/shopping_list.h"

#include <vector>

#include "lib/text_case.h"
#include "commands/lists/register.h"
#include "db/row_reader.h"
#include "db/row_found.h"

namespace tavrine {
namespace {

// Shared start of both selects; callers append a clause that begins with a space. The column order
// must match the indexes in read_item.
constexpr const char* kItemColumns = "SELECT id, name, is_checked, note, created_at FROM shopping_list_items";

Result<ShoppingListItem> read_item(const Stmt& row) {
    ShoppingListItem item;
    RowReader r(row);
    r.int64(0, item.id).text(1, item.name).int64(2, item.is_checked).opt_text(3, item.note).text(4, item.created_at);
    TAV_TRY(r.status());
    return item;
}

// Writes return their result through this, so the caller gets the row as stored rather than an
// echo of the payload. An id without a row gives the kNoRows error.
Result<ShoppingListItem> load_item(Db& db, std::int64_t id) {
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kItemColumns) + " WHERE id = ?1"));
    stmt.bind(1, id);
    TAV_ASSIGN(bool found, stmt.step());
    if (!found) return Error{Db::kNoRows};
    return read_item(stmt);
}

// Runs before any statement, so a refused name writes nothing. "  milk " is stored as "milk", and
// a name of white space alone is an error.
Result<std::string> item_name(const CreateShoppingItemPayload& payload) {
    std::string name(trim_white_space(payload.name));
    if (name.empty()) return Error{"Item name cannot be empty"};
    return name;
}

Result<std::vector<ShoppingListItem>> get_shopping_items(Db& db) {
    // Items still to buy come first, and within each group the highest id leads.
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kItemColumns) + " ORDER BY is_checked ASC, id DESC"));
    std::vector<ShoppingListItem> items;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) return items;
        TAV_ASSIGN(ShoppingListItem item, read_item(stmt));  // one unreadable row fails the whole list
        items.push_back(std::move(item));
    }
}

// The insert names neither is_checked nor created_at; the table supplies them and load_item reads
// them back.
Result<ShoppingListItem> create_shopping_item(Db& db, const CreateShoppingItemPayload& payload) {
    TAV_ASSIGN(const std::string name, item_name(payload));
    if (auto s = db.run("INSERT INTO shopping_list_items (name, note) VALUES (?1, ?2)", name, payload.note); !s)
        return Error{"Failed to create shopping item: " + s.error()};
    // The row id is the connection's latest insert, so no other insert may come between.
    return load_item(db, db.last_insert_rowid());
}

// Replaces name and note together, the note exactly as sent; the bought mark and creation time
// stay as they are.
Result<ShoppingListItem> update_shopping_item(Db& db, std::int64_t id, const CreateShoppingItemPayload& payload) {
    TAV_ASSIGN(const std::string name, item_name(payload));
    if (auto s = db.run("UPDATE shopping_list_items SET name = ?1, note = ?2 WHERE id = ?3", name, payload.note, id); !s)
        return Error{"Failed to update shopping item: " + s.error()};
    // An UPDATE that matches no row still succeeds, so an unknown id has to be caught here, before
    // the row is read back.
    TAV_TRY(row_was_there(db, "Shopping item"));
    return load_item(db, id);
}

Result<ShoppingListItem> toggle_shopping_item(Db& db, std::int64_t id) {
    // Flipped inside the statement, without reading the row first: 0 becomes 1 and 1 becomes 0.
    // This relies on the column holding just those two values.
    if (auto s = db.run("UPDATE shopping_list_items SET is_checked = 1 - is_checked WHERE id = ?1", id); !s)
        return Error{"Failed to toggle shopping item: " + s.error()};
    TAV_TRY(row_was_there(db, "Shopping item"));
    return load_item(db, id);
}

Status delete_shopping_item(Db& db, std::int64_t id) {
    if (auto s = db.run("DELETE FROM shopping_list_items WHERE id = ?1", id); !s)
        return Error{"Failed to delete shopping item: " + s.error()};
    return row_was_there(db, "Shopping item");
}

// Unlike deletion by id, this does not check whether a row was removed: with nothing marked as
// bought it still succeeds.
Status clear_completed_shopping_items(Db& db) {
    if (auto s = db.run("DELETE FROM shopping_list_items WHERE is_checked = 1"); !s)
        return Error{"Failed to clear completed shopping items: " + s.error()};
    return {};
}

}  // namespace

void register_shopping_list(CommandTable& table) {
    table.sync("get_shopping_items", needs_db, get_shopping_items);
    table.sync("create_shopping_item", needs_db, Arg<CreateShoppingItemPayload>{"payload"},
               create_shopping_item);
    // The Arg entries stand in the order of the handler's parameters after the connection: id,
    // then payload.
    table.sync("update_shopping_item", needs_db, Arg<std::int64_t>{"id"}, Arg<CreateShoppingItemPayload>{"payload"},
               update_shopping_item);
    table.sync("toggle_shopping_item", needs_db, Arg<std::int64_t>{"id"}, toggle_shopping_item);
    table.sync("delete_shopping_item", needs_db, Arg<std::int64_t>{"id"}, delete_shopping_item);
    table.sync("clear_completed_shopping_items", needs_db, clear_completed_shopping_items);
}

}  // namespace tavrine
