/*
 * Keeps the warranty sent with a transaction as a warranties row that points back to it through
 * transaction_id. Both entry points first settle the name and purchase date in values_of and end
 * there, successfully, when it yields nothing. Neither opens a database transaction, so the
 * caller's must cover the warranty and the transaction together.
 */
#include "commands/accounts/transaction_warranty.h"

#include "lib/text_case.h"

namespace tavrine {

namespace {

struct WarrantyValues {
    std::string item_name;
    std::string purchase_date;
};

std::optional<WarrantyValues> values_of(const CreateWarrantyPayload& warranty, const std::string& txn_date) {
    std::string name(trim_white_space(warranty.item_name));
    if (name.empty()) return std::nullopt;
    // Only an absent purchase date falls back to the transaction's; one that is present is stored
    // as sent.
    return WarrantyValues{std::move(name), warranty.purchase_date.value_or(txn_date)};
}

Status insert_warranty(Db& db, std::int64_t transaction_id, const WarrantyValues& v, const CreateWarrantyPayload& w) {
    return db.run("INSERT INTO warranties (item_name, purchase_date, expires_on, transaction_id, notes)"
                  " VALUES (?1, ?2, ?3, ?4, ?5)",
                  v.item_name, v.purchase_date, w.expires_on, transaction_id, w.notes);
}

}  // namespace

Status insert_transaction_warranty(Db& db, std::int64_t transaction_id, const CreateWarrantyPayload& warranty,
                                   const std::string& txn_date) {
    auto values = values_of(warranty, txn_date);
    if (!values) return {};
    return insert_warranty(db, transaction_id, *values, warranty);
}

Status replace_transaction_warranty(Db& db, std::int64_t transaction_id, const CreateWarrantyPayload& warranty,
                                    const std::string& txn_date) {
    auto values = values_of(warranty, txn_date);
    // A blank name does not remove anything: a warranty already linked stays unchanged.
    if (!values) return {};
    // A failed lookup counts as "none linked": a new warranty is linked instead.
    auto linked = db.query_int64("SELECT id FROM warranties WHERE transaction_id = ?1 LIMIT 1", transaction_id);
    if (linked) {
        // The row is addressed by its own id, so other warranties linked to the same transaction
        // are left alone.
        if (auto s = db.run("UPDATE warranties SET item_name = ?1, purchase_date = ?2, expires_on = ?3, notes = ?4"
                            " WHERE id = ?5",
                            values->item_name, values->purchase_date, warranty.expires_on, warranty.notes, *linked);
            !s)
            return with_lead("Failed to update warranty: ", s.error());
        return {};
    }
    if (auto s = insert_warranty(db, transaction_id, *values, warranty); !s)
        return with_lead("Failed to insert warranty: ", s.error());
    return {};
}

}  // namespace tavrine
