#include "analysis/StcEstimation.h"

#include <nlopt.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace vt27 {

double RelativeSpread(const std::vector<double> &values)
{
    if (values.size() < 2)
        return 0.0;
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    if (!(mean > 0.0))
        return 0.0;
    double sum = 0.0;
    for (double v : values)
        sum += (v - mean) * (v - mean);
    return std::sqrt(sum / double(values.size())) / mean;
}

namespace {

double IrradianceOf(const MeasurementRecord &r) { return r.Characteristics[Er].Measured; }
double TemperatureOf(const MeasurementRecord &r) { return r.Characteristics[T].Measured; }

// What a fit makes agree between the records.
enum class Measure { MaxPower, OpenCircuitVoltage };

// One parameter a fit moves, within its physical bounds.
struct FreeParameter {
    double ProcedureParameters::*field;
    double lower, upper;
};

double MeasureOf(const MeasurementRecord &r, const ProcedureParameters &p, Measure measure)
{
    return measure == Measure::MaxPower ? CurveMaxPower(ConvertRecord(r, p)) : Procedure2OpenCircuitVoltage(r, p);
}

double SpreadOf(const std::vector<const MeasurementRecord *> &records, const ProcedureParameters &p,
                Measure measure = Measure::MaxPower)
{
    std::vector<double> values;
    values.reserve(records.size());
    for (const MeasurementRecord *r : records)
        values.push_back(MeasureOf(*r, p, measure));
    return RelativeSpread(values);
}

// Physical bounds. Rs' from the device's characteristic resistance Voc / Isc:
// between 0 and half of it (per module), |kappa'| up to 1 % of it per degree.
// a = n k T / (q Voc per cell): up to 0.2 covers an ideality factor of 2
// down to 0.26 V per cell.
struct Bounds {
    double rsMax = 0.0;
    double kappaMax = 0.0;
    static constexpr double voltageFactorMax = 0.2;
};

Bounds BoundsOf(const std::vector<const MeasurementRecord *> &records, const ProcedureParameters &p)
{
    const MeasurementRecord *brightest = *std::max_element(
        records.begin(), records.end(),
        [](const MeasurementRecord *a, const MeasurementRecord *b) { return IrradianceOf(*a) < IrradianceOf(*b); });
    const auto &c = brightest->Characteristics;
    double resistance = c[Isc].Measured > 0.0 ? c[Voc].Measured / c[Isc].Measured : 0.0;
    if (!(resistance > 0.0) || !std::isfinite(resistance))
        resistance = 10.0;
    const double perModule = p.series > 0 ? resistance * std::max(1, p.parallel) / p.series : resistance;
    return {0.5 * perModule, 0.01 * resistance};
}

// Minimises the spread of `measure` over the free parameters: a global search
// over the bounds, then a local refinement from its best point.
ProcedureParameters Minimise(const std::vector<const MeasurementRecord *> &records, Measure measure,
                             const std::vector<FreeParameter> &free, const ProcedureParameters &start)
{
    const unsigned n = unsigned(free.size());
    std::vector<double> lower, upper, x, steps, tolerances;
    for (const FreeParameter &f : free) {
        lower.push_back(f.lower);
        upper.push_back(f.upper);
        x.push_back(std::clamp(start.*f.field, f.lower, f.upper));
        steps.push_back((f.upper - f.lower) * 0.01);
        tolerances.push_back((f.upper - f.lower) * 1e-7);
    }
    const auto with = [&](const std::vector<double> &v) {
        ProcedureParameters p = start;
        for (std::size_t k = 0; k < free.size(); ++k)
            p.*free[k].field = v[k];
        return p;
    };
    std::function<double(const std::vector<double> &)> objective = [&](const std::vector<double> &v) {
        const double s = SpreadOf(records, with(v), measure);
        return std::isfinite(s) ? s : 1e9;
    };
    auto function = [](const std::vector<double> &v, std::vector<double> &, void *data) {
        return (*static_cast<std::function<double(const std::vector<double> &)> *>(data))(v);
    };
    double best = 0.0;

    nlopt::opt global(nlopt::GN_DIRECT_L, n);
    global.set_lower_bounds(lower);
    global.set_upper_bounds(upper);
    global.set_min_objective(function, &objective);
    global.set_maxeval(150 * int(n));
    try {
        global.optimize(x, best);
    } catch (const std::exception &) {
        // x keeps the best point found so far
    }
    nlopt::opt local(nlopt::LN_SBPLX, n);
    local.set_lower_bounds(lower);
    local.set_upper_bounds(upper);
    local.set_min_objective(function, &objective);
    local.set_initial_step(steps);
    local.set_xtol_abs(tolerances);
    local.set_ftol_abs(1e-12);
    local.set_maxeval(400);
    try {
        local.optimize(x, best);
    } catch (const std::exception &) {
    }
    return with(x);
}

// The largest group of records that lie within `width` of each other by
// `key` (relative when `relative`) and that `suits`.
std::vector<const MeasurementRecord *> LargestGroup(const std::vector<const MeasurementRecord *> &records,
                                                    const std::function<double(const MeasurementRecord &)> &key,
                                                    double width, bool relative,
                                                    const std::function<bool(const std::vector<const MeasurementRecord *> &)> &suits,
                                                    int minRecords)
{
    std::vector<const MeasurementRecord *> sorted = records;
    std::sort(sorted.begin(), sorted.end(),
              [&](const MeasurementRecord *a, const MeasurementRecord *b) { return key(*a) < key(*b); });
    std::vector<const MeasurementRecord *> best;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const double from = key(*sorted[i]);
        const double to = relative ? from * (1.0 + width) : from + width;
        std::vector<const MeasurementRecord *> group;
        for (std::size_t j = i; j < sorted.size() && key(*sorted[j]) <= to; ++j)
            group.push_back(sorted[j]);
        if (int(group.size()) >= minRecords && group.size() > best.size() && suits(group))
            best = std::move(group);
    }
    return best;
}

// Copies of a group's records at near-equal temperature with the group's
// mean temperature as their target: translated in irradiance alone, as the
// standard's curves at one temperature.
std::vector<MeasurementRecord> AtGroupTemperature(const std::vector<const MeasurementRecord *> &group)
{
    double mean = 0.0;
    for (const MeasurementRecord *r : group)
        mean += TemperatureOf(*r);
    mean /= double(group.size());
    std::vector<MeasurementRecord> out;
    out.reserve(group.size());
    for (const MeasurementRecord *r : group) {
        out.push_back(*r);
        out.back().Characteristics[T].Stc = mean;
    }
    return out;
}

std::vector<const MeasurementRecord *> Pointers(const std::vector<MeasurementRecord> &records)
{
    std::vector<const MeasurementRecord *> out;
    for (const MeasurementRecord &r : records)
        out.push_back(&r);
    return out;
}

double IrradianceRatio(const std::vector<const MeasurementRecord *> &records)
{
    double lo = INFINITY, hi = 0.0;
    for (const MeasurementRecord *r : records) {
        lo = std::min(lo, IrradianceOf(*r));
        hi = std::max(hi, IrradianceOf(*r));
    }
    return lo > 0.0 ? hi / lo : 0.0;
}

double TemperatureSpan(const std::vector<const MeasurementRecord *> &records)
{
    double lo = INFINITY, hi = -INFINITY;
    for (const MeasurementRecord *r : records) {
        lo = std::min(lo, TemperatureOf(*r));
        hi = std::max(hi, TemperatureOf(*r));
    }
    return records.empty() ? 0.0 : hi - lo;
}

}  // namespace

EstimationResult EstimateParameters(const std::vector<MeasurementRecord> &records, const ProcedureParameters &start,
                                    const EstimationLimits &limits)
{
    EstimationResult result;
    result.parameters = start;
    result.used.assign(records.size(), false);

    std::vector<const MeasurementRecord *> usable;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const MeasurementRecord &r = records[i];
        const bool ok = IrradianceOf(r) >= limits.minIrradiance && std::isfinite(TemperatureOf(r))
                        && CurveMaxPower(ConvertRecord(r, start)) > 0.0;
        result.used[i] = ok;
        if (ok)
            usable.push_back(&r);
    }
    result.recordsUsed = int(usable.size());
    result.spreadBefore = SpreadOf(usable, start);
    result.spreadAfter = result.spreadBefore;

    // Each parameter with its side of the records: set by irradiance (rule:
    // near-equal temperature) or by temperature (near-equal irradiance).
    struct Slot {
        ParameterEstimate *estimate;
        double ProcedureParameters::*field;
        bool inProcedure;
        bool byIrradiance;
        Measure measure;
    };
    const bool two = start.procedure == StcProcedure::Two;
    // a first: it alone acts at zero current; Rs' and kappa' are then
    // fitted on top of it.
    const Slot steps[] = {
        {&result.voltageFactor, &ProcedureParameters::voltageFactor, two, true, Measure::OpenCircuitVoltage},
        {&result.rs, &ProcedureParameters::rs, true, true, Measure::MaxPower},
        {&result.kappa, &ProcedureParameters::kappa, start.usesKappa(), false, Measure::MaxPower},
    };
    const bool tooFew = int(usable.size()) < limits.minRecords;
    const bool oneIrradiance = !tooFew && IrradianceRatio(usable) < limits.minIrradianceRatio;
    const bool oneTemperature = !tooFew && TemperatureSpan(usable) < limits.minTemperatureSpan;
    for (const Slot &s : steps)
        s.estimate->why = !s.inProcedure ? Undetermined::NotInProcedure
                          : tooFew       ? Undetermined::TooFewRecords
                          : s.byIrradiance && oneIrradiance   ? Undetermined::OneIrradiance
                          : !s.byIrradiance && oneTemperature ? Undetermined::OneTemperature
                                                              : Undetermined::None;
    if (tooFew)
        return result;

    const Bounds bounds = BoundsOf(usable, start);
    const auto freeParameter = [&](double ProcedureParameters::*field) {
        if (field == &ProcedureParameters::rs)
            return FreeParameter{field, 0.0, bounds.rsMax};
        if (field == &ProcedureParameters::kappa)
            return FreeParameter{field, -bounds.kappaMax, bounds.kappaMax};
        return FreeParameter{field, 0.0, Bounds::voltageFactorMax};
    };
    const auto irradianceGroup = LargestGroup(
        usable, TemperatureOf, limits.groupTemperatureWidth, false,
        [&](const auto &g) { return IrradianceRatio(g) >= limits.groupMinIrradianceRatio; }, limits.minRecords);
    // Procedure 2 scales its temperature term by the measured Voc, which
    // falls as the module warms: the error it leaves grows faster than
    // linearly with the distance from the target temperature, and a kappa'
    // taken from the slope of one group far from it does not carry over.
    // There kappa' is fitted over the whole temperature range of the
    // records, on top of the a and Rs' of the rule.
    const auto temperatureGroup =
        two ? std::vector<const MeasurementRecord *>{}
            : LargestGroup(
                  usable, IrradianceOf, limits.groupIrradianceWidth, true,
                  [&](const auto &g) { return TemperatureSpan(g) >= limits.groupMinTemperatureSpan; },
                  limits.minRecords);

    // Procedure 2's temperature term also differs between records at one
    // temperature, by their Voc: its irradiance group is translated in
    // irradiance alone, so that a and Rs' do not take it up.
    const std::vector<MeasurementRecord> irradianceGroupAtItsTemperature =
        two && !irradianceGroup.empty() ? AtGroupTemperature(irradianceGroup) : std::vector<MeasurementRecord>{};
    const auto irradianceRule = two ? Pointers(irradianceGroupAtItsTemperature) : irradianceGroup;

    ProcedureParameters current = start;
    // The standard's rules, one parameter at a time on its own group.
    for (const Slot &s : steps) {
        const auto &group = s.byIrradiance ? irradianceRule : temperatureGroup;
        if (s.estimate->why != Undetermined::None || group.empty())
            continue;
        current = Minimise(group, s.measure, {freeParameter(s.field)}, current);
        *s.estimate = {EstimateMethod::StandardRule, Undetermined::None, current.*s.field, int(group.size())};
    }
    // What the groups left open: one fit over every usable record per measure.
    for (Measure measure : {Measure::OpenCircuitVoltage, Measure::MaxPower}) {
        std::vector<FreeParameter> joint;
        for (const Slot &s : steps)
            if (s.measure == measure && s.estimate->why == Undetermined::None && !s.estimate->determined())
                joint.push_back(freeParameter(s.field));
        if (joint.empty())
            continue;
        current = Minimise(usable, measure, joint, current);
        for (const Slot &s : steps)
            if (s.measure == measure && s.estimate->why == Undetermined::None && !s.estimate->determined())
                *s.estimate = {EstimateMethod::JointFit, Undetermined::None, current.*s.field, int(usable.size())};
    }
    result.parameters = current;
    result.spreadAfter = SpreadOf(usable, current);
    return result;
}

}  // namespace vt27
