/*
 * Models a photovoltaic module as a single-diode circuit. MakeModule turns a SimDevice's
 * standard-test figures and temperature coefficients into the photo current, saturation current,
 * modified ideality, Rs and Rsh for one irradiance and temperature. Module then finds the current
 * by bisection, and the open-circuit voltage by a second bisection over that current.
 * SimulateCurve samples one module from 0 V to its Voc and scales voltage by the series count and
 * current by the parallel count, while ModelCurrent solves a single voltage the same way.
 * CurveCharacteristics reads values off any sampled curve, and ConvertCurve shifts a curve to
 * other conditions.
 */
#include "sim/SimPvModel.h"

#include <algorithm>
#include <cmath>

namespace vt27 {

namespace {

constexpr double kBoltzmann = 1.380649e-23;
constexpr double kCharge = 1.602176634e-19;

struct Module {
    double iph;
    double i0;
    double a;     // modified ideality factor n * cells * Vt
    double rs;
    double rsh;

    // Current at terminal voltage v: the root of the implicit diode equation,
    // which falls monotonically in i, found by bisection.
    double current(double v) const
    {
        double lo = -iph - 1.0 - v / rsh;
        double hi = iph + 1.0;
        for (int k = 0; k < 100; ++k) {
            const double i = 0.5 * (lo + hi);
            const double vd = v + i * rs;
            // The residual falls as i rises, so f > 0 puts the root above i. The exponent is
            // capped at 700 because exp overflows a double a little above 709.
            const double f = iph - i0 * std::expm1(std::min(vd / a, 700.0)) - vd / rsh - i;
            (f > 0 ? lo : hi) = i;
        }
        // 100 halvings shrink the bracket, about 2 x iph wide, far below any useful precision.
        return 0.5 * (lo + hi);
    }
    double openCircuitVoltage(double vMax) const
    {
        double lo = 0.0;
        double hi = vMax;
        for (int k = 0; k < 100; ++k) {
            const double v = 0.5 * (lo + hi);
            (current(v) > 0 ? lo : hi) = v;
        }
        return 0.5 * (lo + hi);
    }
};

Module MakeModule(const SimDevice &d, double irradiance, double temperature)
{
    // Thermal voltage kT/q: at 45 degC it is about 0.02742 V, so with ideality 1.2 and 60 cells a
    // is about 1.974 V.
    const double vt = kBoltzmann * (temperature + 273.15) / kCharge;
    const double a = d.ideality * d.cells * vt;
    // With the defaults at 45 degC, iscT = 9 + 0.0045 x 20 = 9.09 A and vocT = 37.8 - 0.125 x 20 =
    // 35.3 V. The floors keep the saturation-current formula defined.
    const double iscT = std::max(0.0, d.iscStc + d.alpha * (temperature - 25.0));
    const double vocT = std::max(1.0, d.vocStc + d.beta * (temperature - 25.0));
    // Saturation current that gives vocT at 1000 W/m^2.
    const double i0 = std::max(1e-30, (iscT - vocT / d.rsh) / std::expm1(vocT / a));
    // Photo current scales linearly with irradiance: 9.09 A at 850 W/m^2 gives 7.7265 A. A
    // negative irradiance or Rs is clamped to 0.
    return Module{iscT * std::max(0.0, irradiance) / 1000.0, i0, a, std::max(0.0, d.rs), d.rsh};
}

}  // namespace

SimCurve SimulateCurve(const SimDevice &device, double irradiance, double temperature)
{
    const Module m = MakeModule(device, irradiance, temperature);
    // With no photo current the whole curve collapses to 0 V.
    const double vocModule = m.iph > 0 ? m.openCircuitVoltage(device.vocStc * 2.0) : 0.0;
    const int ns = std::max(1, device.series);
    const int np = std::max(1, device.parallel);
    SimCurve curve(kSimCurvePoints);
    for (int i = 0; i < kSimCurvePoints; ++i) {
        const double v = vocModule * i / (kSimCurvePoints - 1);
        // Bisection error can leave a tiny negative current near Voc, which is clipped to 0 before
        // scaling to the whole device.
        curve[size_t(i)] = SimPoint{v * ns, std::max(0.0, m.current(v)) * np};
    }
    return curve;
}

double ModelCurrent(const SimDevice &device, double irradiance, double temperature, double voltage)
{
    const Module m = MakeModule(device, irradiance, temperature);
    const int ns = std::max(1, device.series);
    const int np = std::max(1, device.parallel);
    // The terminal voltage is split evenly over the series modules. Unlike SimulateCurve, the
    // current is not clipped, so a voltage above Voc gives a negative current.
    return m.current(voltage / ns) * np;
}

std::array<double, 9> CurveCharacteristics(const SimCurve &curve, double irradiance, double temperature,
                                           double area)
{
    std::array<double, 9> c{};
    if (curve.empty())
        return c;
    // Isc: the current at 0 V, extrapolated from the first two points.
    double isc = curve[0].current;
    // On a SimulateCurve curve the first point lies at 0 V, so this leaves isc at that point's
    // current.
    if (curve.size() > 1 && curve[1].voltage != curve[0].voltage) {
        const double slope = (curve[1].current - curve[0].current) / (curve[1].voltage - curve[0].voltage);
        isc = curve[0].current - slope * curve[0].voltage;
    }
    // Voc: where the current reaches 0, interpolated (or extrapolated from
    // the last two points of a curve that ends above 0).
    double voc = curve.back().voltage;
    if (curve.size() > 1 && curve.back().current > 0) {
        const SimPoint &p = curve[curve.size() - 2];
        const SimPoint &q = curve.back();
        if (p.current > q.current)
            voc = q.voltage + (q.voltage - p.voltage) * q.current / (p.current - q.current);
    }
    // The first point at or below 0 A overrides the fallback above, interpolating between it and
    // the point before.
    for (size_t i = 1; i < curve.size(); ++i) {
        if (curve[i].current <= 0.0) {
            const SimPoint &p = curve[i - 1];
            const SimPoint &q = curve[i];
            const double di = p.current - q.current;
            voc = di > 0 ? p.voltage + (q.voltage - p.voltage) * p.current / di : q.voltage;
            break;
        }
    }
    size_t best = 0;
    for (size_t i = 1; i < curve.size(); ++i)
        if (curve[i].voltage * curve[i].current > curve[best].voltage * curve[best].current)
            best = i;
    const double pm = curve[best].voltage * curve[best].current;
    c[0] = isc;
    c[1] = voc;
    c[2] = pm;
    c[3] = curve[best].current;
    c[4] = curve[best].voltage;
    // For example, 250 W at 850 W/m^2 on 1.63 m^2 gives 250 / 1385.5 x 100, about 18.04 %.
    c[5] = irradiance > 0 && area > 0 ? pm / (irradiance * area) * 100.0 : 0.0;
    c[6] = isc * voc != 0 ? pm / (isc * voc) : 0.0;
    c[7] = irradiance;
    c[8] = temperature;
    return c;
}

SimCurve ConvertCurve(const SimCurve &curve, const SimDevice &device, double isc1, double g1, double t1,
                      double g2, double t2)
{
    const double a = device.alpha * device.parallel;
    const double b = device.beta * device.series;
    // Series resistance of the whole array: 0.35 ohm with 2 in series and 1 in parallel gives 0.7
    // ohm.
    const double r = device.parallel != 0 ? device.rs * device.series / device.parallel : 0.0;
    SimCurve out(curve.size());
    // A zero reference irradiance yields all-zero points, but the output keeps the input's size.
    if (g1 == 0)
        return out;
    const double dT = t2 - t1;
    // For example, g1 850, g2 1000 and isc1 7.7 A give (1000/850 - 1) x 7.7, about 1.359 A added
    // to every point.
    const double dI = (g2 / g1 - 1.0) * isc1;
    for (size_t i = 0; i < curve.size(); ++i) {
        const double i2 = curve[i].current + dI + a * dT;
        // The voltage moves by the scaled beta per degree. It then loses the drop of the added
        // current across r and a kappa term on the new current.
        const double v2 = curve[i].voltage + b * dT - (i2 - curve[i].current) * r - device.kappa * i2 * dT;
        out[i] = SimPoint{v2, i2};
    }
    return out;
}

}  // namespace vt27
