// Categories of income and expense, with parents. No database transaction: each statement commits on
// its own, and the connection lock held for the whole command keeps the guards and the write together.
#include <string>
#include <vector>

#include "commands/accounts/register.h"
#include "lib/text_case.h"
#include "db/row_reader.h"
#include "lib/errors.h"
#include "models/category.h"
#include "db/row_found.h"

namespace tavrine {
namespace {

// Both queries name the same six columns in the same order, which read_category reads by position,
// 0 to 5; change all three together. Sorting by kind puts "expense" ahead of "income", with names
// in order inside each kind.
constexpr const char* kSelectCategories =
    "SELECT id, name, kind, parent_id, icon, color FROM categories ORDER BY kind ASC, name ASC";
constexpr const char* kSelectCategoryById = "SELECT id, name, kind, parent_id, icon, color FROM categories WHERE id = ?1";

// A stored value of the wrong kind (a NULL name, say) fails the whole read; it is never coerced.
Result<Category> read_category(const Stmt& stmt) {
    Category c;
    TAV_ASSIGN(c.id, column_int64(stmt, 0));
    TAV_ASSIGN(c.name, column_text(stmt, 1));
    TAV_ASSIGN(c.kind, column_text(stmt, 2));
    // NULL means a category without a parent. It is tested first because the plain integer read is
    // meant for a stored number; parent_id then simply stays unset.
    if (!stmt.is_null(3)) {
        TAV_ASSIGN(c.parent_id, column_int64(stmt, 3));
    }
    TAV_ASSIGN(c.icon, column_opt_text(stmt, 4));
    TAV_ASSIGN(c.color, column_opt_text(stmt, 5));
    return c;
}

// One unreadable row fails the whole list, and the categories already collected are dropped with
// it.
Result<std::vector<Category>> list_categories(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare(kSelectCategories));
    std::vector<Category> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        TAV_ASSIGN(Category category, read_category(stmt));
        out.push_back(std::move(category));
    }
    return out;
}

// Used after a write to return the stored row. An id without a row is reported as an error, to
// which the callers add no lead of their own.
Result<Category> category_by_id(Db& db, std::int64_t id) {
    TAV_ASSIGN(Stmt stmt, db.prepare(kSelectCategoryById));
    stmt.bind(1, id);
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return Error{Db::kNoRows};
    return read_category(stmt);
}

// Name first, then kind: only the first failure is reported.
Result<std::string> validated_name(const CategoryPayload& payload) {
    std::string name(trim_white_space(payload.name));
    if (name.empty()) return Error{"Category name cannot be empty"};
    // Exact, lower-case comparison: "Income" is refused, not folded.
    if (payload.kind != "income" && payload.kind != "expense")
        return Error{"Category kind must be either 'income' or 'expense'"};
    // The trimmed name, which callers must write in place of payload.name.
    return name;
}

// Validates before writing, inserts, then reads the new row back, so the answer carries its id and
// the stored values.
Result<Category> create_category(Db& db, const CreateCategoryPayload& payload) {
    TAV_ASSIGN(std::string name, validated_name(payload));
    Status inserted = db.run("INSERT INTO categories (name, kind, parent_id, icon, color) VALUES (?1, ?2, ?3, ?4, ?5)",
                              name, payload.kind, payload.parent_id, payload.icon, payload.color);
    if (!inserted) return with_lead("Failed to create category: ", error_to_text(inserted.take_error()).text);
    // Nothing may be inserted between the INSERT and this call, or the id would belong to another
    // row.
    auto category = category_by_id(db, db.last_insert_rowid());
    if (!category) return error_to_text(category.take_error());
    return category;
}

Result<Category> update_category(Db& db, std::int64_t id, const UpdateCategoryPayload& payload) {
    TAV_ASSIGN(std::string name, validated_name(payload));
    // Only an update can name itself as parent; a category being created has no id yet that the
    // payload could refer to.
    if (payload.parent_id && *payload.parent_id == id) return Error{"A category cannot be its own parent"};
    // All five columns are overwritten, so a payload without a parent, icon or color clears the
    // stored one instead of keeping it.
    Status updated = db.run("UPDATE categories SET name = ?1, kind = ?2, parent_id = ?3, icon = ?4, color = ?5 WHERE id = ?6",
                             name, payload.kind, payload.parent_id, payload.icon, payload.color, id);
    if (!updated) return with_lead("Failed to update category: ", error_to_text(updated.take_error()).text);
    // Comes before the read so that an unknown id gets the answer about a missing category, not
    // the general one for a query without rows.
    TAV_TRY(row_was_there(db, "Category"));
    auto category = category_by_id(db, id);
    if (!category) return error_to_text(category.take_error());
    return category;
}

// A guard's count; a query that cannot run counts as 0 and lets the next guard (or the foreign key) decide.
std::int64_t count_or_zero(Db& db, const char* sql, std::int64_t id) {
    auto n = db.query_int64(sql, id);
    return n ? *n : 0;
}

// Three counts run in turn and the first one above 0 ends the call with its number in the message.
// A category with 3 transactions and 2 subcategories is refused for the 3 transactions only; the
// subcategories are mentioned once those are reassigned.
Status delete_category(Db& db, std::int64_t id) {
    if (auto n = count_or_zero(db, "SELECT COUNT(*) FROM transactions WHERE category_id = ?1", id); n > 0)
        return Error{"Cannot delete category because it is used in " + std::to_string(n) +
                     " transaction(s). Please reassign those transactions first."};
    if (auto n = count_or_zero(db, "SELECT COUNT(*) FROM recurring_rules WHERE category_id = ?1", id); n > 0)
        return Error{"Cannot delete category because it is used in " + std::to_string(n) +
                     " recurring rule(s). Please edit or delete those rules first."};
    if (auto n = count_or_zero(db, "SELECT COUNT(*) FROM categories WHERE parent_id = ?1", id); n > 0)
        return Error{"Cannot delete category because it has " + std::to_string(n) +
                     " subcategories. Please reassign or delete the subcategories first."};
    // Bills, budget lists and debt spending are refused here by the foreign keys.
    Status deleted = db.run("DELETE FROM categories WHERE id = ?1", id);
    // A foreign key refusal arrives here as a failed statement, so its text follows the lead
    // instead of one of the tailored messages above.
    if (!deleted) return with_lead("Failed to delete category: ", error_to_text(deleted.take_error()).text);
    // An unknown id passes the guards with counts of 0 and deletes nothing without an SQL error;
    // this check turns that into a failure.
    return row_was_there(db, "Category");
}

}  // namespace

// Argument order follows each handler's parameters after the database, so id comes before payload
// for the update. The quoted texts are the names callers send.
void register_categories(CommandTable& table) {
    table.sync("get_categories", needs_db, list_categories);
    table.sync("create_category", needs_db, Arg<CreateCategoryPayload>{"payload"}, create_category);
    table.sync("update_category", needs_db, Arg<std::int64_t>{"id"}, Arg<UpdateCategoryPayload>{"payload"},
               update_category);
    table.sync("delete_category", needs_db, Arg<std::int64_t>{"id"}, delete_category);
}

}  // namespace tavrine
