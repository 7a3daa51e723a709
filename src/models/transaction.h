#pragma once
// The joined transaction record every transaction command answers with, the filter of the
// transaction list, and the payloads that create and change a transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/record.h"

namespace tavrine {

// The record lives one namespace down, so that its plain name never reads as the database transaction
// guard (DbTransaction in db/database.h) where both are used.
namespace model {

struct Transaction {
    std::int64_t id = 0;
    std::int64_t account_id = 0;
    std::string account_name;
    std::string account_currency;
    std::string type;
    std::optional<std::int64_t> category_id;
    std::optional<std::string> category_name;
    std::optional<std::string> category_icon;
    std::optional<std::string> category_color;
    std::optional<std::int64_t> transfer_to_account_id;
    std::optional<std::string> transfer_to_account_name;
    std::optional<std::string> transfer_to_account_currency;
    double amount = 0;
    double base_amount = 0;
    double exchange_rate_used = 1;
    std::optional<std::string> payment_type;
    std::string txn_date;
    std::optional<std::string> note;
    std::int64_t is_confirmed = 1;  // 0 or 1, never a JSON boolean
    std::optional<std::int64_t> recurring_rule_id;
    std::vector<std::string> tags;  // ascending by name
    std::string created_at;
};

}  // namespace model

// Every field optional; unset fields do not restrict the list.
struct TransactionFilter {
    std::optional<std::int64_t> account_id;
    std::optional<std::int64_t> category_id;
    std::optional<std::string> tag;
    std::optional<std::string> txn_type;
    std::optional<std::string> start_date;
    std::optional<std::string> end_date;
    std::optional<bool> is_confirmed;
    std::optional<std::string> search_query;
};

// Where a reader's last answer of the transaction list ended: the journal's epoch and its last entry.
struct TransactionCursor {
    std::int64_t epoch = 0;
    std::int64_t seq = 0;
};

// A warranty for a purchased item; inside a transaction payload its transaction_id is ignored.
struct CreateWarrantyPayload {
    std::string item_name;
    std::optional<std::string> purchase_date;
    std::optional<std::string> expires_on;
    std::optional<std::int64_t> transaction_id;
    std::optional<std::string> notes;
};

struct CreateTransactionPayload {
    std::int64_t account_id = 0;
    std::string type;
    std::optional<std::int64_t> category_id;
    std::optional<std::int64_t> transfer_to_account_id;
    double amount = 0;
    std::optional<std::string> payment_type;
    std::string txn_date;
    std::optional<std::string> note;
    bool is_confirmed = true;
    std::vector<std::string> tags;
    std::optional<CreateWarrantyPayload> warranty;
};

// An update replaces every editable field, so it carries exactly the fields of a creation.
using UpdateTransactionPayload = CreateTransactionPayload;

template <>
struct RecordFields<model::Transaction> {
    using Transaction = model::Transaction;
    static constexpr auto fields = std::make_tuple(
        field("id", &Transaction::id), field("account_id", &Transaction::account_id),
        field("account_name", &Transaction::account_name), field("account_currency", &Transaction::account_currency),
        field("type", &Transaction::type), field("category_id", &Transaction::category_id),
        field("category_name", &Transaction::category_name), field("category_icon", &Transaction::category_icon),
        field("category_color", &Transaction::category_color),
        field("transfer_to_account_id", &Transaction::transfer_to_account_id),
        field("transfer_to_account_name", &Transaction::transfer_to_account_name),
        field("transfer_to_account_currency", &Transaction::transfer_to_account_currency),
        field("amount", &Transaction::amount), field("base_amount", &Transaction::base_amount),
        field("exchange_rate_used", &Transaction::exchange_rate_used),
        field("payment_type", &Transaction::payment_type), field("txn_date", &Transaction::txn_date),
        field("note", &Transaction::note), field("is_confirmed", &Transaction::is_confirmed),
        field("recurring_rule_id", &Transaction::recurring_rule_id), field("tags", &Transaction::tags),
        field("created_at", &Transaction::created_at));
};

template <>
struct RecordFields<TransactionFilter> {
    static constexpr auto fields = std::make_tuple(
        field("account_id", &TransactionFilter::account_id), field("category_id", &TransactionFilter::category_id),
        field("tag", &TransactionFilter::tag), field("txn_type", &TransactionFilter::txn_type),
        field("start_date", &TransactionFilter::start_date), field("end_date", &TransactionFilter::end_date),
        field("is_confirmed", &TransactionFilter::is_confirmed),
        field("search_query", &TransactionFilter::search_query));
};

template <>
struct RecordFields<TransactionCursor> {
    static constexpr auto fields =
        std::make_tuple(field("epoch", &TransactionCursor::epoch), field("seq", &TransactionCursor::seq));
};

template <>
struct RecordFields<CreateWarrantyPayload> {
    static constexpr auto fields = std::make_tuple(
        field("item_name", &CreateWarrantyPayload::item_name),
        field("purchase_date", &CreateWarrantyPayload::purchase_date),
        field("expires_on", &CreateWarrantyPayload::expires_on),
        field("transaction_id", &CreateWarrantyPayload::transaction_id), field("notes", &CreateWarrantyPayload::notes));
};

template <>
struct RecordFields<CreateTransactionPayload> {
    static constexpr auto fields = std::make_tuple(
        field("account_id", &CreateTransactionPayload::account_id), field("type", &CreateTransactionPayload::type),
        field("category_id", &CreateTransactionPayload::category_id),
        field("transfer_to_account_id", &CreateTransactionPayload::transfer_to_account_id),
        field("amount", &CreateTransactionPayload::amount),
        field("payment_type", &CreateTransactionPayload::payment_type),
        field("txn_date", &CreateTransactionPayload::txn_date), field("note", &CreateTransactionPayload::note),
        field("is_confirmed", &CreateTransactionPayload::is_confirmed), field("tags", &CreateTransactionPayload::tags),
        field("warranty", &CreateTransactionPayload::warranty));
};

}  // namespace tavrine
