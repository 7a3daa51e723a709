#pragma once
// Small rules every debt command shares: how texts from the page are cleaned, when an amount is too large
// to keep, and when a debt counts as settled.
#include <optional>
#include <string>

#include "lib/text_case.h"
#include "lib/money.h"
#include "lib/result.h"

namespace tavrine::debt_rules {

// A balance at or below this after a repayment settles the debt.
inline constexpr double kSettledAt = 0.001;

// Surrounding white space dropped; an absent text stays absent, a blank one becomes empty.
inline std::optional<std::string> trimmed(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string(trim_white_space(*text));
}

// An amount past what a double keeps to the cent cannot be stored as it was entered.
inline Status check_fits(double amount) {
    if (!fits_in_money(amount)) return Error{"Debt amount is too large"};
    return {};
}

}  // namespace tavrine::debt_rules
