/*
 * Holds a rate as it is listed and the smaller payload that sets one, each with its table of text
 * keys and member pointers.
 */
#pragma once
// Exchange-rate rows: one unit of `from_currency` is worth `rate` units of `to_currency`.
#include <cstdint>
#include <string>

#include "models/record.h"

namespace tavrine {

struct ExchangeRateItem {
    std::int64_t id = 0;
    std::string from_currency;
    std::string to_currency;
    // Has a direction: with from_currency EUR, to_currency USD and rate 1.25, 10 EUR are 12.5 USD,
    // and going back divides by 1.25. The initial 0 is no usable rate.
    double rate = 0;
    std::string updated_at;
};

template <>
struct RecordFields<ExchangeRateItem> {
    static constexpr auto fields = std::make_tuple(
        field("id", &ExchangeRateItem::id), field("from_currency", &ExchangeRateItem::from_currency),
        field("to_currency", &ExchangeRateItem::to_currency), field("rate", &ExchangeRateItem::rate),
        field("updated_at", &ExchangeRateItem::updated_at));
};

// Carries neither id nor updated_at, so the ordered pair of currencies is all it has to say which
// rate is meant.
struct SetExchangeRatePayload {
    std::string from_currency;
    std::string to_currency;
    double rate = 0;
};

template <>
struct RecordFields<SetExchangeRatePayload> {
    static constexpr auto fields = std::make_tuple(field("from_currency", &SetExchangeRatePayload::from_currency),
                                                   field("to_currency", &SetExchangeRatePayload::to_currency),
                                                   field("rate", &SetExchangeRatePayload::rate));
};

}  // namespace tavrine
