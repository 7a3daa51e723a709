#pragma once
// Checks of one imported CSV row that do not need the database.
#include <optional>
#include <string>
#include <string_view>

namespace tavrine {

// Why a row's date cannot be stored, or nothing when it can. Every query reads `txn_date` as
// "%Y-%m-%d", so only a real calendar day in that form is taken, optionally followed by a time
// ("2024-03-15 10:30", "2024-03-15T10:30:00"); an empty or blank date is fine, it means "now".
std::optional<std::string> csv_date_problem(std::string_view date);

}  // namespace tavrine
