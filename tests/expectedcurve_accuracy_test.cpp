// Expected curves and curve irregularities against simulated modules of known
// make-up: clean ones over the whole range of conditions with measurement
// noise, and ones with a shaded cell group, doubled series resistance or a
// tenth of the shunt resistance.

#include "analysis/CurveIrregularities.h"
#include "analysis/ExpectedCurve.h"
#include "sim/SimCurveFaults.h"
#include "sim/SimPvModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace vt27 {
namespace {

// The data sheet of a simulated module: its STC points, and coefficients
// read off the model at 25 and 50 degC.
ModuleRating DataSheetOf(const SimDevice &device)
{
    // Turns the simulator's diode at irradiance g and temperature t into the analysis parameter
    // set.
    const auto diode = [&](double g, double t) {
        const SimDiode d = SimModuleDiode(device, g, t);
        return DiodeParameters{d.iph, d.i0, d.a, d.rs, d.rsh};
    };
    const DiodeParameters stc = diode(1000, 25);
    const DiodeParameters hot = diode(1000, 50);
    const OperatingPoint mpp = MaximumPowerPoint(stc);
    ModuleRating r;
    r.Name = QStringLiteral("sim");
    r.Pmax = mpp.power();
    r.Vmp = mpp.Voltage;
    r.Imp = mpp.Current;
    r.Voc = OpenCircuitVoltage(stc);
    r.Isc = ShortCircuitCurrent(stc);
    // Coefficients are in percent per kelvin: the relative change from 25 to 50 degC over 25 K. An
    // Isc of 9.0 A rising to 9.1125 A gives (1.0125 - 1) / 25 * 100 = 0.05 %/K.
    r.TcIsc = (ShortCircuitCurrent(hot) / r.Isc - 1.0) / 25.0 * 100.0;
    r.TcVoc = (OpenCircuitVoltage(hot) / r.Voc - 1.0) / 25.0 * 100.0;
    r.TcPmax = (MaximumPowerPoint(hot).power() / r.Pmax - 1.0) / 25.0 * 100.0;
    r.Cells = device.cells;
    // Only the plus tolerance is set; the minus tolerance keeps its default.
    r.TolerancePlus = 3;
    return r;
}

// A record as the instrument stores it: the curve with noise on both
// channels, rounded to millivolts and milliamperes, and the characteristic
// values read off the noisy curve.
MeasurementRecord MeasuredRecord(const SimCurve &curve, const SimDevice &device, double g, double t,
                                 std::mt19937 &random, double noise = 0.0025)
{
    // Current noise has a standard deviation of noise * Isc and voltage noise 0.2 * noise * Voc;
    // with the default 0.0025 and Isc 9 A that is 0.0225 A. Both are then rounded to three
    // decimals.
    std::normal_distribution<double> unit(0.0, 1.0);
    // The first point stands for short circuit and the last for open circuit, so the curve must
    // run from 0 V up to Voc.
    const double isc = curve.front().current;
    const double voc = curve.back().voltage;
    SimCurve noisy = curve;
    for (SimPoint &p : noisy) {
        p.current = std::round((p.current + noise * isc * unit(random)) * 1000.0) / 1000.0;
        p.voltage = std::round((p.voltage + 0.2 * noise * voc * unit(random)) * 1000.0) / 1000.0;
    }
    // Characteristics come from the noisy curve, as the instrument would compute them; Er and T
    // are then replaced by g and t rounded to 0.1.
    const auto c = CurveCharacteristics(noisy, g, t, device.area);
    MeasurementRecord r;
    // Copies kCurvePointCount points, so the simulated curve must have at least that many.
    for (int i = 0; i < kCurvePointCount; ++i) {
        r.RawCurve[size_t(i)].Voltage = noisy[size_t(i)].voltage;
        r.RawCurve[size_t(i)].Current = noisy[size_t(i)].current;
    }
    for (int k = 0; k < kCharacteristicCount; ++k)
        r.Characteristics[size_t(k)].Measured = c[size_t(k)];
    r.Characteristics[Er].Measured = std::round(g * 10) / 10;
    r.Characteristics[T].Measured = std::round(t * 10) / 10;
    r.SeriesCount = std::int16_t(device.series);
    r.ParallelCount = std::int16_t(device.parallel);
    return r;
}

std::vector<OperatingPoint> PointsOf(const MeasurementRecord &r)
{
    std::vector<OperatingPoint> p;
    for (int i = 0; i < kCurvePointCount; ++i)
        p.push_back(OperatingPoint{r.RawCurve[size_t(i)].Voltage, r.RawCurve[size_t(i)].Current});
    return p;
}

// Modules of different make: cells, current, ideality, resistances.
std::vector<SimDevice> VariedDevices()
{
    std::vector<SimDevice> devices;
    // Per make: cells, STC Isc and Voc, ideality, Rs, Rsh, and the module counts in series and in
    // parallel.
    const struct { int cells; double isc, voc, n, rs, rsh; int series, parallel; } makes[] = {
        {60, 9.0, 37.8, 1.2, 0.35, 300, 1, 1},   {72, 10.3, 49.5, 1.1, 0.45, 500, 1, 1},
        {54, 13.9, 37.3, 1.05, 0.20, 200, 2, 1}, {60, 8.5, 38.5, 1.35, 0.50, 150, 1, 2},
        {104, 1.85, 88.0, 1.5, 4.0, 2500, 3, 1}, {36, 5.2, 22.0, 1.3, 0.25, 400, 2, 2},
        {72, 9.8, 46.0, 1.25, 0.60, 800, 10, 1}, {60, 9.5, 40.0, 1.0, 0.15, 1000, 1, 1},
        {66, 11.0, 44.0, 1.15, 0.30, 350, 4, 3},
    };
    for (const auto &m : makes) {
        SimDevice d;
        d.cells = m.cells;
        d.iscStc = m.isc;
        d.vocStc = m.voc;
        d.ideality = m.n;
        d.rs = m.rs;
        d.rsh = m.rsh;
        // Isc rises by 0.05 % and Voc falls by 0.31 % per kelvin; for Voc 37.8 V beta is -0.117
        // V/K.
        d.alpha = 0.0005 * m.isc;
        d.beta = -0.0031 * m.voc;
        d.series = m.series;
        d.parallel = m.parallel;
        devices.push_back(d);
    }
    return devices;
}

// Names a flag kind in failure messages; "?" is for values outside the four kinds.
const char *KindName(IrregularityKind k)
{
    switch (k) {
    case IrregularityKind::Step: return "step";
    case IrregularityKind::SeriesResistance: return "Rs";
    case IrregularityKind::ShuntResistance: return "Rsh";
    case IrregularityKind::LowFillFactor: return "FF";
    }
    return "?";
}

TEST(ExpectedCurveAccuracy, CleanCurvesGiveAPerformanceFactorOfOneAndNoFlag)
{
    // Fixed seeds keep the draws, and so the failures, the same from run to run; nine makes times
    // 60 curves gives 540, above the 500 checked at the end.
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> irradiance(200.0, 1100.0);
    std::uniform_real_distribution<double> temperature(15.0, 65.0);
    int curves = 0;
    // The ratios start at their far ends so the first curve sets each of them.
    double worst = 0.0, rsRatio = 0.0, rshRatio = HUGE_VAL, ffRatio = HUGE_VAL;
    for (const SimDevice &device : VariedDevices()) {
        const auto model = FitModuleModel(DataSheetOf(device));
        ASSERT_TRUE(model) << device.cells << " cells";
        for (int k = 0; k < 60; ++k) {
            const double g = irradiance(random);
            const double t = temperature(random);
            const MeasurementRecord record = MeasuredRecord(SimulateCurve(device, g, t), device, g, t, random);
            const auto c = CompareWithExpected(record, *model, kDefaultUncertaintyPercent);
            ASSERT_TRUE(c);
            worst = std::max(worst, std::abs(c->PerformanceFactor - 1.0));
            EXPECT_NEAR(c->PerformanceFactor, 1.0, 0.02) << device.cells << " cells at " << g << " W/m2, " << t;
            // The irregularity analysis uses the expected device from the comparison; a clean
            // curve must show one power maximum and no flag at all.
            const CurveFigures f = AnalyseCurve(PointsOf(record), &c->Device);
            EXPECT_EQ(f.PowerMaxima.size(), 1u);
            rsRatio = std::max(rsRatio, f.ApparentRs / f.ModelRs);
            rshRatio = std::min(rshRatio, f.ApparentRsh / f.ModelRsh);
            ffRatio = std::min(ffRatio, f.FillFactor / f.ExpectedFillFactor);
            for (const Irregularity &flag : f.Flags)
                ADD_FAILURE() << KindName(flag.Kind) << " " << flag.Value << " (model " << flag.Reference << ") on "
                              << device.cells << " cells x" << device.series << "x" << device.parallel << " at " << g
                              << " W/m2, " << t << " degC";
            ++curves;
        }
    }
    EXPECT_GE(curves, 500);
    // The margins are printed so the test output shows how close clean curves come to the flag
    // thresholds.
    std::printf("clean curves: %d, largest |PF - 1| %.4f; apparent Rs up to %.2f x model, apparent Rsh down to "
                "%.2f x model, FF down to %.3f x expected\n",
                curves, worst, rsRatio, rshRatio, ffRatio);
}

// The shipped table's row of the simulator's module describes it, so records
// of vt27-sim can be compared without editing the table.
TEST(ExpectedCurveAccuracy, TheShippedSimulatorRowDescribesTheSimulatedModule)
{
    // The default simulated module gives the data sheet; its row in the shipped table is found by
    // name and must match within 0.5 % on the STC points.
    const ModuleRating truth = DataSheetOf(SimDevice());
    std::printf("simulator module: Pmax %.2f Vmp %.2f Imp %.3f Voc %.2f Isc %.3f TcIsc %.4f TcVoc %.4f TcPmax %.4f\n",
                truth.Pmax, truth.Vmp, truth.Imp, truth.Voc, truth.Isc, truth.TcIsc, truth.TcVoc, truth.TcPmax);
    const auto examples = ExampleModules();
    const auto row = std::find_if(examples.begin(), examples.end(), [](const ModuleRating &m) {
        return m.Name == QStringLiteral("VT-27 simulator module");
    });
    ASSERT_NE(row, examples.end());
    EXPECT_NEAR(row->Pmax, truth.Pmax, 0.005 * truth.Pmax);
    EXPECT_NEAR(row->Vmp, truth.Vmp, 0.005 * truth.Vmp);
    EXPECT_NEAR(row->Imp, truth.Imp, 0.005 * truth.Imp);
    EXPECT_NEAR(row->Voc, truth.Voc, 0.005 * truth.Voc);
    EXPECT_NEAR(row->Isc, truth.Isc, 0.005 * truth.Isc);
    EXPECT_NEAR(row->TcIsc, truth.TcIsc, 0.002);
    EXPECT_NEAR(row->TcVoc, truth.TcVoc, 0.002);
    EXPECT_NEAR(row->TcPmax, truth.TcPmax, 0.005);
    EXPECT_EQ(row->Cells, SimDevice().cells);
}

// The model of the default simulated module as the fit finds it.
TEST(ExpectedCurveAccuracy, TheFitFindsTheSimulatedModulesOwnParameters)
{
    // The fit must recover ideality within 5 % and Rs within 10 %; Rsh and the misfit are only
    // printed.
    for (const SimDevice &device : VariedDevices()) {
        const auto model = FitModuleModel(DataSheetOf(device));
        ASSERT_TRUE(model);
        std::printf("%3d cells: n %.3f (true %.3f), Rs %.3f (%.3f), Rsh %.0f (%.0f), misfit %.2g\n", device.cells,
                    model->Ideality, device.ideality, model->Stc.Rs, device.rs, model->Stc.Rsh, device.rsh,
                    model->FitError);
        EXPECT_NEAR(model->Ideality, device.ideality, 0.05 * device.ideality);
        EXPECT_NEAR(model->Stc.Rs, device.rs, 0.1 * device.rs);
    }
}

struct Faulty {
    SimDevice device;
    SimCurveFaults faults;
    double g, t;
};

// Four makes (indices 0, 1, 2 and 7) times six light levels times one or two groups gives 48
// cases; irradiance starts at 300 W/m2 here.
std::vector<Faulty> ShadedCases()
{
    std::vector<Faulty> cases;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> irradiance(300.0, 1100.0);
    std::uniform_real_distribution<double> temperature(15.0, 65.0);
    const auto devices = VariedDevices();
    for (const size_t d : {size_t(0), size_t(1), size_t(2), size_t(7)})
        for (const double light : {0.9, 0.85, 0.75, 0.6, 0.4, 0.2})
            for (const int groups : {1, 2}) {
                SimCurveFaults f;
                f.shadedGroups = groups;
                f.shadedLight = light;
                cases.push_back(Faulty{devices[d], f, irradiance(random), temperature(random)});
            }
    return cases;
}

TEST(ExpectedCurveAccuracy, AShadedCellGroupGivesAStepAtItsVoltage)
{
    std::mt19937 random(11);
    int curves = 0;
    double worstVoltage = 0.0;
    for (const Faulty &c : ShadedCases()) {
        // The step's true voltage; the nearest step flag must lie within 5 % of the measured Voc
        // from it.
        const double truth = SimShadedStepVoltage(c.device, c.faults, c.g, c.t);
        const SimCurve curve = SimulateFaultyCurve(c.device, c.faults, c.g, c.t);
        const MeasurementRecord record = MeasuredRecord(curve, c.device, c.g, c.t, random);
        const auto model = FitModuleModel(DataSheetOf(c.device));
        ASSERT_TRUE(model);
        const auto expected = CompareWithExpected(record, *model, kDefaultUncertaintyPercent);
        ASSERT_TRUE(expected);
        const CurveFigures f = AnalyseCurve(PointsOf(record), &expected->Device);
        double nearest = HUGE_VAL;
        for (const Irregularity &flag : f.Flags)
            if (flag.Kind == IrregularityKind::Step)
                nearest = std::min(nearest, std::abs(flag.Voltage - truth) / f.Voc);
        EXPECT_LE(nearest, 0.05) << c.device.cells << " cells x" << c.device.series << ", " << c.faults.shadedGroups
                                 << " groups at " << c.faults.shadedLight << " light, " << c.g << " W/m2: step at "
                                 << truth << " V";
        // With no step flag nearest stays HUGE_VAL, the check above fails and the worst error
        // ignores that curve.
        if (nearest < HUGE_VAL)
            worstVoltage = std::max(worstVoltage, nearest);
        ++curves;
    }
    std::printf("shaded curves: %d, largest step voltage error %.4f of Voc\n", curves, worstVoltage);
}

TEST(ExpectedCurveAccuracy, DoubledSeriesResistanceAndATenthOfTheShuntAreFlagged)
{
    std::mt19937 random(13);
    std::uniform_real_distribution<double> irradiance(200.0, 1100.0);
    std::uniform_real_distribution<double> temperature(15.0, 65.0);
    int curves = 0;
    double smallestRs = HUGE_VAL, largestRsh = 0.0;
    for (const SimDevice &device : VariedDevices()) {
        const auto model = FitModuleModel(DataSheetOf(device));
        ASSERT_TRUE(model);
        for (int k = 0; k < 10; ++k) {
            SimCurveFaults series;
            // An extra series resistance equal to the module's own doubles it.
            series.extraSeriesOhm = device.rs;
            SimCurveFaults shunt;
            // In parallel with Rsh, Rsh / 9 gives 1 / (1/Rsh + 9/Rsh) = Rsh / 10; a 300 ohm shunt
            // gains 33.3 ohm and ends at 30 ohm.
            shunt.extraShuntOhm = device.rsh / 9.0;   // with the module's own: a tenth
            // Both faults run for every draw, so nine makes times ten times two gives 180 curves;
            // each must carry its own flag and no step.
            for (const auto &[faults, kind] : {std::pair{series, IrregularityKind::SeriesResistance},
                                               std::pair{shunt, IrregularityKind::ShuntResistance}}) {
                const double g = irradiance(random), t = temperature(random);
                const MeasurementRecord record =
                    MeasuredRecord(SimulateFaultyCurve(device, faults, g, t), device, g, t, random);
                const auto expected = CompareWithExpected(record, *model, kDefaultUncertaintyPercent);
                ASSERT_TRUE(expected);
                const CurveFigures f = AnalyseCurve(PointsOf(record), &expected->Device);
                const auto flag = std::find_if(f.Flags.begin(), f.Flags.end(),
                                               [kind](const Irregularity &x) { return x.Kind == kind; });
                EXPECT_NE(flag, f.Flags.end()) << KindName(kind) << " on " << device.cells << " cells x"
                                               << device.series << "x" << device.parallel << " at " << g << " W/m2, "
                                               << t << " degC: Rs " << f.ApparentRs << " / " << f.ModelRs << ", Rsh "
                                               << f.ApparentRsh << " / " << f.ModelRsh;
                for (const Irregularity &x : f.Flags)
                    EXPECT_NE(x.Kind, IrregularityKind::Step) << "a step on a curve without one";
                if (kind == IrregularityKind::SeriesResistance)
                    smallestRs = std::min(smallestRs, f.ApparentRs / f.ModelRs);
                else
                    largestRsh = std::max(largestRsh, f.ApparentRsh / f.ModelRsh);
                ++curves;
            }
        }
    }
    std::printf("resistance faults: %d curves, apparent Rs at least %.2f x model, apparent Rsh at most %.3f x model\n",
                curves, smallestRs, largestRsh);
}

}  // namespace
}  // namespace vt27
