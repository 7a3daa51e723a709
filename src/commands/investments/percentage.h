#pragma once
// A share of a over b in per cent with two decimals, half away from zero; 0 when b is not above zero
// (a holding bought at no cost, an empty report). A share past the largest double is held at it.
#include <cmath>

#include "lib/money.h"

namespace tavrine {

inline double percent_of(double a, double b) {
    return b > 0 ? held_finite(std::round(a / b * 10000.0) / 100.0) : 0.0;
}

}  // namespace tavrine
