// The warranty tracker. Create and update answer from the whole list read back, so the countdown is
// computed in one place only; the list stays small.
#include "commands/lists/warranties.h"

#include <vector>

#include "lib/text_case.h"
#include "commands/lists/register.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "db/row_found.h"

namespace tavrine {
namespace {

// Inclusive: an expiry 30 days away counts as soon, 31 does not.
constexpr int kExpiringSoonDays = 30;

// Trims before testing, so a name of blanks alone is refused, and returns the trimmed text, which
// is what both create and update store.
Result<std::string> item_name(const std::string& given) {
    std::string name(trim_white_space(given));
    if (name.empty()) return Error{"Item name cannot be empty"};
    return name;
}

// Column numbers follow the SELECT in get_warranties, so a change to that column list must be made
// here too. The countdown fields are not read from the row; they keep their defaults until
// apply_countdown fills them.
Result<WarrantyItem> read_warranty(const Stmt& row) {
    WarrantyItem item;
    RowReader r(row);
    r.int64(0, item.id)
        .text(1, item.item_name)
        .opt_text(2, item.purchase_date)
        .opt_text(3, item.expires_on)
        .opt_int64(4, item.transaction_id)
        .opt_text(5, item.notes);
    TAV_TRY(r.status());
    return item;
}

// Dated rows first by the text of the date, undated ones last; one unreadable row fails the list.
Result<std::vector<WarrantyItem>> get_warranties(Db& db) {
    // SQLite sorts NULL before any text in ascending order, so the CASE key is what moves undated
    // rows to the end.
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, item_name, purchase_date, expires_on, transaction_id, notes "
                                     "FROM warranties ORDER BY CASE WHEN expires_on IS NULL THEN 1 ELSE 0 END, "
                                     "expires_on ASC"));
    // Read once before the loop, so the rows are all measured against the same day even if
    // midnight passes meanwhile. If it does not parse, the rows are still listed, without a
    // countdown.
    const auto today = clock::parse_date(clock::today());
    std::vector<WarrantyItem> items;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) return items;
        TAV_ASSIGN(WarrantyItem item, read_warranty(stmt));
        if (today) apply_countdown(item, *today);
        items.push_back(std::move(item));
    }
}

// The item with `id` from the list read back, so its countdown is the list's own.
Result<WarrantyItem> find_in_list(Db& db, std::int64_t id, const char* missing) {
    // Goes through the whole list, so one unreadable row, even another item's, makes this fail as
    // well.
    TAV_ASSIGN(std::vector<WarrantyItem> items, get_warranties(db));
    for (auto& item : items)
        if (item.id == id) return std::move(item);
    return Error{missing};
}

Result<WarrantyItem> create_warranty(Db& db, const CreateWarrantyPayload& payload) {
    TAV_ASSIGN(const std::string name, item_name(payload.item_name));
    if (auto s = db.run("INSERT INTO warranties (item_name, purchase_date, expires_on, transaction_id, notes) "
                        "VALUES (?1, ?2, ?3, ?4, ?5)",
                        name, payload.purchase_date, payload.expires_on, payload.transaction_id, payload.notes);
        !s)
        return Error{"Failed to create warranty: " + s.error()};
    // The rowid belongs to the connection's latest insert, so it has to be taken before anything
    // else inserts through `db`.
    return find_in_list(db, db.last_insert_rowid(), "Failed to load created warranty");
}

// The link to a transaction is left as it is.
Result<WarrantyItem> update_warranty(Db& db, std::int64_t id, const UpdateWarrantyPayload& payload) {
    TAV_ASSIGN(const std::string name, item_name(payload.item_name));
    if (auto s = db.run("UPDATE warranties SET item_name = ?1, purchase_date = ?2, expires_on = ?3, notes = ?4 "
                        "WHERE id = ?5",
                        name, payload.purchase_date, payload.expires_on, payload.notes, id);
        !s)
        return Error{"Failed to update warranty: " + s.error()};
    // An UPDATE that matches no row still succeeds in SQL, so an unknown id has to be caught
    // separately. The check is given the connection but no id, so keep it directly after the
    // statement it judges.
    TAV_TRY(row_was_there(db, "Warranty"));
    return find_in_list(db, id, "Failed to load updated warranty");
}

Status delete_warranty(Db& db, std::int64_t id) {
    if (auto s = db.run("DELETE FROM warranties WHERE id = ?1", id); !s)
        return Error{"Failed to delete warranty: " + s.error()};
    // As in update_warranty, deleting an unknown id is no SQL error; this check turns it into one.
    return row_was_there(db, "Warranty");
}

}  // namespace

// Clears the old result first, so an item with no expiry, or one that does not parse, ends with no
// day count and both flags false.
void apply_countdown(WarrantyItem& item, std::chrono::year_month_day today) {
    item.days_remaining.reset();
    item.is_expiring_soon = item.is_expired = false;
    if (!item.expires_on) return;
    const auto expires = clock::parse_date(*item.expires_on);
    if (!expires) return;
    // Going through sys_days gives a true count of days across month ends and leap years: from 10
    // March to 9 April is 30.
    const auto days = (std::chrono::sys_days(*expires) - std::chrono::sys_days(today)).count();
    item.days_remaining = days;
    // The expiry day itself gives 0, which is soon but not yet expired; the day after gives -1,
    // which is expired. The two flags are never both true.
    item.is_expired = days < 0;
    item.is_expiring_soon = days >= 0 && days <= kExpiringSoonDays;
}

void register_warranties(CommandTable& table) {
    table.sync("get_warranties", needs_db, get_warranties);
    table.sync("create_warranty", needs_db, Arg<CreateWarrantyPayload>{"payload"}, create_warranty);
    table.sync("update_warranty", needs_db, Arg<std::int64_t>{"id"}, Arg<UpdateWarrantyPayload>{"payload"},
               update_warranty);
    table.sync("delete_warranty", needs_db, Arg<std::int64_t>{"id"}, delete_warranty);
}

}  // namespace tavrine
