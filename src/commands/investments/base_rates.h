#pragma once
// The rates into the base currency that one command call needs, looked up once per currency: a list
// of many holdings or accounts in few currencies asks the exchange-rate table a handful of times.
#include <string>
#include <unordered_map>

#include "commands/core/currency_conversion.h"
#include "db/database.h"

namespace tavrine {

class BaseRates {
public:
    BaseRates(Db& db, std::string base_currency) : db_(db), base_(std::move(base_currency)) {}

    const std::string& base_currency() const { return base_; }

    // get_exchange_rate from `currency` to the base currency, remembered for the rest of the call.
    double to_base(const std::string& currency) {
        auto it = rates_.find(currency);
        if (it == rates_.end()) it = rates_.emplace(currency, get_exchange_rate(db_, currency, base_)).first;
        return it->second;
    }

private:
    Db& db_;
    std::string base_;
    std::unordered_map<std::string, double> rates_;
};

}  // namespace tavrine
