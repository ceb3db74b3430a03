/*
 * Converts a record's measured I-V curve to its target conditions by procedure 1, 2 or 4, and
 * gives the numbers the estimator compares between records. ParametersFromRecord and
 * ParametersFromRecords fill a ProcedureParameters from a record's coefficients and a reference
 * record's conditions. ConvertRecord dispatches on its procedure: procedure 1 goes to the loading
 * conversion, and procedures 2 and 4 go to local converters. Those converters read ConditionsOf
 * the record and write each of the kCurvePointCount points through Store. CurveMaxPower and
 * Procedure2OpenCircuitVoltage reduce a record to a single value.
 */
#include "analysis/StcProcedures.h"

#include "data/StcConversion.h"

#include <algorithm>
#include <cmath>

namespace vt27 {

// Any other number, such as 3, returns false and leaves `procedure` as it was.
bool StcProcedureFromNumber(int number, StcProcedure &procedure)
{
    switch (number) {
    case 1: procedure = StcProcedure::One; return true;
    case 2: procedure = StcProcedure::Two; return true;
    case 4: procedure = StcProcedure::Four; return true;
    default: return false;
    }
}

ProcedureParameters ParametersFromRecord(const MeasurementRecord &record, StcProcedure procedure,
                                         const MeasurementRecord &reference)
{
    ProcedureParameters p;
    p.procedure = procedure;
    p.alpha = record.Alpha;
    p.beta = record.Beta;
    p.rs = record.Rs;
    p.kappa = record.Kappa;
    p.series = record.SeriesCount;
    p.parallel = record.ParallelCount;
    const auto &c = reference.Characteristics;
    // dT is the target minus the measured temperature. For example, Isc 8 A at 800 W/m^2 with a
    // 1000 W/m^2 target, alpha 0.004, one module in parallel and 45 to 25 degC gives iscRef = 10 -
    // 0.08 = 9.92 A and alphaRel of about 4.03e-4.
    const double dT = c[T].Stc - c[T].Measured;
    const double iscRef = c[Er].Measured > 0.0
                              ? c[Isc].Measured * c[Er].Stc / c[Er].Measured + p.alpha * p.parallel * dT
                              : 0.0;
    const double vocRef = c[Voc].Measured + p.beta * p.series * dT;
    p.alphaRel = iscRef > 0.0 && std::isfinite(iscRef) ? p.alpha * p.parallel / iscRef : 0.0;
    p.betaRel = vocRef > 0.0 && std::isfinite(vocRef) ? p.beta * p.series / vocRef : 0.0;
    return p;
}

ProcedureParameters ParametersFromRecords(const std::vector<MeasurementRecord> &records, StcProcedure procedure)
{
    if (records.empty()) {
        ProcedureParameters p;
        p.procedure = procedure;
        return p;
    }
    const auto distance = [](const MeasurementRecord &r) {
        return std::abs(r.Characteristics[Er].Measured - r.Characteristics[Er].Stc);
    };
    // min_element keeps the first of equally near records, while the coefficients always come from
    // the first record, whichever record is nearest.
    const auto nearest = std::min_element(records.begin(), records.end(),
                                          [&](const auto &a, const auto &b) { return distance(a) < distance(b); });
    return ParametersFromRecord(records.front(), procedure, *nearest);
}

namespace {

// Points on either side of the best one in the maximum-power fit.
constexpr int kPeakHalfWidth = 4;

// Suffix 1 holds the measured values and suffix 2 the target values; ns and np are module counts.
// r() turns a per-module resistance into the device's; with no modules in parallel it is 0, so
// resistance terms drop out.
struct Conditions {
    double isc1, voc1, g1, g2, t1, t2;
    double ns, np;
    double r() const { return np != 0.0 ? ns / np : 0.0; }
};

Conditions ConditionsOf(const MeasurementRecord &record, const ProcedureParameters &p)
{
    const auto &c = record.Characteristics;
    return {c[Isc].Measured, c[Voc].Measured, c[Er].Measured, c[Er].Stc, c[T].Measured, c[T].Stc,
            double(p.series), double(p.parallel)};
}

void Store(CurvePoint &out, double current, double voltage)
{
    // Both coordinates are zeroed together, so a point never keeps one finite coordinate and one
    // meaningless one.
    const bool ok = std::isfinite(current) && std::isfinite(voltage);
    out.Current = ok ? current : 0.0;
    out.Voltage = ok ? voltage : 0.0;
}

double Procedure2VoltageShift(const Conditions &c, const ProcedureParameters &p)
{
    // The same shift applies to every point, and it scales with the measured Voc. For example, Voc
    // 40 V, betaRel -0.003, dT 20 degC and a 0.06 going from 800 to 1000 W/m^2 give 40 x (0.06 +
    // 0.0134) = 2.94 V.
    return c.voc1 * (p.betaRel * (c.t2 - c.t1) + p.voltageFactor * std::log(c.g2 / c.g1));
}

void ConvertProcedure2(const MeasurementRecord &record, const ProcedureParameters &p, Curve &out)
{
    const Conditions c = ConditionsOf(record, p);
    const double r = p.rs * c.r();
    const double dT = c.t2 - c.t1;
    // Without two positive irradiances the current becomes NaN, so Store zeroes every point.
    const bool valid = c.g1 > 0.0 && c.g2 > 0.0;
    const double currentFactor = (1.0 + p.alphaRel * dT) * c.g2 / c.g1;
    const double voltageShift = Procedure2VoltageShift(c, p);
    for (int i = 0; i < kCurvePointCount; ++i) {
        const double i1 = record.RawCurve[i].Current;
        const double i2 = i1 * currentFactor;
        // The series resistance acts only on the current change, and kappa' on the converted
        // current times dT.
        const double v2 = record.RawCurve[i].Voltage + voltageShift - r * (i2 - i1) - p.kappa * i2 * dT;
        Store(out[i], valid ? i2 : NAN, v2);
    }
}

void ConvertProcedure4(const MeasurementRecord &record, const ProcedureParameters &p, Curve &out)
{
    const Conditions c = ConditionsOf(record, p);
    const double r = p.rs * c.r();
    const double a = p.alpha * c.np;
    const double dT = c.t2 - c.t1;
    const double cells = double(p.cellsPerModule) * c.ns;
    // dI is the same additive step for every point: Isc scaled to the target irradiance minus Isc,
    // for example 8 A x 0.25 = 2 A.
    const double dI = c.g1 != 0.0 ? c.isc1 * (c.g2 / c.g1 - 1.0) : NAN;
    // dT over the measured temperature in kelvin: -20 / 318.15 gives about -0.063.
    const double temperatureFactor = dT / (c.t1 + 273.15);
    for (int i = 0; i < kCurvePointCount; ++i) {
        const double i1 = record.RawCurve[i].Current;
        const double iPrime = i1 + dI;
        const double vPrime = record.RawCurve[i].Voltage - r * (iPrime - i1);
        // The alpha term is added after the resistance step, so Rs' sees only the irradiance
        // change. The voltage moves in proportion to its distance from the band gap of all cells
        // in series, for example 60 x 1.232 = 73.92 V.
        Store(out[i], iPrime + a * dT, vPrime + temperatureFactor * (vPrime - p.bandGap * cells));
    }
}

}  // namespace

Curve ConvertRecord(const MeasurementRecord &record, const ProcedureParameters &p)
{
    // A procedure value outside the three cases leaves this all-zero curve.
    Curve out{};
    switch (p.procedure) {
    case StcProcedure::One: {
        // The record's own inputs are overridden with p, so parameters taken from the same record
        // reproduce the loaded curve.
        StcConversionInputs in = StcInputsOf(record);
        in.Alpha = p.alpha;
        in.Beta = p.beta;
        in.Rs = p.rs;
        in.Kappa = p.kappa;
        in.SeriesCount = p.series;
        in.ParallelCount = p.parallel;
        ConvertCurveToStc(record.RawCurve, in, out);
        break;
    }
    case StcProcedure::Two:
        ConvertProcedure2(record, p, out);
        break;
    case StcProcedure::Four:
        ConvertProcedure4(record, p, out);
        break;
    }
    return out;
}

double Procedure2OpenCircuitVoltage(const MeasurementRecord &record, const ProcedureParameters &p)
{
    const Conditions c = ConditionsOf(record, p);
    return c.g1 > 0.0 && c.g2 > 0.0 ? c.voc1 + Procedure2VoltageShift(c, p) : NAN;
}

double CurveMaxPower(const Curve &curve)
{
    // Only a finite, positive power replaces these values; a curve with none keeps best at -1 and
    // returns 0.
    int best = -1;
    double bestPower = 0.0;
    for (int i = 0; i < kCurvePointCount; ++i) {
        const double p = curve[i].Voltage * curve[i].Current;
        if (std::isfinite(p) && p > bestPower) {
            bestPower = p;
            best = i;
        }
    }
    // The fit needs kPeakHalfWidth points on each side; a peak nearer either end, or no peak,
    // returns the raw best power.
    if (best < kPeakHalfWidth || best >= kCurvePointCount - kPeakHalfWidth)
        return bestPower;
    // Least-squares parabola P(V) through the points around the best one:
    // smooth in the conversion's parameters and not fooled by one noisy
    // sample. Kept only when it opens downward with its vertex inside the
    // points' span.
    const double x0 = curve[best].Voltage;
    // s[k] sums x^k for k 0 to 4 and t[k] sums x^k times P for k 0 to 2. x is taken relative to
    // the best point's voltage, which keeps the powers small.
    double s[5] = {0, 0, 0, 0, 0}, t[3] = {0, 0, 0};
    double lo = x0, hi = x0;
    for (int i = best - kPeakHalfWidth; i <= best + kPeakHalfWidth; ++i) {
        const double x = curve[i].Voltage - x0;
        const double y = curve[i].Voltage * curve[i].Current;
        if (!std::isfinite(x) || !std::isfinite(y))
            return bestPower;
        lo = std::min(lo, curve[i].Voltage);
        hi = std::max(hi, curve[i].Voltage);
        double xp = 1.0;
        for (int k = 0; k < 5; ++k, xp *= x) {
            s[k] += xp;
            if (k < 3)
                t[k] += xp * y;
        }
    }
    // Normal equations for y = c0 + c1 x + c2 x^2, by Cramer's rule.
    const auto det3 = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    // A zero determinant arises, for example, when all nine voltages are equal.
    const double d = det3(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
    if (d == 0.0 || !std::isfinite(d))
        return bestPower;
    const double c0 = det3(t[0], s[1], s[2], t[1], s[2], s[3], t[2], s[3], s[4]) / d;
    const double c1 = det3(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / d;
    const double c2 = det3(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / d;
    if (!(c2 < 0.0))
        return bestPower;
    const double xv = -c1 / (2.0 * c2);
    // xv is relative to x0; a vertex outside the sampled voltages would be an extrapolation.
    if (x0 + xv < lo || x0 + xv > hi)
        return bestPower;
    const double peak = c0 + c1 * xv + c2 * xv * xv;
    return std::isfinite(peak) && peak > 0.0 ? peak : bestPower;
}

}  // namespace vt27
