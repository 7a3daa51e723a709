#pragma once
// The one rounding rule for money: x * 100 rounded half away from zero, then divided by 100, on doubles
// (12.345 -> 12.35; 1.005 -> 1 because 1.005 * 100 is just below 100.5).
#include <cmath>
#include <limits>

namespace tavrine {

inline double round2(double x) { return std::round(x * 100.0) / 100.0; }

// The largest amount a double still holds to the cent: one cent under 2^53 cents. Past it neighbouring
// doubles lie too far apart for cents, so a stored amount would drift from what was entered.
inline constexpr double kMaxMoney = 90071992547409.91;

// Every writer of a money field refuses an amount beyond kMaxMoney either way (NaN and infinities too).
inline bool fits_in_money(double x) { return std::fabs(x) <= kMaxMoney; }

// A figure worked out from stored amounts (a total, a difference, a value, a projection, a share), which
// may outgrow every amount it comes from. Beyond the largest double it is held at the largest double of its
// sign, so a reply never carries null where a number belongs.
inline double held_finite(double x) {
    return std::isinf(x) ? std::copysign(std::numeric_limits<double>::max(), x) : x;
}

// Such a figure in cents. Past what round2 can scale a double holds no fraction, so the value stands as it is.
inline double round2_figure(double x) {
    const double rounded = round2(x);
    return std::isfinite(rounded) ? rounded : held_finite(x);
}

// Holding quantities keep six decimals.
inline double round6(double x) { return std::round(x * 1e6) / 1e6; }

}  // namespace tavrine
