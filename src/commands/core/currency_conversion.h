#pragma once
// The conversion factor between two currency codes, for the money commands of every area.
#include <string_view>

#include "db/database.h"

namespace tavrine {

// An amount in `from` times the factor is the amount in `to`: 1.0 for equal codes (ASCII case ignored,
// no trimming), else the stored rate of the pair when above zero, else the inverse of the stored
// reverse pair when above zero, else 1.0. Never fails and never chains through a third currency.
// Runs on the caller's connection, under the caller's lock and inside its open transaction, if any;
// callers round the converted amount themselves.
double get_exchange_rate(Db& db, std::string_view from, std::string_view to);

}  // namespace tavrine
