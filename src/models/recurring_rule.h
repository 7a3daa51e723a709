#pragma once
// The recurring-rule records exchanged with the pages: one rule as listed, and the payloads that create
// and change one.
#include <cstdint>
#include <optional>
#include <string>

#include "models/record.h"

namespace tavrine {

struct RecurringRule {
    std::int64_t id = 0;
    std::string name;
    std::int64_t account_id = 0;
    std::string account_name;
    std::string type;
    std::optional<std::int64_t> category_id;
    std::optional<std::string> category_name;
    std::optional<std::int64_t> transfer_to_account_id;
    std::optional<std::string> transfer_to_account_name;
    double amount = 0;
    std::optional<std::string> payment_type;
    std::string frequency;
    std::string next_due_date;
    std::int64_t is_active = 1;  // 0 or 1, never a JSON boolean
    std::optional<std::string> note;
    // Why processing leaves the rule alone, worked out by the back end for the page to show: none, or
    // "too_far_behind" (more occurrences due than are posted at once) or "needs_destination" (a transfer
    // that names no other account), or, for a due rule whose occurrence cannot be posted, a sentence that
    // says why ("the balance of Big would pass the largest amount the program keeps").
    std::optional<std::string> processing_issue;
    // The currency of the rule's account, archived or not: its amount is in it. None when the account row
    // is missing.
    std::optional<std::string> account_currency;
};

struct CreateRecurringRulePayload {
    std::string name;
    std::int64_t account_id = 0;
    std::string type;
    std::optional<std::int64_t> category_id;
    std::optional<std::int64_t> transfer_to_account_id;
    double amount = 0;
    std::optional<std::string> payment_type;
    std::string frequency;
    std::string next_due_date;
    std::optional<std::string> note;
};

struct UpdateRecurringRulePayload {
    std::string name;
    std::int64_t account_id = 0;
    std::string type;
    std::optional<std::int64_t> category_id;
    std::optional<std::int64_t> transfer_to_account_id;
    double amount = 0;
    std::optional<std::string> payment_type;
    std::string frequency;
    std::string next_due_date;
    bool is_active = true;
    std::optional<std::string> note;
};

template <>
struct RecordFields<RecurringRule> {
    using R = RecurringRule;
    static constexpr auto fields = std::make_tuple(
        field("id", &R::id), field("name", &R::name), field("account_id", &R::account_id),
        field("account_name", &R::account_name), field("type", &R::type), field("category_id", &R::category_id),
        field("category_name", &R::category_name), field("transfer_to_account_id", &R::transfer_to_account_id),
        field("transfer_to_account_name", &R::transfer_to_account_name), field("amount", &R::amount),
        field("payment_type", &R::payment_type), field("frequency", &R::frequency),
        field("next_due_date", &R::next_due_date), field("is_active", &R::is_active), field("note", &R::note),
        field("processing_issue", &R::processing_issue), field("account_currency", &R::account_currency));
};

template <>
struct RecordFields<CreateRecurringRulePayload> {
    using P = CreateRecurringRulePayload;
    static constexpr auto fields = std::make_tuple(
        field("name", &P::name), field("account_id", &P::account_id), field("type", &P::type),
        field("category_id", &P::category_id), field("transfer_to_account_id", &P::transfer_to_account_id),
        field("amount", &P::amount), field("payment_type", &P::payment_type), field("frequency", &P::frequency),
        field("next_due_date", &P::next_due_date), field("note", &P::note));
};

template <>
struct RecordFields<UpdateRecurringRulePayload> {
    using P = UpdateRecurringRulePayload;
    static constexpr auto fields = std::make_tuple(
        field("name", &P::name), field("account_id", &P::account_id), field("type", &P::type),
        field("category_id", &P::category_id), field("transfer_to_account_id", &P::transfer_to_account_id),
        field("amount", &P::amount), field("payment_type", &P::payment_type), field("frequency", &P::frequency),
        field("next_due_date", &P::next_due_date), field("is_active", &P::is_active), field("note", &P::note));
};

}  // namespace tavrine
