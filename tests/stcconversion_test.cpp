// Conversion of the raw curve to standard test conditions.

#include "data/StcConversion.h"
#include "support/QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vt27;

namespace {

// Defaults give equal irradiances and equal temperatures, with no temperature coefficients and no
// series resistance, so the record needs no correction; isc1 = 5 matches the raw curve's current
// at point 0.
struct Conditions {
    double g1 = 1000, g2 = 1000, t1 = 25, t2 = 25, isc1 = 5;
    double alpha = 0, beta = 0, rs = 0, kappa = 0;
    int ns = 1, np = 1;
};

// Each pair is stored into a characteristic with the first value as its Measured field, so Er and
// T carry both the measured and the target condition.
MeasurementRecord recordWith(const Conditions &c)
{
    MeasurementRecord r;
    r.Characteristics[Er] = {c.g1, c.g2};
    r.Characteristics[T] = {c.t1, c.t2};
    r.Characteristics[Isc].Measured = c.isc1;
    r.Alpha = c.alpha;
    r.Beta = c.beta;
    r.Rs = c.rs;
    r.Kappa = c.kappa;
    r.SeriesCount = static_cast<std::int16_t>(c.ns);
    r.ParallelCount = static_cast<std::int16_t>(c.np);
    // Point i has current 5.0 - 0.0125 i and voltage 0.1 i; for example point 10 is 4.875 A at 1.0
    // V.
    for (int i = 0; i < kCurvePointCount; ++i)
        r.RawCurve[i] = {5.0 - i * 0.0125, i * 0.1, 0.0};   // current, voltage
    // The entry after the last curve point is cleared, so the tests can check that conversion
    // never writes it.
    r.RawCurve[kCurvePointCount] = {};
    return r;
}

}  // namespace

// Each case expects one constant current shift and one constant voltage shift for every point of
// the STC curve.
TEST(ConvertToStc, ShiftsEveryPointByTheCorrection)
{
    struct Case {
        const char *what;
        Conditions c;
        double dI, dV;   // the change of every point
    };
    // The expectations follow the case values: 4 × (1000/500 - 1) = 4 A; 0.002 × 2 × (25 - 45) =
    // -0.08 A; -0.1 × 3 × (25 - 35) = 3 V; with Np = 0 the voltage shift is only -0.1 × 2 × (25 -
    // 35) = 2 V.
    const Case cases[] = {
        {"same conditions", {}, 0, 0},
        {"G 500 -> 1000, Isc 4", {.g1 = 500, .isc1 = 4}, 4, 0},
        {"temperature with Alpha and Np", {.t1 = 45, .t2 = 25, .alpha = 0.002, .np = 2}, -0.08, 0},
        {"Beta with Ns", {.t1 = 35, .t2 = 25, .beta = -0.1, .ns = 3}, 0, 3},
        // A current change of 1 A through Rs x Ns / Np = 1 ohm.
        {"Rs with Ns and Np", {.g1 = 800, .isc1 = 4, .rs = 0.5, .ns = 2, .np = 1}, 1, -1},
        {"Rs divided by Np", {.g1 = 800, .isc1 = 4, .rs = 0.5, .ns = 2, .np = 4}, 1, -0.25},
        // No parallel count: r = 0, Alpha term vanishes with Np.
        {"Np 0", {.g1 = 800, .t1 = 35, .isc1 = 4, .alpha = 0.01, .beta = -0.1, .rs = 0.5, .ns = 2, .np = 0}, 1, 2},
    };
    for (const Case &c : cases) {
        MeasurementRecord r = recordWith(c.c);
        // The copy taken before conversion lets the checks confirm that the raw curve and the
        // measured irradiance are left as they were.
        const MeasurementRecord before = r;
        ConvertToStc(r);
        for (int i = 0; i < kCurvePointCount; ++i) {
            ASSERT_NEAR(r.StcCurve[i].Current, before.RawCurve[i].Current + c.dI, 1e-12) << c.what << " point " << i;
            ASSERT_NEAR(r.StcCurve[i].Voltage, before.RawCurve[i].Voltage + c.dV, 1e-12) << c.what << " point " << i;
        }
        EXPECT_EQ(r.StcCurve[kCurvePointCount].Current, 0.0);
        EXPECT_EQ(r.StcCurve[kCurvePointCount].Voltage, 0.0);
        for (int i = 0; i <= kCurvePointCount; ++i)
            ASSERT_EQ(r.RawCurve[i].Current, before.RawCurve[i].Current);
        EXPECT_EQ(r.Characteristics[Er].Measured, before.Characteristics[Er].Measured);
    }
}

TEST(ConvertToStc, KappaUsesTheConvertedCurrent)
{
    MeasurementRecord r = recordWith({.t1 = 45, .t2 = 25, .kappa = 0.01});
    ConvertToStc(r);
    for (int i : {0, 123, 399}) {
        const double i2 = r.RawCurve[i].Current;   // no current change here
        EXPECT_NEAR(r.StcCurve[i].Voltage, r.RawCurve[i].Voltage - 0.01 * i2 * -20, 1e-12);
    }
}

TEST(ConvertToStc, FailingPointsBecomeZero)
{
    // No irradiance measured: every point fails, also G2 = 0.
    for (double g2 : {1000.0, 0.0}) {
        MeasurementRecord r = recordWith({.g1 = 0, .g2 = g2});
        // The STC curve is filled with 7s first, so a point that conversion leaves unwritten is
        // easy to tell apart from one it sets to zero.
        for (auto &p : r.StcCurve)
            p = {7, 7, 0};
        ConvertToStc(r);
        for (int i = 0; i < kCurvePointCount; ++i) {
            ASSERT_EQ(r.StcCurve[i].Current, 0.0) << i;
            ASSERT_EQ(r.StcCurve[i].Voltage, 0.0) << i;
        }
        EXPECT_EQ(r.StcCurve[kCurvePointCount].Current, 7.0);   // point 400 is not written
    }
    // An overflow fails only the points it touches.
    MeasurementRecord r = recordWith({.t1 = 45, .t2 = 25, .kappa = 1e307});
    r.RawCurve[10].Current = 0.0;
    ConvertToStc(r);
    EXPECT_EQ(r.StcCurve[0].Current, 0.0);
    EXPECT_EQ(r.StcCurve[0].Voltage, 0.0);
    EXPECT_EQ(r.StcCurve[10].Current, 0.0);
    EXPECT_DOUBLE_EQ(r.StcCurve[10].Voltage, r.RawCurve[10].Voltage);
}
