#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "lib/money.h"

namespace tavrine {
namespace {

struct Rounding {
    double x;
    double rounded;
};

// Half a cent goes away from zero on either side. The rounding is of the double times 100: 1.005 and
// 1.015 give just under the half and go down, while 2.675 gives the half exactly and goes up.
TEST(Money, AmountsRoundToTheCentHalfAwayFromZero) {
    const Rounding cases[] = {
        {0.0, 0.0},        {0.125, 0.13},     {-0.125, -0.13},    {12.345, 12.35},    {-12.345, -12.35},
        {-10.125, -10.13}, {10.125, 10.13},   {1.005, 1.0},       {-1.005, -1.0},     {2.675, 2.68},
        {1.015, 1.01},     {0.004, 0.0},      {0.005, 0.01},      {-0.005, -0.01},    {0.994, 0.99},
        {0.995, 1.0},      {99.999, 100.0},   {-99.999, -100.0},  {1234567.891, 1234567.89},
        {7.0, 7.0},        {-7.5, -7.5},      {0.014999, 0.01},   {-0.015001, -0.02},
    };
    for (const auto& c : cases) EXPECT_EQ(round2(c.x), c.rounded) << c.x;
    // Zero keeps its sign; the pages never see "-0.0" from a positive half-cent.
    EXPECT_FALSE(std::signbit(round2(0.004)));
    EXPECT_TRUE(std::signbit(round2(-0.004)));
}

TEST(Money, QuantitiesRoundToSixDecimalsHalfAwayFromZero) {
    const Rounding cases[] = {
        {0.0000005, 0.000001}, {-0.0000005, -0.000001}, {0.0000004, 0.0},     {1.2345675, 1.234568},
        {2.5, 2.5},            {10.1234564, 10.123456}, {-3.0000015, -3.000002},
    };
    for (const auto& c : cases) EXPECT_EQ(round6(c.x), c.rounded) << c.x;
}

// The bound holds on both sides, and both signs; NaN and the infinities are beyond it.
TEST(Money, AnAmountFitsUpToTheLargestDoubleThatHoldsCents) {
    const double max = 90071992547409.91;
    const double inf = std::numeric_limits<double>::infinity();
    // The bound is the last whole cent below 2^53 cents, where a double still holds every cent exactly.
    EXPECT_EQ(std::llround(kMaxMoney * 100), (std::int64_t{1} << 53) - 1);
    EXPECT_TRUE(fits_in_money(kMaxMoney));
    EXPECT_TRUE(fits_in_money(0.0));
    EXPECT_TRUE(fits_in_money(max));
    EXPECT_TRUE(fits_in_money(-max));
    EXPECT_FALSE(fits_in_money(std::nextafter(max, inf)));
    EXPECT_FALSE(fits_in_money(std::nextafter(-max, -inf)));
    EXPECT_TRUE(fits_in_money(std::nextafter(max, 0.0)));
    EXPECT_TRUE(fits_in_money(std::nextafter(-max, 0.0)));
    EXPECT_FALSE(fits_in_money(90071992547410.0));
    EXPECT_FALSE(fits_in_money(-90071992547410.0));
    EXPECT_FALSE(fits_in_money(inf));
    EXPECT_FALSE(fits_in_money(-inf));
    EXPECT_FALSE(fits_in_money(std::nan("")));
}

// A worked-out figure beyond the largest double is held at the largest double of its sign; one that
// round2 cannot scale stands as it is; every other is rounded to the cent.
TEST(Money, AWorkedOutFigureStaysFiniteAndRoundsWhereItCan) {
    const double big = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(held_finite(inf), big);
    EXPECT_EQ(held_finite(-inf), -big);
    EXPECT_EQ(held_finite(12.345), 12.345);
    EXPECT_EQ(held_finite(-big), -big);
    EXPECT_TRUE(std::isnan(held_finite(std::nan(""))));

    EXPECT_EQ(round2_figure(12.345), 12.35);
    EXPECT_EQ(round2_figure(-10.125), -10.13);
    EXPECT_EQ(round2_figure(1e307), 1e307);
    EXPECT_EQ(round2_figure(-1e307), -1e307);
    EXPECT_EQ(round2_figure(inf), big);
    EXPECT_EQ(round2_figure(-inf), -big);
    EXPECT_EQ(round2_figure(big), big);
}

}  // namespace
}  // namespace tavrine
