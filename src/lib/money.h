#pragma once
// The one rounding rule for money: x * 100 rounded half away from zero, then divided by 100, on doubles
// (12.345 -> 12.35; 1.005 -> 1 because 1.005 * 100 is just below 100.5).
#include <cmath>

namespace tavrine {

inline double round2(double x) { return std::round(x * 100.0) / 100.0; }

// An amount too large to survive rounding (it would be stored as infinity) is refused by its writer.
inline bool fits_in_money(double x) { return std::isfinite(round2(x)); }

// Holding quantities keep six decimals.
inline double round6(double x) { return std::round(x * 1e6) / 1e6; }

}  // namespace tavrine
