/*
 * Describes debts and their movements as plain structs, each paired further down with a
 * RecordFields specialisation that lists a text key and a member pointer for each field. Nothing
 * runs here: the structs hold the data, and the constexpr tuples let generic code get from a key
 * to its member. The payloads use optional where an absent value must stay distinct from 0 or an
 * empty text. A struct has to be complete before its table, since the table names its members.
 */
#pragma once
// The records of the debt commands: the payloads the Debts page sends and the two lists it reads.
// A debt has no currency of its own: its amounts are in the base currency.
#include <cstdint>
#include <optional>
#include <string>

#include "models/record.h"

namespace tavrine {

struct CreateDebtPayload {
    std::string name;
    double principal = 0;
    // Present and 0 is not the same as absent. With initial_draw empty and current_balance 500 the
    // draw is 500; with initial_draw set to 0 it is 0, whatever current_balance holds.
    std::optional<double> initial_draw;
    std::optional<double> current_balance;  // the draw when initial_draw is absent
    std::optional<std::string> debt_type;
    double interest_rate = 0;
    std::optional<std::string> due_date;
    std::optional<double> min_payment;
    std::optional<std::int64_t> deposit_account_id;
    std::optional<std::string> notes;
};

// A repayment, or a further draw: the same five fields.
struct DebtMovementPayload {
    std::int64_t debt_id = 0;
    double amount = 0;
    std::string txn_date;
    std::optional<std::int64_t> account_id;
    std::optional<std::string> notes;
};
using RecordDebtPaymentPayload = DebtMovementPayload;
using DrawDebtFundsPayload = DebtMovementPayload;

// Spending charged straight to the facility: a category instead of an account.
struct SpendFromDebtPayload {
    std::int64_t debt_id = 0;
    double amount = 0;
    std::string txn_date;
    std::optional<std::int64_t> category_id;
    std::optional<std::string> notes;
};

// The debt's own id is not among these fields, so it has to travel beside the record. Unlike in
// CreateDebtPayload, current_balance is a plain number: a record built without setting it says 0,
// not "absent".
struct UpdateDebtPayload {
    std::string name;
    double principal = 0;
    double current_balance = 0;
    std::optional<double> total_borrowed;
    std::optional<double> total_paid;
    std::optional<std::string> debt_type;
    double interest_rate = 0;
    std::optional<std::string> due_date;
    std::optional<double> min_payment;
    std::optional<std::int64_t> account_id;
    std::optional<std::string> notes;
    // Starts at 0, so code that builds this record itself must set it for a debt that is to be
    // active.
    std::int64_t is_active = 0;
};

// debt_type and min_payment are plain here but optional in the payloads, so an absent input needs
// a concrete value by the time an item is filled. due_date, account_id and notes can stay empty.
struct DebtItem {
    std::int64_t id = 0;
    std::string name;
    double principal = 0;
    double current_balance = 0;
    double total_borrowed = 0;
    double total_paid = 0;
    std::string debt_type;
    double interest_rate = 0;
    std::optional<std::string> due_date;
    double min_payment = 0;
    std::optional<std::int64_t> account_id;
    std::optional<std::string> notes;
    std::int64_t is_active = 0;
};

// One shape for repayments, draws and direct spending: account_id and category_id are both
// optional because a movement payload may carry an account and a spending payload a category.
struct DebtTransactionItem {
    std::int64_t id = 0;
    std::int64_t debt_id = 0;
    std::string txn_type;
    double amount = 0;
    std::string txn_date;
    std::optional<std::int64_t> account_id;
    std::optional<std::string> account_name;
    std::optional<std::int64_t> category_id;
    std::optional<std::string> category_name;
    std::optional<std::string> notes;
    std::string created_at;
};

// The debt movement that posted a transaction, for the Transactions page's delete question.
struct TransactionDebt {
    std::int64_t debt_id = 0;
    std::string debt_name;
    std::string txn_type;  // "draw" or "payment"
};

template <>
struct RecordFields<CreateDebtPayload> {
    using P = CreateDebtPayload;
    // The compiler does not tie this list to the struct: a new member left out here still builds,
    // but code that walks the tuple will not see it. A static constexpr member is implicitly
    // inline, so the header needs no matching definition in a source file.
    static constexpr auto fields = std::make_tuple(
        field("name", &P::name), field("principal", &P::principal), field("initial_draw", &P::initial_draw),
        field("current_balance", &P::current_balance), field("debt_type", &P::debt_type),
        field("interest_rate", &P::interest_rate), field("due_date", &P::due_date),
        field("min_payment", &P::min_payment), field("deposit_account_id", &P::deposit_account_id),
        field("notes", &P::notes));
};

// Serves RecordDebtPaymentPayload and DrawDebtFundsPayload at once, because an alias is the same
// type; specialising for either name as well would be a redefinition.
template <>
struct RecordFields<DebtMovementPayload> {
    using P = DebtMovementPayload;
    static constexpr auto fields =
        std::make_tuple(field("debt_id", &P::debt_id), field("amount", &P::amount), field("txn_date", &P::txn_date),
                        field("account_id", &P::account_id), field("notes", &P::notes));
};

template <>
struct RecordFields<SpendFromDebtPayload> {
    using P = SpendFromDebtPayload;
    // Differs from the movement list only in its fourth key, category_id in place of account_id.
    static constexpr auto fields =
        std::make_tuple(field("debt_id", &P::debt_id), field("amount", &P::amount), field("txn_date", &P::txn_date),
                        field("category_id", &P::category_id), field("notes", &P::notes));
};

template <>
struct RecordFields<UpdateDebtPayload> {
    using P = UpdateDebtPayload;
    static constexpr auto fields = std::make_tuple(
        field("name", &P::name), field("principal", &P::principal), field("current_balance", &P::current_balance),
        field("total_borrowed", &P::total_borrowed), field("total_paid", &P::total_paid),
        field("debt_type", &P::debt_type), field("interest_rate", &P::interest_rate), field("due_date", &P::due_date),
        field("min_payment", &P::min_payment), field("account_id", &P::account_id), field("notes", &P::notes),
        field("is_active", &P::is_active));
};

template <>
struct RecordFields<DebtItem> {
    using R = DebtItem;
    static constexpr auto fields = std::make_tuple(
        field("id", &R::id), field("name", &R::name), field("principal", &R::principal),
        field("current_balance", &R::current_balance), field("total_borrowed", &R::total_borrowed),
        field("total_paid", &R::total_paid), field("debt_type", &R::debt_type),
        field("interest_rate", &R::interest_rate), field("due_date", &R::due_date),
        field("min_payment", &R::min_payment), field("account_id", &R::account_id), field("notes", &R::notes),
        field("is_active", &R::is_active));
};

template <>
struct RecordFields<DebtTransactionItem> {
    using R = DebtTransactionItem;
    static constexpr auto fields = std::make_tuple(
        field("id", &R::id), field("debt_id", &R::debt_id), field("txn_type", &R::txn_type),
        field("amount", &R::amount), field("txn_date", &R::txn_date), field("account_id", &R::account_id),
        field("account_name", &R::account_name), field("category_id", &R::category_id),
        field("category_name", &R::category_name), field("notes", &R::notes), field("created_at", &R::created_at));
};

template <>
struct RecordFields<TransactionDebt> {
    using R = TransactionDebt;
    static constexpr auto fields = std::make_tuple(field("debt_id", &R::debt_id), field("debt_name", &R::debt_name),
                                                   field("txn_type", &R::txn_type));
};

}  // namespace tavrine
