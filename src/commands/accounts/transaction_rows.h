#pragma once
// The writing steps every poster of a transaction shares (creating and updating one, and the importers
// and posters of other areas): the checks of a payload, reading the currencies, the row itself and its
// tag links. Each runs on the caller's connection and inside its open database transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "lib/result.h"
#include "models/transaction.h"

namespace tavrine {

// The columns of one transactions row as it is written (created_at takes its column default;
// recurring_rule_id is written when the row is inserted and never changed by an edit).
struct TransactionRow {
    std::int64_t account_id = 0;
    std::string type;
    std::optional<std::int64_t> category_id;
    std::optional<std::int64_t> transfer_to_account_id;
    double amount = 0;       // rounded
    double base_amount = 0;  // rounded
    double exchange_rate_used = 1;
    std::optional<std::string> payment_type;
    std::string txn_date;
    std::optional<std::string> note;
    bool is_confirmed = true;
    std::optional<std::int64_t> recurring_rule_id;
};

// The two checks made before anything is read: "Transaction amount must be greater than zero" (on the
// amount as sent) and "Invalid transaction type: " + type.
Status check_transaction_payload(const CreateTransactionPayload& payload);

// The account's currency; the database's error ("Query returned no rows" for a missing account).
Result<std::string> read_account_currency(Db& db, std::int64_t account_id);
// The base currency of the settings row, or the fallback when it cannot be read.
std::string read_base_currency(Db& db);

// A payload resolved against the database: the row to write and the currencies of both sides.
struct ResolvedTransaction {
    TransactionRow row;
    std::string source_currency;
    std::optional<std::string> destination_currency;  // set for a transfer
};

// Reads the source account, converts to the base currency and settles destination and category by type,
// with the texts "Source account not found", "Destination account is required for a transfer",
// "Source and destination accounts cannot be the same" and "Destination account not found"; last,
// "Transaction amount is too large" when the base or the converted amount does not fit as money, and
// "Transfer amount is too small to reach the destination account" when the converted amount rounds to 0.
Result<ResolvedTransaction> resolve_transaction(Db& db, const CreateTransactionPayload& payload);

// The new row's id; the database's own error text.
Result<std::int64_t> insert_transaction_row(Db& db, const TransactionRow& row);
// Replaces every editable column of the row `id`; the database's own error text.
Status update_transaction_row(Db& db, std::int64_t id, const TransactionRow& row);

// Links each tag (trimmed; empty entries skipped), creating tags that do not exist yet.
Status link_transaction_tags(Db& db, std::int64_t transaction_id, const std::vector<std::string>& tags);

}  // namespace tavrine
