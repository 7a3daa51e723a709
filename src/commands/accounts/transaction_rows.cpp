/*
 * Turns a transaction payload into a stored row in separate steps that share the caller's
 * connection. The payload check comes first, because resolving repeats neither the test for a
 * positive amount nor the one for a known type. Resolving only reads: it fills a TransactionRow in
 * memory from the accounts, the settings and the rates, and can still refuse the payload before
 * anything is written. Inserting or updating then writes that row, and tags are linked last
 * because a link needs the transaction's id.
 */
#include "commands/accounts/transaction_rows.h"

#include <cmath>

#include "commands/accounts/posting.h"
#include "commands/core/currency_conversion.h"
#include "lib/text_case.h"
#include "lib/errors.h"
#include "lib/money.h"
#include "db/row_reader.h"

namespace tavrine {

Status check_transaction_payload(const CreateTransactionPayload& payload) {
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with zero and negative amounts.
    if (!(payload.amount > 0)) return Error{"Transaction amount must be greater than zero"};
    if (!fits_in_money(payload.amount)) return Error{"Transaction amount is too large"};
    if (payload.type != "transfer" && payload.type != "expense" && payload.type != "income")
        return Error{"Invalid transaction type: " + payload.type};
    return {};
}

Result<std::string> read_account_currency(Db& db, std::int64_t account_id) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT currency FROM accounts WHERE id = ?1"));
    stmt.bind_all(account_id);
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return Error{Db::kNoRows};
    return column_text(stmt, 0);
}

std::string read_base_currency(Db& db) {
    // The lambda gives TAV_ASSIGN a Result to return early into, which the plain string of the
    // outer function could not carry. A failed prepare, a failed step and a missing settings row
    // thus all reach base_currency_fallback as an error.
    const auto read = [&]() -> Result<std::string> {
        TAV_ASSIGN(Stmt stmt, db.prepare("SELECT base_currency FROM app_settings WHERE id = 1"));
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) return Error{Db::kNoRows};
        return column_text(stmt, 0);
    };
    return base_currency_fallback(read());
}

namespace {

bool category_exists(Db& db, std::int64_t id) {
    auto found = db.query_int64("SELECT count(*) FROM categories WHERE id = ?1", id);
    // A failed query counts as "no such category", so the transaction is then stored without one
    // instead of being refused.
    return found && *found > 0;
}

}  // namespace

Result<ResolvedTransaction> resolve_transaction(Db& db, const CreateTransactionPayload& payload) {
    ResolvedTransaction out;
    auto source = read_account_currency(db, payload.account_id);
    if (!source) return Error{"Source account not found"};
    out.source_currency = std::move(*source);

    TransactionRow& row = out.row;
    row.account_id = payload.account_id;
    row.type = payload.type;
    row.amount = round2(payload.amount);
    row.exchange_rate_used = get_exchange_rate(db, out.source_currency, read_base_currency(db));
    // Computed from the rounded amount, so the stored columns agree with each other: 10.006 at
    // rate 2 is stored as 10.01 and 20.02, where the raw amount would have given 20.01.
    row.base_amount = round2(row.exchange_rate_used * row.amount);
    row.payment_type = payload.payment_type;
    row.txn_date = payload.txn_date;
    row.note = payload.note;
    row.is_confirmed = payload.is_confirmed;

    if (payload.type == "transfer") {
        if (!payload.transfer_to_account_id) return Error{"Destination account is required for a transfer"};
        if (*payload.transfer_to_account_id == payload.account_id)
            return Error{"Source and destination accounts cannot be the same"};
        auto destination = read_account_currency(db, *payload.transfer_to_account_id);
        if (!destination) return Error{"Destination account not found"};
        out.destination_currency = std::move(*destination);
        // A category sent with a transfer is ignored: this branch leaves category_id empty.
        row.transfer_to_account_id = payload.transfer_to_account_id;
    } else if (payload.category_id && category_exists(db, *payload.category_id)) {
        // An unknown category is dropped without complaint; its kind is not compared with the type.
        row.category_id = payload.category_id;
    }
    // A rate can carry an amount that fits past what a double holds to the cent; refuse it rather than store it.
    if (!fits_in_money(row.base_amount)) return Error{"Transaction amount is too large"};
    // This second rate serves the checks only and is not stored; the row keeps the rate to the
    // base currency. For example, 0.01 at a rate of 0.3 converts to 0.003, which rounds to 0 and
    // is refused.
    if (out.destination_currency) {
        const double rate = get_exchange_rate(db, out.source_currency, *out.destination_currency);
        if (!fits_in_money(rate * row.amount)) return Error{"Transaction amount is too large"};
        TAV_TRY(check_transfer_reaches_destination(row.amount, rate));
    }
    return out;
}

Result<std::int64_t> insert_transaction_row(Db& db, const TransactionRow& row) {
    TAV_TRY(db.run("INSERT INTO transactions (account_id, type, category_id, transfer_to_account_id, amount,"
                   " base_amount, exchange_rate_used, payment_type, txn_date, note, is_confirmed, recurring_rule_id)"
                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                   row.account_id, row.type, row.category_id, row.transfer_to_account_id, row.amount,
                   row.base_amount, row.exchange_rate_used, row.payment_type, row.txn_date, row.note,
                   row.is_confirmed, row.recurring_rule_id));
    // Read straight after the insert, since a later insert on the same connection, such as a tag,
    // would replace the value.
    return db.last_insert_rowid();
}

Status update_transaction_row(Db& db, std::int64_t id, const TransactionRow& row) {
    // recurring_rule_id is left out of the column list, so an edited row keeps the rule it was
    // inserted with.
    return db.run("UPDATE transactions SET account_id = ?1, type = ?2, category_id = ?3,"
                  " transfer_to_account_id = ?4, amount = ?5, base_amount = ?6, exchange_rate_used = ?7,"
                  " payment_type = ?8, txn_date = ?9, note = ?10, is_confirmed = ?11 WHERE id = ?12",
                  row.account_id, row.type, row.category_id, row.transfer_to_account_id, row.amount,
                  row.base_amount, row.exchange_rate_used, row.payment_type, row.txn_date, row.note,
                  row.is_confirmed, id);
}

Status link_transaction_tags(Db& db, std::int64_t transaction_id, const std::vector<std::string>& tags) {
    for (const std::string& tag : tags) {
        const std::string_view name = trim_white_space(tag);
        if (name.empty()) continue;
        TAV_TRY(db.run("INSERT OR IGNORE INTO tags (name) VALUES (?1)", name));
        // The id is looked up by name because an ignored insert does not set the last inserted
        // rowid, which could then belong to another row.
        TAV_ASSIGN(std::int64_t tag_id, db.query_int64("SELECT id FROM tags WHERE name = ?1", name));
        TAV_TRY(db.run("INSERT OR IGNORE INTO transaction_tags (transaction_id, tag_id) VALUES (?1, ?2)",
                       transaction_id, tag_id));
    }
    return {};
}

}  // namespace tavrine
