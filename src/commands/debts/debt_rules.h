#pragma once
// Small rules every debt command shares: how texts from the page are cleaned, when an amount is too large
// to keep, and when a debt counts as settled.
#include <algorithm>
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

// What one movement of `amount` (rounded) does to what is owed: a repayment lowers the balance, never
// below 0, and settles the debt at or below kSettledAt; a draw or a spend raises it and reopens the debt.
struct OwedAfter {
    double balance;
    bool active;
};
inline OwedAfter owed_after(double balance, bool repays, double amount) {
    if (!repays) return {round2(balance + amount), true};
    const double left = round2(std::max(0.0, balance - amount));
    return {left, left > kSettledAt};
}

// An amount past what a double keeps to the cent cannot be stored as it was entered.
inline Status check_fits(double amount) {
    if (!fits_in_money(amount)) return Error{"Debt amount is too large"};
    return {};
}

}  // namespace tavrine::debt_rules
