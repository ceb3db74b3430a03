#pragma once
// A photovoltaic device for the instrument simulator: a single-diode module
// model (photo current, diode, series and shunt resistance) at a given
// irradiance and cell temperature, modules combined in series and parallel,
// and the characteristic values read off a curve.

#include <array>
#include <vector>

namespace vt27 {

struct SimDevice {
    double area = 1.63;          // m^2
    double alpha = 0.0045;       // A/degC per module
    double beta = -0.125;        // V/degC per module
    double rs = 0.35;            // ohm per module
    double kappa = 0.0;          // ohm/degC
    int series = 1;
    int parallel = 1;
    // Module at standard test conditions.
    double iscStc = 9.0;         // A
    double vocStc = 37.8;        // V
    int cells = 60;
    double ideality = 1.2;
    double rsh = 300.0;          // ohm per module
};

struct SimPoint {
    double voltage = 0.0;
    double current = 0.0;
};
using SimCurve = std::vector<SimPoint>;

constexpr int kSimCurvePoints = 400;

// 400 points from short circuit (0 V) to open circuit, current >= 0.
SimCurve SimulateCurve(const SimDevice &device, double irradiance, double temperature);

// The device's current at a terminal voltage (both of the whole device),
// solved from the model without sampling.
double ModelCurrent(const SimDevice &device, double irradiance, double temperature, double voltage);

// Isc, Voc, Pm, Ipm, Vpm, Eta [%], FF, Er, T of a curve measured at the given
// irradiance and temperature on a device of the given area.
std::array<double, 9> CurveCharacteristics(const SimCurve &curve, double irradiance, double temperature,
                                           double area);

// The curve at other conditions by the program's conversion (irradiance and
// temperature correction with Rs, Kappa, Alpha and Beta scaled by the module
// counts). Isc1 is the measured short-circuit current.
SimCurve ConvertCurve(const SimCurve &curve, const SimDevice &device, double isc1, double g1, double t1,
                      double g2, double t2);

}  // namespace vt27
