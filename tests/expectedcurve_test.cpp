// The single-diode model through Lambert W, its fit to data-sheet points,
// its carrying to other conditions and device sizes, and the verdict.

#include "analysis/ExpectedCurve.h"
#include "analysis/SingleDiodeModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vt27;

namespace {

// Residual of the single-diode equation I = Iph - I0 (exp((V + I Rs) / A) - 1) - (V + I Rs) / Rsh;
// it is zero on the curve, and expm1 keeps precision when the exponent is small.
double Misfit(const DiodeParameters &p, double v, double i)
{
    const double vd = v + i * p.Rs;
    return p.Iph - p.I0 * std::expm1(vd / p.A) - vd / p.Rsh - i;
}

ModuleRating Sixty()
{
    // Fields in table order: name, Pmax, Vmp, Imp, Voc, Isc, coefficients of Isc, Voc and Pmax in
    // %/K, cells, minus and plus tolerance.
    return ModuleRating{QStringLiteral("Sixty"), 300, 32.5, 9.23, 39.8, 9.75, 0.05, -0.30, -0.39, 60, 0, 3};
}

TEST(SingleDiode, ExplicitCurrentAndVoltageSolveTheDiodeEquationAlsoForLongStrings)
{
    // Each case is Iph, I0, A, Rs, Rsh; for 30 modules in series by 4 in parallel Iph and I0 grow
    // fourfold, A thirtyfold and both resistances by 30 / 4.
    const struct { DiodeParameters p; } cases[] = {
        {{9.0, 2e-10, 1.85, 0.35, 300}},
        {{9.0, 2e-10, 1.85, 0.0, 300}},                    // no series resistance
        {{9.0 * 4, 2e-10 * 4, 1.85 * 30, 0.35 * 30 / 4, 300 * 30 / 4}},   // 30 x 4 modules
        {{1.8, 1e-8, 2.4, 4.0, 2500}},
    };
    for (const auto &c : cases) {
        const double voc = OpenCircuitVoltage(c.p);
        ASSERT_GT(voc, 0);
        EXPECT_NEAR(Misfit(c.p, voc, 0.0), 0.0, 1e-9 * c.p.Iph);
        // 21 voltages from 0 to Voc, each checked both ways: current from voltage and voltage from
        // current.
        for (int k = 0; k <= 20; ++k) {
            const double v = voc * k / 20;
            const double i = DiodeCurrent(c.p, v);
            EXPECT_NEAR(Misfit(c.p, v, i), 0.0, 1e-9 * c.p.Iph) << v;
            EXPECT_NEAR(DiodeVoltage(c.p, i), v, 1e-7 * voc) << v;
        }
        const OperatingPoint mpp = MaximumPowerPoint(c.p);
        // Power 1 % of Voc to either side of the maximum power point must not exceed its power.
        for (const double dv : {-0.01, 0.01})
            EXPECT_LE(DiodeCurrent(c.p, mpp.Voltage + dv * voc) * (mpp.Voltage + dv * voc), mpp.power());
    }
}

TEST(ModuleFit, TheModelPassesThroughTheDataSheetPointsAndItsPmaxCoefficient)
{
    const ModuleRating r = Sixty();
    const auto model = FitModuleModel(r);
    ASSERT_TRUE(model);
    const DiodeParameters &p = model->Stc;
    EXPECT_NEAR(ShortCircuitCurrent(p), r.Isc, 1e-6);
    EXPECT_NEAR(OpenCircuitVoltage(p), r.Voc, 1e-6);
    const OperatingPoint mpp = MaximumPowerPoint(p);
    EXPECT_NEAR(mpp.power(), r.Pmax, 0.003 * r.Pmax);
    EXPECT_NEAR(mpp.Voltage, r.Vmp, 0.01 * r.Vmp);
    const double hot = MaximumPowerPoint(ModuleAt(*model, 1000, 50)).power();
    // 25 K warmer, Pmax must change by about -0.39 / 100 * 25 = -9.75 %.
    EXPECT_NEAR(hot / mpp.power() - 1.0, r.TcPmax / 100 * 25, 0.005);
    EXPECT_GT(model->Ideality, 0.5);
    EXPECT_LT(model->Ideality, 2.5);
    EXPECT_GE(p.Rs, 0.0);
    // At other conditions Isc and Voc follow their coefficients.
    const DiodeParameters warm = ModuleAt(*model, 1000, 45);
    // At 45 degC Isc is 9.75 * 1.01 = 9.8475 A and Voc 39.8 * 0.94 = 37.412 V; at half irradiance
    // Isc halves.
    EXPECT_NEAR(ShortCircuitCurrent(warm), r.Isc * (1 + 0.0005 * 20), 1e-3);
    EXPECT_NEAR(OpenCircuitVoltage(warm), r.Voc * (1 - 0.003 * 20), 1e-3);
    EXPECT_NEAR(ShortCircuitCurrent(ModuleAt(*model, 500, 25)), r.Isc / 2, 0.01);
}

TEST(ModuleFit, PointsNoDiodeCanPassThroughGiveNoModel)
{
    ModuleRating square = Sixty();
    // 378.3 W against Voc * Isc = 388.05 W is a fill factor of about 0.975.
    square.Vmp = 39.0;     // a fill factor near 1
    square.Imp = 9.7;
    square.Pmax = 39.0 * 9.7;
    EXPECT_FALSE(FitModuleModel(square));
    ModuleRating noCells = Sixty();
    noCells.Cells = 0;
    EXPECT_FALSE(FitModuleModel(noCells));
}

TEST(ExpectedCurve, ModulesInSeriesAndParallelScaleVoltageAndCurrent)
{
    const auto model = FitModuleModel(Sixty());
    ASSERT_TRUE(model);
    const DiodeParameters one = ModuleAt(*model, 700, 40);
    // 12 in series and 3 in parallel: voltage times 12, current times 3, power times 36.
    const DiodeParameters array = DeviceAt(*model, 700, 40, 12, 3);
    EXPECT_NEAR(OpenCircuitVoltage(array), 12 * OpenCircuitVoltage(one), 1e-6);
    EXPECT_NEAR(ShortCircuitCurrent(array), 3 * ShortCircuitCurrent(one), 1e-6);
    EXPECT_NEAR(MaximumPowerPoint(array).power(), 36 * MaximumPowerPoint(one).power(), 1e-3);
    // Counts below one (a record without them) count as one module.
    EXPECT_NEAR(OpenCircuitVoltage(DeviceAt(*model, 700, 40, 0, -1)), OpenCircuitVoltage(one), 1e-9);
}

MeasurementRecord RecordAt(double g, double t, double pmax, double stcPmax, int series = 2, int parallel = 1)
{
    MeasurementRecord r;
    r.Characteristics[Er].Measured = g;
    r.Characteristics[T].Measured = t;
    r.Characteristics[Pm].Measured = pmax;
    r.Characteristics[Pm].Stc = stcPmax;
    r.SeriesCount = std::int16_t(series);
    r.ParallelCount = std::int16_t(parallel);
    return r;
}

TEST(ExpectedCurve, VerdictComparesThePerformanceFactorWithToleranceWidenedByUncertainty)
{
    ModuleRating rating = Sixty();
    rating.ToleranceMinus = 2;
    rating.TolerancePlus = 3;
    const auto model = FitModuleModel(rating);
    ASSERT_TRUE(model);
    const double expected = MaximumPowerPoint(DeviceAt(*model, 800, 45, 2, 1)).power();
    // The tolerance -2/+3 % widened by the uncertainty gives a pass band of 0.93 to 1.08 at 5 %,
    // 0.98 to 1.03 at 0 % and 0.90 to 1.11 at 8 %.
    const struct { double factor, uncertainty; Verdict verdict; } cases[] = {
        {1.00, 5, Verdict::Pass},  {0.931, 5, Verdict::Pass}, {0.929, 5, Verdict::Fail},
        {1.079, 5, Verdict::Pass}, {1.081, 5, Verdict::Fail}, {0.975, 0, Verdict::Fail},
        {0.985, 0, Verdict::Pass}, {0.905, 8, Verdict::Pass},  {0.50, 5, Verdict::Fail},
    };
    for (const auto &c : cases) {
        const auto result = CompareWithExpected(RecordAt(800, 45, c.factor * expected, 570), *model, c.uncertainty);
        ASSERT_TRUE(result);
        EXPECT_NEAR(result->PerformanceFactor, c.factor, 1e-9);
        EXPECT_EQ(result->Result, c.verdict) << c.factor << " with " << c.uncertainty << " %";
        // Two 300 W modules rate 600 W, so a stored STC Pmax of 570 W deviates by -5 %.
        EXPECT_NEAR(result->RatedPmax, 600, 1e-9);
        EXPECT_NEAR(result->StcDeviation, 570.0 / 600.0 - 1.0, 1e-12);
        EXPECT_NEAR(result->ExpectedMpp.power(), expected, 1e-6);
    }
    // Zero or negative irradiance gives no comparison.
    EXPECT_FALSE(CompareWithExpected(RecordAt(0, 45, 100, 100), *model, 5));
    EXPECT_FALSE(CompareWithExpected(RecordAt(-5, 45, 100, 100), *model, 5));
}

TEST(ExpectedCurve, ARecordWithoutPmaxTakesItFromItsCurve)
{
    const auto model = FitModuleModel(Sixty());
    ASSERT_TRUE(model);
    // With no stored Pmax the curve's own maximum is used: one point at 30 V and 9 A gives 270 W,
    // 0.9 of the 300 W expected at STC for one module.
    MeasurementRecord r = RecordAt(1000, 25, 0, 0, 1, 1);
    r.RawCurve[10].Voltage = 30;
    r.RawCurve[10].Current = 9;
    const auto c = CompareWithExpected(r, *model, 5);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->MeasuredPmax, 270, 1e-9);
    EXPECT_NEAR(c->PerformanceFactor, 270.0 / 300.0, 0.003);
}

}  // namespace
