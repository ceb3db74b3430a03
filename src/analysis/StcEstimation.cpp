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

// The free parameters of one fit: which of Rs' and kappa' move.
struct Fit {
    bool rs = false;
    bool kappa = false;
    int dimensions() const { return int(rs) + int(kappa); }
};

class Objective {
public:
    Objective(const std::vector<const MeasurementRecord *> &records, ProcedureParameters base)
        : m_records(records), m_base(base)
    {
    }
    ProcedureParameters with(const Fit &fit, const std::vector<double> &x) const
    {
        ProcedureParameters p = m_base;
        std::size_t k = 0;
        if (fit.rs)
            p.rs = x[k++];
        if (fit.kappa)
            p.kappa = x[k++];
        return p;
    }
    double spread(const ProcedureParameters &p) const
    {
        std::vector<double> powers;
        powers.reserve(m_records.size());
        for (const MeasurementRecord *r : m_records)
            powers.push_back(CurveMaxPower(ConvertRecord(*r, p)));
        return RelativeSpread(powers);
    }

private:
    const std::vector<const MeasurementRecord *> &m_records;
    ProcedureParameters m_base;
};

struct Bounds {
    double rsMax = 0.0;
    double kappaMax = 0.0;
};

// Physical bounds from the device's characteristic resistance Voc / Isc:
// Rs' between 0 and half of it (per module), |kappa'| up to 1 % of it per
// degree.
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

// Minimises the spread over the free parameters: a global search over the
// bounds, then a local refinement from its best point.
ProcedureParameters Minimise(const Objective &objective, const Fit &fit, const Bounds &bounds,
                             const ProcedureParameters &start)
{
    const unsigned n = unsigned(fit.dimensions());
    std::vector<double> lower, upper, x;
    if (fit.rs) {
        lower.push_back(0.0);
        upper.push_back(bounds.rsMax);
        x.push_back(std::clamp(start.rs, 0.0, bounds.rsMax));
    }
    if (fit.kappa) {
        lower.push_back(-bounds.kappaMax);
        upper.push_back(bounds.kappaMax);
        x.push_back(std::clamp(start.kappa, -bounds.kappaMax, bounds.kappaMax));
    }
    auto function = [](const std::vector<double> &v, std::vector<double> &, void *data) {
        const auto *self = static_cast<const std::pair<const Objective *, const Fit *> *>(data);
        const double s = self->first->spread(self->first->with(*self->second, v));
        return std::isfinite(s) ? s : 1e9;
    };
    std::pair<const Objective *, const Fit *> data{&objective, &fit};
    double best = 0.0;

    nlopt::opt global(nlopt::GN_DIRECT_L, n);
    global.set_lower_bounds(lower);
    global.set_upper_bounds(upper);
    global.set_min_objective(function, &data);
    global.set_maxeval(150 * int(n));
    try {
        global.optimize(x, best);
    } catch (const std::exception &) {
        // x keeps the best point found so far
    }
    nlopt::opt local(nlopt::LN_SBPLX, n);
    local.set_lower_bounds(lower);
    local.set_upper_bounds(upper);
    local.set_min_objective(function, &data);
    std::vector<double> steps, tolerances;
    if (fit.rs) {
        steps.push_back(bounds.rsMax * 0.01);
        tolerances.push_back(bounds.rsMax * 1e-7);
    }
    if (fit.kappa) {
        steps.push_back(bounds.kappaMax * 0.01);
        tolerances.push_back(bounds.kappaMax * 1e-7);
    }
    local.set_initial_step(steps);
    local.set_xtol_abs(tolerances);
    local.set_ftol_abs(1e-12);
    local.set_maxeval(400);
    try {
        local.optimize(x, best);
    } catch (const std::exception &) {
    }
    return objective.with(fit, x);
}

// The largest group of records that lie within `width` of each other by
// `key` (relative when `relative`) and whose `other` values vary enough.
std::vector<const MeasurementRecord *> LargestGroup(const std::vector<const MeasurementRecord *> &records,
                                                    const std::function<double(const MeasurementRecord &)> &key,
                                                    double width, bool relative,
                                                    const std::function<bool(const std::vector<const MeasurementRecord *> &)> &varied,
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
        if (int(group.size()) >= minRecords && group.size() > best.size() && varied(group))
            best = std::move(group);
    }
    return best;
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
    const Objective all(usable, start);
    result.spreadBefore = all.spread(start);
    result.spreadAfter = result.spreadBefore;

    if (!start.usesKappa())
        result.kappa.why = Undetermined::NotInProcedure;
    if (int(usable.size()) < limits.minRecords) {
        result.rs.why = Undetermined::TooFewRecords;
        if (start.usesKappa())
            result.kappa.why = Undetermined::TooFewRecords;
        return result;
    }
    if (IrradianceRatio(usable) < limits.minIrradianceRatio)
        result.rs.why = Undetermined::OneIrradiance;
    if (start.usesKappa() && TemperatureSpan(usable) < limits.minTemperatureSpan)
        result.kappa.why = Undetermined::OneTemperature;
    const bool rsOpen = result.rs.why == Undetermined::None;
    const bool kappaOpen = result.kappa.why == Undetermined::None;

    const Bounds bounds = BoundsOf(usable, start);
    ProcedureParameters current = start;

    // The standard's rule for Rs': near-equal temperature, varied irradiance.
    if (rsOpen) {
        const auto group = LargestGroup(
            usable, TemperatureOf, limits.groupTemperatureWidth, false,
            [&](const auto &g) { return IrradianceRatio(g) >= limits.groupMinIrradianceRatio; }, limits.minRecords);
        if (!group.empty()) {
            current = Minimise(Objective(group, current), Fit{true, false}, bounds, current);
            result.rs = {EstimateMethod::StandardRule, Undetermined::None, current.rs, int(group.size())};
        }
    }
    // The rule for kappa': near-equal irradiance, varied temperature.
    if (kappaOpen) {
        const auto group = LargestGroup(
            usable, IrradianceOf, limits.groupIrradianceWidth, true,
            [&](const auto &g) { return TemperatureSpan(g) >= limits.groupMinTemperatureSpan; }, limits.minRecords);
        if (!group.empty()) {
            current = Minimise(Objective(group, current), Fit{false, true}, bounds, current);
            result.kappa = {EstimateMethod::StandardRule, Undetermined::None, current.kappa, int(group.size())};
        }
    }
    // What the groups left open: one fit over every usable record.
    const Fit joint{rsOpen && !result.rs.determined(), kappaOpen && !result.kappa.determined()};
    if (joint.dimensions() > 0) {
        current = Minimise(Objective(usable, current), joint, bounds, current);
        if (joint.rs)
            result.rs = {EstimateMethod::JointFit, Undetermined::None, current.rs, int(usable.size())};
        if (joint.kappa)
            result.kappa = {EstimateMethod::JointFit, Undetermined::None, current.kappa, int(usable.size())};
    }
    result.parameters = current;
    result.spreadAfter = all.spread(current);
    return result;
}

}  // namespace vt27
