/*
 * Simulates a PV array with shading, extra series resistance or an extra shunt by modelling each
 * module as a chain of cell groups, each with its own bypass diode. MakeGroups splits the module's
 * diode model evenly over the groups and dims the shaded ones. MakeTable samples a string's
 * voltage over a grid of currents. SimulateFaultyCurve adds the shaded string to the clean
 * parallel strings at equal voltage, bisects for the open-circuit voltage and samples the curve
 * from 0 up to it. SimShadedStepVoltage finds where the shaded groups' bypass diodes begin to
 * conduct.
 */
#include "sim/SimCurveFaults.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vt27 {

namespace {

// The bypass diode is an ideal diode with this saturation current; at 5 A its drop is 0.0257 *
// ln(1 + 5e6), about 0.40 V.
constexpr double kBypassSaturation = 1e-6;   // A, a Schottky bypass diode
constexpr double kBypassThermalVoltage = 0.0257;

struct CellGroup {
    double iph, i0, a, rs, rsh;

    // Voltage of the cells at current i (negative where they are driven in
    // reverse through their shunt), by bisection of the implicit equation.
    double cellVoltage(double i) const
    {
        // The bracket is wide enough that the shunt can carry i plus iph at lo and the diode can
        // carry the forward current at hi; 90 halvings shrink it below double precision.
        double lo = -(std::abs(i) + iph) * (rsh + rs) - 1.0;
        double hi = a * std::log1p((iph + std::abs(i)) / i0) + std::abs(i) * rs + 1.0;
        for (int k = 0; k < 90; ++k) {
            const double v = 0.5 * (lo + hi);
            const double vd = v + i * rs;
            // The exponent is capped at 700 so expm1 stays finite; f falls as v rises, so a
            // positive f means the root lies above v.
            const double f = iph - i0 * std::expm1(std::min(vd / a, 700.0)) - vd / rsh - i;
            (f > 0 ? lo : hi) = v;
        }
        return 0.5 * (lo + hi);
    }
    // With the bypass diode: it takes over once the cells would go below its
    // forward voltage.
    double voltage(double i) const
    {
        const double v = cellVoltage(i);
        if (i <= 0)
            return v;
        // The group never drops below the negative of the bypass diode's forward voltage; at zero
        // or reverse current the bypass carries nothing.
        return std::max(v, -kBypassThermalVoltage * std::log1p(i / kBypassSaturation));
    }
};

struct Groups {
    CellGroup clean;
    CellGroup shaded;
    int groups = 3;
    int shadedGroups = 0;
    int series = 1;
    int parallel = 1;

    // All groups of all series modules carry the same current, so their voltages add.
    double cleanString(double i) const { return series * groups * clean.voltage(i); }
    double shadedString(double i) const
    {
        // The shaded groups sit in one module only, so the string has series*groups minus
        // shadedGroups clean groups.
        return (series * groups - shadedGroups) * clean.voltage(i) + shadedGroups * shaded.voltage(i);
    }
};

Groups MakeGroups(const SimDevice &device, const SimCurveFaults &faults, double irradiance, double temperature)
{
    const SimDiode m = SimModuleDiode(device, irradiance, temperature);
    Groups g;
    g.groups = std::max(1, faults.bypassGroups);
    g.shadedGroups = std::clamp(faults.shadedGroups, 0, g.groups);
    g.series = std::max(1, device.series);
    g.parallel = std::max(1, device.parallel);
    const double rs = m.rs + std::max(0.0, faults.extraSeriesOhm);
    // The extra shunt lies in parallel with the module's own: rsh 300 ohm with 100 ohm extra gives
    // 75 ohm.
    const double rsh = faults.extraShuntOhm > 0 ? m.rsh * faults.extraShuntOhm / (m.rsh + faults.extraShuntOhm)
                                                : m.rsh;
    const double n = g.groups;
    // Each group takes 1/n of a, rs and rsh, so n groups in series add back up to the module; iph
    // and i0 stay whole because series cells carry the same current.
    g.clean = CellGroup{m.iph, m.i0, m.a / n, rs / n, rsh / n};
    g.shaded = g.clean;
    g.shaded.iph = m.iph * std::clamp(faults.shadedLight, 0.0, 1.0);
    return g;
}

// A string's curve as voltage over a fine grid of currents, ascending in voltage.
struct Table {
    std::vector<double> v, i;
    double currentAt(double voltage) const
    {
        // Outside the table the current is held at the end values instead of extrapolated.
        const auto it = std::lower_bound(v.begin(), v.end(), voltage);
        if (it == v.begin())
            return i.front();
        if (it == v.end())
            return i.back();
        const size_t k = size_t(it - v.begin());
        const double t = (voltage - v[k - 1]) / (v[k] - v[k - 1]);
        return i[k - 1] + t * (i[k] - i[k - 1]);
    }
};

template <typename F>
Table MakeTable(F stringVoltage, double iMax)
{
    constexpr int kSteps = 3000;
    Table t;
    // k = kSteps gives i = 1.02 iMax and k = 0 gives -0.05 iMax, so voltage rises as the loop runs
    // and reaches past open circuit, which brackets the bisection below.
    for (int k = kSteps; k >= 0; --k) {
        const double i = -0.05 * iMax + 1.07 * iMax * k / kSteps;
        const double v = stringVoltage(i);
        if (!t.v.empty() && v <= t.v.back())
            continue;   // flat in voltage: keep the table strictly ascending
        t.v.push_back(v);
        t.i.push_back(i);
    }
    return t;
}

}  // namespace

bool SimCurveFaults::any() const
{
    return (shadedGroups > 0 && shadedLight < 1.0) || extraSeriesOhm > 0 || extraShuntOhm > 0;
}

SimCurve SimulateFaultyCurve(const SimDevice &device, const SimCurveFaults &faults, double irradiance,
                             double temperature)
{
    const Groups g = MakeGroups(device, faults, irradiance, temperature);
    SimCurve curve(kSimCurvePoints);
    // Without light, the curve is returned as constructed, with no points filled in.
    if (g.clean.iph <= 0)
        return curve;
    const double iMax = g.clean.iph;
    const Table shaded = MakeTable([&g](double i) { return g.shadedString(i); }, iMax);
    const Table clean = MakeTable([&g](double i) { return g.cleanString(i); }, iMax);
    // The first string holds the shaded module; the other parallel - 1 strings are clean, and all
    // share one voltage.
    const auto total = [&](double v) { return shaded.currentAt(v) + (g.parallel - 1) * clean.currentAt(v); };
    double lo = 0.0;
    // Total current falls as voltage rises, so 80 halvings between 0 and the highest tabled
    // voltage converge on Voc.
    double hi = std::max(shaded.v.back(), clean.v.back());
    for (int k = 0; k < 80; ++k) {
        const double v = 0.5 * (lo + hi);
        (total(v) > 0 ? lo : hi) = v;
    }
    const double voc = 0.5 * (lo + hi);
    for (int k = 0; k < kSimCurvePoints; ++k) {
        const double v = voc * k / (kSimCurvePoints - 1);
        // Interpolation near Voc can dip slightly below zero, so the current is clipped at 0.
        curve[size_t(k)] = SimPoint{v, std::max(0.0, total(v))};
    }
    return curve;
}

double SimShadedStepVoltage(const SimDevice &device, const SimCurveFaults &faults, double irradiance,
                            double temperature)
{
    const Groups g = MakeGroups(device, faults, irradiance, temperature);
    // There is no step unless some groups are shaded and get less light than the clean ones.
    if (g.shadedGroups == 0 || g.shaded.iph >= g.clean.iph)
        return 0.0;
    // The shaded cells' short-circuit current: there their voltage is 0 and
    // the bypass diode is about to conduct.
    double lo = 0.0;
    // The 1.01 margin keeps the shaded short-circuit current inside the bracket.
    double hi = g.shaded.iph * 1.01;
    for (int k = 0; k < 80; ++k) {
        const double i = 0.5 * (lo + hi);
        (g.shaded.cellVoltage(i) > 0 ? lo : hi) = i;
    }
    // At that current the shaded groups give 0 V, so the string's voltage is that of its clean
    // groups alone.
    return (g.series * g.groups - g.shadedGroups) * g.clean.voltage(0.5 * (lo + hi));
}

}  // namespace vt27
