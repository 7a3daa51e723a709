// Payment methods and the single-default rule. Statements run one by one in autocommit mode: clearing
// the other defaults is not undone when the following write fails.
#include "commands/accounts/payment_methods.h"

#include "commands/accounts/register.h"
#include "lib/text_case.h"
#include "lib/errors.h"
#include "db/row_reader.h"
#include "db/row_found.h"

namespace tavrine {
namespace {

// Fallbacks shared by create and update. An update writes the whole row, so a payload without an
// icon puts "Wallet" back instead of keeping the stored icon.
constexpr const char* kDefaultTypeKey = "custom";
constexpr const char* kDefaultIcon = "Wallet";
constexpr const char* kDefaultColor = "#8b5cf6";

// Column positions 0 to 8 must follow the SELECT in list_payment_methods. The reader's status is
// asked once, after the ninth column, and a row that fails to map yields nullopt, so no
// half-filled item gets out.
std::optional<PaymentMethodItem> read_item(const Stmt& stmt) {
    PaymentMethodItem m;
    RowReader r(stmt);
    r.int64(0, m.id).text(1, m.name).text(2, m.type_key).opt_text(3, m.currency).text(4, m.icon).text(5, m.color);
    r.int64(6, m.is_default).int64(7, m.is_active).text(8, m.created_at);
    if (!r.status()) return std::nullopt;
    return m;
}

// Trims the name before the empty check, so a name of blanks alone is refused before anything is
// written. Answers the new row's id.
Result<std::int64_t> create_payment_method(Db& db, const CreatePaymentMethodPayload& p) {
    const std::string name(trim_white_space(p.name));
    if (name.empty()) return Error{"Payment method name cannot be empty"};
    const std::int64_t is_default = p.is_default.value_or(0);
    // Must run before the insert: the statement has no WHERE clause, so afterwards it would strip
    // the new method's mark as well.
    if (is_default == 1) (void)db.run("UPDATE payment_methods SET is_default = 0");  // failure ignored by design
    // The fields are views into `name` and `p`, which both outlive the call; nothing here may
    // point at a temporary string.
    Status inserted = insert_payment_method(
        db, NewPaymentMethod{name, p.type_key ? std::string_view(*p.type_key) : kDefaultTypeKey,
                              p.currency ? std::optional<std::string_view>(*p.currency) : std::nullopt,
                              p.icon ? std::string_view(*p.icon) : kDefaultIcon,
                              p.color ? std::string_view(*p.color) : kDefaultColor, is_default});
    if (!inserted) return with_lead("Failed to create payment method: ", error_to_text(inserted.take_error()).text);
    return db.last_insert_rowid();
}

// Rewrites every editable column, is_active included, from the payload. An absent is_default
// counts as 0, so leaving it out takes the mark away from a method that had it.
Status update_payment_method(Db& db, std::int64_t id, const UpdatePaymentMethodPayload& p) {
    const std::string name(trim_white_space(p.name));
    if (name.empty()) return Error{"Payment method name cannot be empty"};
    const std::int64_t is_default = p.is_default.value_or(0);
    Status updated = db.run(
        "UPDATE payment_methods SET name = ?1, type_key = ?2, currency = ?3, icon = ?4, color = ?5, "
        "is_default = ?6, is_active = ?7 WHERE id = ?8",
        name, p.type_key.value_or(kDefaultTypeKey), p.currency, p.icon.value_or(kDefaultIcon),
        p.color.value_or(kDefaultColor), is_default, p.is_active, id);
    if (!updated) return with_lead("Failed to update payment method: ", error_to_text(updated.take_error()).text);
    // The others lose the default only once this one is known to be there.
    TAV_TRY(row_was_there(db, "Payment method"));
    // Leaves out the row just written, which already carries its mark from the UPDATE above.
    if (is_default == 1) (void)db.run("UPDATE payment_methods SET is_default = 0 WHERE id != ?1", id);
    return {};
}

// Removing the default method passes the mark to no other row.
Status delete_payment_method(Db& db, std::int64_t id) {
    Status deleted = db.run("DELETE FROM payment_methods WHERE id = ?1", id);
    if (!deleted) return with_lead("Failed to delete payment method: ", error_to_text(deleted.take_error()).text);
    // Gets the connection but not the id, so it has to stay directly behind the DELETE it answers
    // for.
    return row_was_there(db, "Payment method");
}

}  // namespace

// Writes is_default as given and leaves other rows' marks alone; create_payment_method clears
// those beforehand, the presets do not.
Status insert_payment_method(Db& db, const NewPaymentMethod& m) {
    return db.run(
        "INSERT INTO payment_methods (name, type_key, currency, icon, color, is_default, is_active) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1)",
        m.name, m.type_key, m.currency, m.icon, m.color, m.is_default);
}

// Only a failed prepare is answered as an error; an empty table gives an empty list.
Result<std::vector<PaymentMethodItem>> list_payment_methods(Db& db) {
    auto stmt = db.prepare(
        "SELECT id, name, type_key, currency, icon, color, is_default, is_active, created_at "
        "FROM payment_methods ORDER BY is_default DESC, id ASC");
    if (!stmt) return error_to_text(stmt.take_error());
    std::vector<PaymentMethodItem> out;
    while (true) {
        auto row = stmt->step();
        if (!row || !*row) break;  // a failed step ends the list with what was read
        if (auto item = read_item(*stmt)) out.push_back(std::move(*item));
    }
    return out;
}

// The Arg entries stand in the order of the handler's parameters after `db`.
void register_payment_methods(CommandTable& table) {
    table.sync("get_payment_methods", needs_db, list_payment_methods);
    table.sync("create_payment_method", needs_db, Arg<CreatePaymentMethodPayload>{"payload"}, create_payment_method);
    table.sync("update_payment_method", needs_db, Arg<std::int64_t>{"id"}, Arg<UpdatePaymentMethodPayload>{"payload"},
               update_payment_method);
    table.sync("delete_payment_method", needs_db, Arg<std::int64_t>{"id"}, delete_payment_method);
}

}  // namespace tavrine
