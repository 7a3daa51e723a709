/*
 * Carries a holding in both directions: the payloads bring in what the user enters, and
 * InvestmentHolding takes it out again together with figures in the holding's own currency and in
 * the base currency. Prices have their own path, with one struct for a new price and one for a
 * recorded point. The RecordFields tables at the end give each struct's members their text keys,
 * and a key such as account_id or symbol is spelled the same in each table that has it.
 */
#pragma once
// The holding records exchanged with the pages: a holding with its computed values, the payloads that
// create and edit one, a price entry and a point of the price history.
#include <cstdint>
#include <optional>
#include <string>

#include "models/record.h"

namespace tavrine {

struct InvestmentHolding {
    std::int64_t id = 0;
    std::int64_t account_id = 0;
    std::string account_name;
    std::string asset_type;
    std::string symbol;
    std::optional<std::string> name;
    double quantity = 0;
    double avg_buy_price = 0;  // in `currency`, like every price of the holding
    std::string currency;
    double last_price = 0;
    std::string last_price_updated_at;
    std::optional<std::string> notes;
    std::int64_t is_archived = 0;  // 0 or 1
    // The members from here on are the computed part; neither CreateHoldingPayload nor
    // UpdateHoldingPayload has a field for them.
    double invested_value = 0;
    double current_value = 0;
    double unrealized_pnl = 0;
    double unrealized_pnl_percent = 0;
    std::string base_currency;
    // Starts at 1 and not 0 because 1 is the neutral rate: 250 times 1 stays 250, where 0 would
    // wipe out the amount.
    double exchange_rate_used = 1;
    double base_invested_value = 0;
    double base_current_value = 0;
    double base_unrealized_pnl = 0;
    std::int64_t days_since_update = 0;
};

// The only payload here that sets account_id, and the one that gives a holding its first
// last_price together with its quantity and average price.
struct CreateHoldingPayload {
    std::int64_t account_id = 0;
    std::string asset_type;
    std::string symbol;
    std::optional<std::string> name;
    double quantity = 0;
    double avg_buy_price = 0;
    std::string currency;
    double last_price = 0;
    std::optional<std::string> notes;
};

// The account and the price are not edited here: the account never changes, prices go through the
// price commands with their history.
struct UpdateHoldingPayload {
    std::string asset_type;
    std::string symbol;
    std::optional<std::string> name;
    double quantity = 0;
    double avg_buy_price = 0;
    // The unit of avg_buy_price, and also of the holding's last_price, which this payload does not
    // carry.
    std::string currency;
    std::optional<std::string> notes;
};

// Has no currency field: the price is a plain number in the currency of the holding that
// holding_id names.
struct SinglePriceUpdatePayload {
    std::int64_t holding_id = 0;
    double price = 0;
};

// id belongs to the point itself and holding_id to the holding it was recorded for, so many points
// can share one holding_id.
struct PriceHistoryPoint {
    std::int64_t id = 0;
    std::int64_t holding_id = 0;
    double price = 0;
    std::string recorded_at;
};

template <>
struct RecordFields<InvestmentHolding> {
    using H = InvestmentHolding;
    // Entered and computed members stand side by side, and nothing in the table marks which is
    // which. A member added to the struct must be added here too, as the build does not notice a
    // missing one.
    static constexpr auto fields = std::make_tuple(
        field("id", &H::id), field("account_id", &H::account_id), field("account_name", &H::account_name),
        field("asset_type", &H::asset_type), field("symbol", &H::symbol), field("name", &H::name),
        field("quantity", &H::quantity), field("avg_buy_price", &H::avg_buy_price), field("currency", &H::currency),
        field("last_price", &H::last_price), field("last_price_updated_at", &H::last_price_updated_at),
        field("notes", &H::notes), field("is_archived", &H::is_archived),
        field("invested_value", &H::invested_value), field("current_value", &H::current_value),
        field("unrealized_pnl", &H::unrealized_pnl), field("unrealized_pnl_percent", &H::unrealized_pnl_percent),
        field("base_currency", &H::base_currency), field("exchange_rate_used", &H::exchange_rate_used),
        field("base_invested_value", &H::base_invested_value), field("base_current_value", &H::base_current_value),
        field("base_unrealized_pnl", &H::base_unrealized_pnl), field("days_since_update", &H::days_since_update));
};

template <>
struct RecordFields<CreateHoldingPayload> {
    using P = CreateHoldingPayload;
    static constexpr auto fields = std::make_tuple(
        field("account_id", &P::account_id), field("asset_type", &P::asset_type), field("symbol", &P::symbol),
        field("name", &P::name), field("quantity", &P::quantity), field("avg_buy_price", &P::avg_buy_price),
        field("currency", &P::currency), field("last_price", &P::last_price), field("notes", &P::notes));
};

template <>
struct RecordFields<UpdateHoldingPayload> {
    using P = UpdateHoldingPayload;
    // Leaves out account_id and last_price, in step with the struct; adding either key here
    // without a member of that name would not compile.
    static constexpr auto fields = std::make_tuple(
        field("asset_type", &P::asset_type), field("symbol", &P::symbol), field("name", &P::name),
        field("quantity", &P::quantity), field("avg_buy_price", &P::avg_buy_price), field("currency", &P::currency),
        field("notes", &P::notes));
};

template <>
struct RecordFields<SinglePriceUpdatePayload> {
    using P = SinglePriceUpdatePayload;
    static constexpr auto fields = std::make_tuple(field("holding_id", &P::holding_id), field("price", &P::price));
};

template <>
struct RecordFields<PriceHistoryPoint> {
    using P = PriceHistoryPoint;
    static constexpr auto fields = std::make_tuple(field("id", &P::id), field("holding_id", &P::holding_id),
                                                   field("price", &P::price), field("recorded_at", &P::recorded_at));
};

}  // namespace tavrine
