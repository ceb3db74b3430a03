#pragma once
// The single-diode model of a PV module: photo current, one diode, series and
// shunt resistance. Currents and voltages come out explicitly through the
// Lambert W function, so a curve needs no iteration per point.

#include <optional>
#include <vector>

namespace vt27 {

struct DiodeParameters {
    double Iph = 0.0;   // photo current [A]
    double I0 = 0.0;    // diode saturation current [A]
    double A = 1.0;     // modified ideality: n x cells in series x thermal voltage [V]
    double Rs = 0.0;    // series resistance [ohm]
    double Rsh = 1e6;   // shunt resistance [ohm]
};

struct OperatingPoint {
    double Voltage = 0.0;
    double Current = 0.0;
    double power() const { return Voltage * Current; }
};

// Terminal current at voltage v and terminal voltage at current i.
double DiodeCurrent(const DiodeParameters &p, double v);
double DiodeVoltage(const DiodeParameters &p, double i);
// Short-circuit current, open-circuit voltage and the maximum power point.
double ShortCircuitCurrent(const DiodeParameters &p);
double OpenCircuitVoltage(const DiodeParameters &p);
OperatingPoint MaximumPowerPoint(const DiodeParameters &p);
// -dV/dI at a point of the curve (the apparent resistance there).
double DynamicResistance(const DiodeParameters &p, double v, double i);
// `count` points from short circuit to open circuit, equally spaced in voltage.
std::vector<OperatingPoint> DiodeCurve(const DiodeParameters &p, int count);

// The photo and saturation current that put the curve through Isc and Voc,
// given the other three parameters; nothing when no positive saturation
// current does.
std::optional<DiodeParameters> DiodeThroughIscVoc(double isc, double voc, double a, double rs, double rsh);

// Thermal voltage kT/q at a temperature in degC.
double ThermalVoltage(double celsius);

}  // namespace vt27
