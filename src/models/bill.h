#pragma once
// The bill records exchanged with the pages: one bill as listed, and the payloads that create and
// change one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/record.h"

namespace tavrine {

struct BillItem {
    std::int64_t id = 0;
    std::string name;
    double amount = 0;
    std::string due_date;
    std::optional<std::int64_t> account_id;
    std::optional<std::string> account_name;
    std::optional<std::int64_t> category_id;
    std::optional<std::string> category_name;
    std::int64_t is_paid = 0;  // as stored, never a JSON boolean
    std::optional<std::string> recurrence;
    bool is_overdue = false;
    // The transactions recorded as this bill's payments, oldest first: the pages tell a payment from
    // the transactions they hold, and deleting one of them changes the bill.
    std::vector<std::int64_t> payment_transaction_ids;
    // The currency of the bill's own account, archived or not; none for a bill without one (it is paid
    // from the default account, in that account's currency).
    std::optional<std::string> account_currency;
};

struct CreateBillPayload {
    std::string name;
    double amount = 0;
    std::string due_date;
    std::optional<std::int64_t> account_id;
    std::optional<std::int64_t> category_id;
    std::optional<std::string> recurrence;
};

struct UpdateBillPayload {
    std::string name;
    double amount = 0;
    std::string due_date;
    std::optional<std::int64_t> account_id;
    std::optional<std::int64_t> category_id;
    bool is_paid = false;
    std::optional<std::string> recurrence;
};

template <>
struct RecordFields<BillItem> {
    using B = BillItem;
    static constexpr auto fields = std::make_tuple(
        field("id", &B::id), field("name", &B::name), field("amount", &B::amount), field("due_date", &B::due_date),
        field("account_id", &B::account_id), field("account_name", &B::account_name),
        field("category_id", &B::category_id), field("category_name", &B::category_name),
        field("is_paid", &B::is_paid), field("recurrence", &B::recurrence), field("is_overdue", &B::is_overdue),
        field("payment_transaction_ids", &B::payment_transaction_ids), field("account_currency", &B::account_currency));
};

template <>
struct RecordFields<CreateBillPayload> {
    using P = CreateBillPayload;
    static constexpr auto fields = std::make_tuple(
        field("name", &P::name), field("amount", &P::amount), field("due_date", &P::due_date),
        field("account_id", &P::account_id), field("category_id", &P::category_id),
        field("recurrence", &P::recurrence));
};

template <>
struct RecordFields<UpdateBillPayload> {
    using P = UpdateBillPayload;
    static constexpr auto fields = std::make_tuple(
        field("name", &P::name), field("amount", &P::amount), field("due_date", &P::due_date),
        field("account_id", &P::account_id), field("category_id", &P::category_id), field("is_paid", &P::is_paid),
        field("recurrence", &P::recurrence));
};

}  // namespace tavrine
