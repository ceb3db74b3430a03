/*
 * Fits a five-parameter single-diode model to a module's data-sheet ratings, then carries it to a
 * record's conditions and compares it with the record. FitModuleModel searches three unknowns
 * (ideality, series resistance, log of shunt resistance) within bounds using nlopt's BOBYQA from
 * six starts. For each candidate, DiodeThroughIscVoc sets photo and saturation current so the
 * curve meets the rated Isc and Voc, and Misfits scores the three remaining conditions. Translate
 * moves the fitted parameters to another irradiance and temperature. ModuleAt, DeviceAt and
 * CompareWithExpected build on Translate to give the expected device and its pass/fail verdict.
 */
#include "analysis/ExpectedCurve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlopt.hpp>

namespace vt27 {

namespace {

constexpr double kStcIrradiance = 1000.0;
constexpr double kStcTemperature = 25.0;
// The temperature at which the fit checks the Pmax coefficient.
constexpr double kCoefficientCheckTemperature = 50.0;

// Isc and Voc move linearly with their %/degC coefficients. For example, TcVoc -0.30 at 50 degC
// gives Voc x (1 - 0.003 x 25) = 0.925 Voc. Voc is met only at 1000 W/m^2, because the photo
// current is scaled by irradiance after the diode has been fixed through the translated points.
std::optional<DiodeParameters> Translate(const ModuleRating &r, double aStc, double rs, double rsh,
                                         double irradiance, double temperature)
{
    const double dT = temperature - kStcTemperature;
    const double isc = r.Isc * (1.0 + r.TcIsc / 100.0 * dT);
    const double voc = r.Voc * (1.0 + r.TcVoc / 100.0 * dT);
    // The modified ideality factor a = n Ns k T / q scales with absolute temperature, not with
    // Celsius.
    const double a = aStc * (temperature + 273.15) / (kStcTemperature + 273.15);
    auto p = DiodeThroughIscVoc(isc, voc, a, rs, rsh);
    if (p)
        p->Iph *= irradiance / kStcIrradiance;
    return p;
}

struct FitContext {
    ModuleRating rating;
    // Cells x thermal voltage at 25 degC; times the ideality it gives the model's a.
    double aPerIdeality = 0.0;
};

// Misfits of the three conditions the data sheet adds to Isc and Voc.
std::optional<std::array<double, 3>> Misfits(const FitContext &c, double ideality, double rs, double rsh)
{
    const ModuleRating &r = c.rating;
    const auto stc = DiodeThroughIscVoc(r.Isc, r.Voc, ideality * c.aPerIdeality, rs, rsh);
    if (!stc)
        return std::nullopt;
    const DiodeParameters &p = *stc;
    // The diode voltage at the maximum power point, including the drop over Rs. g is the
    // small-signal conductance of diode and shunt there, so slope is dI/dV of the terminal curve
    // at (Vmp, Imp).
    const double vd = r.Vmp + r.Imp * rs;
    const double g = p.I0 / p.A * std::exp(vd / p.A) + 1.0 / p.Rsh;
    const double onCurve = p.Iph - p.I0 * std::expm1(vd / p.A) - vd / p.Rsh - r.Imp;
    const double slope = -g / (1.0 + g * rs);
    const auto hot = Translate(r, p.A, rs, rsh, kStcIrradiance, kCoefficientCheckTemperature);
    if (!hot)
        return std::nullopt;
    const double ratio = MaximumPowerPoint(*hot).power() / MaximumPowerPoint(p).power();
    const double wanted = 1.0 + r.TcPmax / 100.0 * (kCoefficientCheckTemperature - kStcTemperature);
    // The second misfit is dP/dV = I + V dI/dV divided by Imp, which is zero only when the model's
    // maximum power sits at Vmp. The third compares Pmax at 50 degC with the coefficient. For
    // example, TcPmax -0.39 wants a ratio of 1 - 0.0039 x 25 = 0.9025.
    return std::array<double, 3>{onCurve / r.Isc, (r.Imp + r.Vmp * slope) / r.Imp, ratio - wanted};
}

double Objective(const std::vector<double> &x, std::vector<double> &, void *data)
{
    const auto *c = static_cast<const FitContext *>(data);
    // The third variable is the log of Rsh, so the search covers its four decades evenly. A
    // parameter set with no physical diode gets a large penalty instead of a sum of squares.
    const auto m = Misfits(*c, x[0], x[1], std::exp(x[2]));
    if (!m)
        return 1e6;
    return (*m)[0] * (*m)[0] + (*m)[1] * (*m)[1] + (*m)[2] * (*m)[2];
}

}  // namespace

std::optional<ModuleModel> FitModuleModel(const ModuleRating &rating)
{
    if (rating.Cells < 1 || rating.Vmp >= rating.Voc || rating.Imp >= rating.Isc || rating.Imp <= 0)
        return std::nullopt;
    FitContext context{rating, rating.Cells * ThermalVoltage(kStcTemperature)};
    const double characteristic = rating.Voc / rating.Isc;
    // Rs cannot exceed the drop from Voc to Vmp at Imp. For the 300 W example, (39.8 - 32.5) /
    // 9.23 is about 0.79 ohm, and Rsh is searched from 39.8 / 9.75 = 4.08 ohm up to 1e4 times
    // that.
    const double rsMax = (rating.Voc - rating.Vmp) / rating.Imp;
    const std::vector<double> lower{0.5, 0.0, std::log(characteristic)};
    const std::vector<double> upper{2.5, rsMax, std::log(1e4 * characteristic)};

    std::vector<double> best;
    double bestValue = HUGE_VAL;
    // Six starts (three idealities x two Rs fractions) reduce the chance of stopping in a local
    // minimum; the lowest objective wins.
    for (const double n0 : {1.0, 1.3, 1.7}) {
        for (const double rs0 : {0.2, 0.5}) {
            nlopt::opt opt(nlopt::LN_BOBYQA, 3);
            opt.set_lower_bounds(lower);
            opt.set_upper_bounds(upper);
            opt.set_min_objective(Objective, &context);
            opt.set_xtol_rel(1e-12);
            opt.set_ftol_abs(1e-20);
            opt.set_maxeval(3000);
            std::vector<double> x{n0, rs0 * rsMax, std::log(100.0 * characteristic)};
            double value = HUGE_VAL;
            try {
                opt.optimize(x, value);
            } catch (const std::exception &) {
                // A start that ends in a failure (round-off, a limit) keeps
                // the point it reached.
                value = Objective(x, x, &context);
            }
            if (value < bestValue) {
                bestValue = value;
                best = x;
            }
        }
    }
    // Stays empty only when no start produced an objective below HUGE_VAL, for example one that is
    // NaN.
    if (best.empty())
        return std::nullopt;
    const auto misfits = Misfits(context, best[0], best[1], std::exp(best[2]));
    // The model must pass through the maximum power point; the Pmax
    // coefficient is met as well as the other points allow.
    if (!misfits || std::abs((*misfits)[0]) > 0.01 || std::abs((*misfits)[1]) > 0.02)
        return std::nullopt;
    ModuleModel model;
    model.Rating = rating;
    model.Ideality = best[0];
    // Misfits has just succeeded with these same parameters, so DiodeThroughIscVoc returns a value
    // here.
    model.Stc = *DiodeThroughIscVoc(rating.Isc, rating.Voc, best[0] * context.aPerIdeality, best[1], std::exp(best[2]));
    // This includes the Pmax coefficient misfit, which the checks above do not limit.
    model.FitError = std::max({std::abs((*misfits)[0]), std::abs((*misfits)[1]), std::abs((*misfits)[2])});
    return model;
}

DiodeParameters ModuleAt(const ModuleModel &model, double irradiance, double temperature)
{
    // Negative irradiance is clamped to zero so that the photo current never turns negative.
    const auto p = Translate(model.Rating, model.Stc.A, model.Stc.Rs, model.Stc.Rsh, std::max(0.0, irradiance),
                             temperature);
    if (p)
        return *p;
    // Far outside the data sheet's range: no light, no current.
    DiodeParameters dark = model.Stc;
    dark.Iph = 0.0;
    return dark;
}

DiodeParameters DeviceAt(const ModuleModel &model, double irradiance, double temperature, int series, int parallel)
{
    // Series modules multiply voltages, and so A and the resistances. Parallel strings multiply
    // currents and divide resistances. For example, 2 in series x 3 in parallel gives Rs x 2/3 and
    // Iph x 3.
    const double ns = std::max(1, series);
    const double np = std::max(1, parallel);
    DiodeParameters p = ModuleAt(model, irradiance, temperature);
    p.Iph *= np;
    p.I0 *= np;
    p.A *= ns;
    p.Rs *= ns / np;
    p.Rsh *= ns / np;
    return p;
}

std::optional<ExpectedComparison> CompareWithExpected(const MeasurementRecord &record, const ModuleModel &model,
                                                      double uncertaintyPercent)
{
    const double irradiance = record.Characteristics[Er].Measured;
    // The negated comparison also rejects a NaN irradiance.
    if (!(irradiance > 0))
        return std::nullopt;
    const int series = std::max<int>(1, record.SeriesCount);
    const int parallel = std::max<int>(1, record.ParallelCount);
    ExpectedComparison c;
    c.Device = DeviceAt(model, irradiance, record.Characteristics[T].Measured, series, parallel);
    c.Curve = DiodeCurve(c.Device, 200);
    c.ExpectedMpp = MaximumPowerPoint(c.Device);
    c.ExpectedIsc = ShortCircuitCurrent(c.Device);
    c.ExpectedVoc = OpenCircuitVoltage(c.Device);
    c.ExpectedFillFactor = c.ExpectedIsc * c.ExpectedVoc > 0 ? c.ExpectedMpp.power() / (c.ExpectedIsc * c.ExpectedVoc)
                                                              : 0.0;
    c.MeasuredPmax = record.Characteristics[Pm].Measured;
    if (!(c.MeasuredPmax > 0)) {
        for (int i = 0; i < kCurvePointCount; ++i)
            c.MeasuredPmax = std::max(c.MeasuredPmax, record.RawCurve[i].Voltage * record.RawCurve[i].Current);
    }
    const double expected = c.ExpectedMpp.power();
    c.PerformanceFactor = expected > 0 ? c.MeasuredPmax / expected : 0.0;
    c.StcPmax = record.Characteristics[Pm].Stc;
    c.RatedPmax = model.Rating.Pmax * series * parallel;
    c.StcDeviation = c.StcPmax / c.RatedPmax - 1.0;
    const double u = std::max(0.0, uncertaintyPercent);
    // The limits widen the rating tolerance by the uncertainty. For example, tolerance -0/+3 %
    // with 5 % uncertainty gives 0.95 to 1.08.
    c.LowerLimit = 1.0 - (model.Rating.ToleranceMinus + u) / 100.0;
    c.UpperLimit = 1.0 + (model.Rating.TolerancePlus + u) / 100.0;
    c.Result = c.PerformanceFactor >= c.LowerLimit && c.PerformanceFactor <= c.UpperLimit ? Verdict::Pass
                                                                                         : Verdict::Fail;
    return c;
}

}  // namespace vt27
