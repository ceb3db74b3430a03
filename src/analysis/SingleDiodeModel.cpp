/*
 * Closed-form relations of the single-diode model I = Iph - I0 (exp((V + I Rs)/A) - 1) - (V + I
 * Rs)/Rsh. DiodeThroughIscVoc solves I0 and Iph from the two end points of the curve. DiodeCurrent
 * and DiodeVoltage solve the implicit equation explicitly with the Lambert W function.
 * Short-circuit current, open-circuit voltage, the maximum power point and the sampled curve are
 * all derived from those two solutions.
 */
#include "analysis/SingleDiodeModel.h"

#include <algorithm>
#include <boost/math/special_functions/lambert_w.hpp>
#include <boost/math/tools/minima.hpp>
#include <cmath>

namespace vt27 {

namespace {

constexpr double kBoltzmannOverCharge = 1.380649e-23 / 1.602176634e-19;

// W(exp(x)) without forming exp(x), which overflows for the large arguments
// the explicit solutions reach near open circuit.
double LambertWOfExp(double x)
{
    // Below 600, exp(x) stays under the double limit (near exp(709.8)). Above it, Newton steps on
    // w + ln w = x start from the asymptote x - ln x.
    if (x < 600.0)
        return boost::math::lambert_w0(std::exp(x));
    double w = x - std::log(x);
    for (int k = 0; k < 8; ++k)
        w -= (w + std::log(w) - x) / (1.0 + 1.0 / w);
    return w;
}

constexpr double kTinyRs = 1e-9;

}  // namespace

std::optional<DiodeParameters> DiodeThroughIscVoc(double isc, double voc, double a, double rs, double rsh)
{
    if (isc <= 0 || voc <= 0 || voc <= isc * rs)
        return std::nullopt;
    // Writing the model equation at (0, Isc) and at (Voc, 0) and subtracting leaves I0 alone. The
    // denominator is positive because voc > isc x rs.
    const double numerator = isc * (1.0 + rs / rsh) - voc / rsh;
    const double denominator = std::exp(voc / a) - std::exp(isc * rs / a);
    if (numerator <= 0 || denominator <= 0 || !std::isfinite(denominator))
        return std::nullopt;
    DiodeParameters p;
    p.I0 = numerator / denominator;
    p.Iph = p.I0 * std::expm1(voc / a) + voc / rsh;
    p.A = a;
    p.Rs = rs;
    p.Rsh = rsh;
    return p;
}

double ThermalVoltage(double celsius)
{
    return kBoltzmannOverCharge * (celsius + 273.15);
}

double DiodeCurrent(const DiodeParameters &p, double v)
{
    // With Rs close to zero, the Lambert W form divides by Rs, so the explicit equation without Rs
    // is used.
    if (p.Rs < kTinyRs)
        return p.Iph - p.I0 * std::expm1(v / p.A) - v / p.Rsh;
    const double sum = p.Rs + p.Rsh;
    const double logTheta = std::log(p.Rs * p.Rsh * p.I0 / (p.A * sum))
                            + p.Rsh * (p.Rs * (p.Iph + p.I0) + v) / (p.A * sum);
    return (p.Rsh * (p.Iph + p.I0) - v) / sum - p.A / p.Rs * LambertWOfExp(logTheta);
}

double DiodeVoltage(const DiodeParameters &p, double i)
{
    const double logPsi = std::log(p.I0 * p.Rsh / p.A) + p.Rsh * (p.Iph + p.I0 - i) / p.A;
    return (p.Iph + p.I0 - i) * p.Rsh - i * p.Rs - p.A * LambertWOfExp(logPsi);
}

double ShortCircuitCurrent(const DiodeParameters &p)
{
    return DiodeCurrent(p, 0.0);
}

double OpenCircuitVoltage(const DiodeParameters &p)
{
    return p.Iph > 0 ? DiodeVoltage(p, 0.0) : 0.0;
}

OperatingPoint MaximumPowerPoint(const DiodeParameters &p)
{
    const double voc = OpenCircuitVoltage(p);
    if (voc <= 0)
        return {};
    const auto negativePower = [&p](double v) { return -v * DiodeCurrent(p, v); };
    // Brent's method over [0, Voc] with 40 bits of precision; it assumes power has one maximum in
    // that range.
    const auto best = boost::math::tools::brent_find_minima(negativePower, 0.0, voc, 40);
    return OperatingPoint{best.first, DiodeCurrent(p, best.first)};
}

double DynamicResistance(const DiodeParameters &p, double v, double i)
{
    // The local slope -dV/dI: Rs plus the inverse of the combined conductance of diode and shunt.
    const double g = p.I0 / p.A * std::exp((v + i * p.Rs) / p.A) + 1.0 / p.Rsh;
    return p.Rs + 1.0 / g;
}

std::vector<OperatingPoint> DiodeCurve(const DiodeParameters &p, int count)
{
    std::vector<OperatingPoint> curve;
    const double voc = OpenCircuitVoltage(p);
    if (count < 2 || voc <= 0)
        return curve;
    curve.reserve(size_t(count));
    for (int k = 0; k < count; ++k) {
        // Points are evenly spaced from 0 to Voc inclusive; currents just below zero from
        // round-off near Voc are clipped to 0.
        const double v = voc * k / (count - 1);
        curve.push_back(OperatingPoint{v, std::max(0.0, DiodeCurrent(p, v))});
    }
    return curve;
}

}  // namespace vt27
