#pragma once
// The payment-method statements that the regional presets share with the plain commands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "models/payment_method.h"

namespace tavrine {

struct NewPaymentMethod {
    std::string_view name;
    std::string_view type_key;
    std::optional<std::string_view> currency;
    std::string_view icon;
    std::string_view color;
    std::int64_t is_default = 0;
};

// Inserts an active method; the caller maps the error to its own text.
Status insert_payment_method(Db& db, const NewPaymentMethod& method);

// Default methods first, then by id. A row that does not map is left out; a failed step ends the list.
Result<std::vector<PaymentMethodItem>> list_payment_methods(Db& db);

}  // namespace tavrine
