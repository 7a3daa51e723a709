#pragma once
// The warranty records as the pages see them, and the countdown every listed warranty carries.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "models/record.h"
#include "models/transaction.h"

namespace tavrine {

struct WarrantyItem {
    std::int64_t id = 0;
    std::string item_name;
    std::optional<std::string> purchase_date;
    std::optional<std::string> expires_on;
    std::optional<std::int64_t> transaction_id;
    std::optional<std::string> notes;
    std::optional<std::int64_t> days_remaining;
    bool is_expiring_soon = false;
    bool is_expired = false;
};

// Like a new warranty, but the link to a transaction is never changed by an edit.
struct UpdateWarrantyPayload {
    std::string item_name;
    std::optional<std::string> purchase_date;
    std::optional<std::string> expires_on;
    std::optional<std::string> notes;
};

template <>
struct RecordFields<WarrantyItem> {
    static constexpr auto fields = std::make_tuple(
        field("id", &WarrantyItem::id), field("item_name", &WarrantyItem::item_name),
        field("purchase_date", &WarrantyItem::purchase_date), field("expires_on", &WarrantyItem::expires_on),
        field("transaction_id", &WarrantyItem::transaction_id), field("notes", &WarrantyItem::notes),
        field("days_remaining", &WarrantyItem::days_remaining),
        field("is_expiring_soon", &WarrantyItem::is_expiring_soon), field("is_expired", &WarrantyItem::is_expired));
};

template <>
struct RecordFields<UpdateWarrantyPayload> {
    static constexpr auto fields = std::make_tuple(
        field("item_name", &UpdateWarrantyPayload::item_name),
        field("purchase_date", &UpdateWarrantyPayload::purchase_date),
        field("expires_on", &UpdateWarrantyPayload::expires_on), field("notes", &UpdateWarrantyPayload::notes));
};

// Sets days_remaining and the two flags from the expiry date and today's local date.
void apply_countdown(WarrantyItem& item, std::chrono::year_month_day today);

}  // namespace tavrine
