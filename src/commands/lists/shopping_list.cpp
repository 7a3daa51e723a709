// The shopping list: things to buy with a free-text note and a bought mark. Each command runs its
// statements one by one under the connection lock; a write is one statement, so it lands whole.
#include "commands/lists/shopping_list.h"

#include <vector>

#include "commands/core/text_case.h"
#include "commands/lists/register.h"

namespace tavrine {
namespace {

constexpr const char* kItemColumns = "SELECT id, name, is_checked, note, created_at FROM shopping_list_items";

ShoppingListItem read_item(const Stmt& row) {
    return ShoppingListItem{row.int64(0), row.text(1), row.int64(2), row.opt_text(3), row.text(4)};
}

Result<ShoppingListItem> load_item(Db& db, std::int64_t id) {
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kItemColumns) + " WHERE id = ?1"));
    stmt.bind(1, id);
    TAV_ASSIGN(bool found, stmt.step());
    if (!found) return Error{Db::kNoRows};
    return read_item(stmt);
}

Result<std::string> item_name(const CreateShoppingItemPayload& payload) {
    std::string name(trim_white_space(payload.name));
    if (name.empty()) return Error{"Item name cannot be empty"};
    return name;
}

Result<std::vector<ShoppingListItem>> get_shopping_items(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kItemColumns) + " ORDER BY is_checked ASC, id DESC"));
    std::vector<ShoppingListItem> items;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) return items;
        items.push_back(read_item(stmt));
    }
}

Result<ShoppingListItem> create_shopping_item(Db& db, const CreateShoppingItemPayload& payload) {
    TAV_ASSIGN(const std::string name, item_name(payload));
    if (auto s = db.run("INSERT INTO shopping_list_items (name, note) VALUES (?1, ?2)", name, payload.note); !s)
        return Error{"Failed to create shopping item: " + s.error()};
    return load_item(db, db.last_insert_rowid());
}

Result<ShoppingListItem> update_shopping_item(Db& db, std::int64_t id, const CreateShoppingItemPayload& payload) {
    TAV_ASSIGN(const std::string name, item_name(payload));
    if (auto s = db.run("UPDATE shopping_list_items SET name = ?1, note = ?2 WHERE id = ?3", name, payload.note, id); !s)
        return Error{"Failed to update shopping item: " + s.error()};
    return load_item(db, id);
}

Result<ShoppingListItem> toggle_shopping_item(Db& db, std::int64_t id) {
    if (auto s = db.run("UPDATE shopping_list_items SET is_checked = 1 - is_checked WHERE id = ?1", id); !s)
        return Error{"Failed to toggle shopping item: " + s.error()};
    return load_item(db, id);
}

Status delete_shopping_item(Db& db, std::int64_t id) {
    if (auto s = db.run("DELETE FROM shopping_list_items WHERE id = ?1", id); !s)
        return Error{"Failed to delete shopping item: " + s.error()};
    return {};
}

Status clear_completed_shopping_items(Db& db) {
    if (auto s = db.run("DELETE FROM shopping_list_items WHERE is_checked = 1"); !s)
        return Error{"Failed to clear completed shopping items: " + s.error()};
    return {};
}

// Runs `fn` with the locked connection.
template <class F>
auto locked(F fn) {
    return [fn](AppState& state, auto... args) {
        auto db = state.conn();
        return fn(*db, args...);
    };
}

}  // namespace

void register_shopping_list(CommandTable& table) {
    table.sync("get_shopping_items", needs_state, locked(get_shopping_items));
    table.sync("create_shopping_item", needs_state, Arg<CreateShoppingItemPayload>{"payload"},
               locked(create_shopping_item));
    table.sync("update_shopping_item", needs_state, Arg<std::int64_t>{"id"}, Arg<CreateShoppingItemPayload>{"payload"},
               locked(update_shopping_item));
    table.sync("toggle_shopping_item", needs_state, Arg<std::int64_t>{"id"}, locked(toggle_shopping_item));
    table.sync("delete_shopping_item", needs_state, Arg<std::int64_t>{"id"}, locked(delete_shopping_item));
    table.sync("clear_completed_shopping_items", needs_state, locked(clear_completed_shopping_items));
}

}  // namespace tavrine
