/*
 * Describes a payment method as it is listed, created and edited. The item has a value for
 * everything but currency, while the payloads leave several fields optional, so absent inputs must
 * be settled before an item is filled. The RecordFields tables give the three structs their text
 * keys.
 */
#pragma once
// A way to pay or be paid; transactions store its type key as their payment type.
#include <cstdint>
#include <optional>
#include <string>

#include "models/record.h"

namespace tavrine {

struct PaymentMethodItem {
    std::int64_t id = 0;
    std::string name;
    // Plain here but optional in both payloads. Since transactions store this text, changing it on
    // a method does not by itself change the transactions that already hold the old one.
    std::string type_key;
    std::optional<std::string> currency;
    std::string icon;
    std::string color;
    std::int64_t is_default = 0;  // 0/1 for the pages
    // Starts at 1, unlike is_default, so a record built without setting it is an active method
    // that is not the default.
    std::int64_t is_active = 1;
    std::string created_at;
};

// Has no is_active: whether a method is active can be given only through
// UpdatePaymentMethodPayload.
struct CreatePaymentMethodPayload {
    std::string name;
    std::optional<std::string> type_key;
    std::optional<std::string> currency;
    std::optional<std::string> icon;
    std::optional<std::string> color;
    std::optional<std::int64_t> is_default;
};

struct UpdatePaymentMethodPayload {
    std::string name;
    std::optional<std::string> type_key;
    std::optional<std::string> currency;
    std::optional<std::string> icon;
    std::optional<std::string> color;
    // Empty, 0 and 1 are three different inputs here, while is_active below is plain and has no
    // "not given" state.
    std::optional<std::int64_t> is_default;
    std::int64_t is_active = 1;
};

template <>
struct RecordFields<PaymentMethodItem> {
    static constexpr auto fields = std::make_tuple(
        field("id", &PaymentMethodItem::id), field("name", &PaymentMethodItem::name),
        field("type_key", &PaymentMethodItem::type_key), field("currency", &PaymentMethodItem::currency),
        field("icon", &PaymentMethodItem::icon), field("color", &PaymentMethodItem::color),
        field("is_default", &PaymentMethodItem::is_default), field("is_active", &PaymentMethodItem::is_active),
        field("created_at", &PaymentMethodItem::created_at));
};

template <>
struct RecordFields<CreatePaymentMethodPayload> {
    static constexpr auto fields = std::make_tuple(
        field("name", &CreatePaymentMethodPayload::name), field("type_key", &CreatePaymentMethodPayload::type_key),
        field("currency", &CreatePaymentMethodPayload::currency), field("icon", &CreatePaymentMethodPayload::icon),
        field("color", &CreatePaymentMethodPayload::color),
        field("is_default", &CreatePaymentMethodPayload::is_default));
};

template <>
struct RecordFields<UpdatePaymentMethodPayload> {
    static constexpr auto fields = std::make_tuple(
        field("name", &UpdatePaymentMethodPayload::name), field("type_key", &UpdatePaymentMethodPayload::type_key),
        field("currency", &UpdatePaymentMethodPayload::currency), field("icon", &UpdatePaymentMethodPayload::icon),
        field("color", &UpdatePaymentMethodPayload::color),
        field("is_default", &UpdatePaymentMethodPayload::is_default),
        field("is_active", &UpdatePaymentMethodPayload::is_active));
};

}  // namespace tavrine
