// The fast number paths must give exactly what the shared conventions give.

#include "common/Conventions.h"
#include "data/NumberText.h"
#include "support/QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace vt27;

// Each text goes through both functions, and the results must match to the bit, sign of zero
// included; then 20000 random fixed-point strings must match too.
TEST(QuickNumericValue, SameAsNumericValue)
{
    // The list mixes leading whitespace and control characters, bare signs and points, exponent
    // forms, trailing letters, grouping commas, a 41-digit number, a full-width digit and the
    // empty string, so the functions must also agree on partial and rejected input.
    const char *const texts[] = {
        "0", "7", "-7", "12.345", "  12.345", "\t-0.5", "-.5", ".5", "5.", "1.2.3", "12-3", "+4", "1e3", "1.5E-2",
        "2d3", "abc", "", " ", "-", ".", "0.000000", "00012", "3V", "1.5,2", "99999999999999999999999999999999999999999",
        "0.1234567890123456789", "\r5", "-0", "1,000", "２",
    };
    for (const char *t : texts) {
        const QString s = QString::fromUtf8(t);
        const double quick = QuickNumericValue(s);
        const double full = NumericValue(s);
        EXPECT_EQ(quick, full) << t;
        // EXPECT_EQ counts -0.0 and 0.0 as equal, so the sign bit is compared on its own; "-0" is
        // the case that needs it.
        EXPECT_EQ(std::signbit(quick), std::signbit(full)) << t;
    }
    // A fixed seed gives the same cases on every run; each value is written with 0 to 9 decimals.
    std::mt19937_64 random(27);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    for (int i = 0; i < 20000; ++i) {
        const QString s = QString::number(value(random), 'f', int(random() % 10));
        ASSERT_EQ(QuickNumericValue(s), NumericValue(s)) << s.toStdString();
    }
}

TEST(QuickFormatFixed, SameAsFormatFixed)
{
    // The values sit on or beside rounding halves (0.0005, 2.0005, 0.7849995), just below a carry
    // (999.9995, 9.9999999), at signed zero, at extremes, at the subnormal 5e-324, and at NaN and
    // the infinities.
    const double values[] = {0.0, -0.0, 0.0005, -0.0005, 0.0004999, 2.0005, 1.0005, 2.5, -2.5, 0.7849995, 999.9995,
                             9.9999999, -0.0004, 1e-20, 1e15, 1.5e17, 123456789012.3456, 1e300, -1e300, 5e-324,
                             std::nan(""), INFINITY, -INFINITY, 40.5, 5.123, 0.1 + 0.2};
    for (double v : values)
        for (int decimals = 0; decimals <= 9; ++decimals)
            EXPECT_EQ(QuickFormatFixed(v, decimals), FormatFixed(v, decimals)) << v << " " << decimals;
    std::mt19937_64 random(91);
    std::uniform_real_distribution<double> wide(-1e7, 1e7);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 20000; ++i) {
        // wide gives magnitudes up to 1e7, and the factor 10^(e-7), with e in -12..12, spreads
        // them from about 1e-19 up to 1e12.
        const double v = wide(random) * std::pow(10.0, exponent(random) - 7);
        const int decimals = int(random() % 7);
        ASSERT_EQ(QuickFormatFixed(v, decimals), FormatFixed(v, decimals)) << v << " " << decimals;
        // Values written with three decimals, where halves are common.
        const double t = std::round(wide(random)) / 2000.0;
        ASSERT_EQ(QuickFormatFixed(t, 3), FormatFixed(t, 3)) << t;
    }
}
