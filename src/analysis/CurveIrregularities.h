#pragma once
// Irregularities of a measured I-V curve: steps where a bypass diode takes
// over (a convex corner in the current, or more than one maximum of power),
// an apparent series resistance near Voc and an apparent shunt resistance
// near Isc above or below the model's, and a fill factor below the expected
// one. Every flag carries its figure and where on the curve it is.

#include "analysis/SingleDiodeModel.h"

#include <optional>
#include <vector>

namespace vt27 {

enum class IrregularityKind { Step, SeriesResistance, ShuntResistance, LowFillFactor };

struct Irregularity {
    IrregularityKind Kind = IrregularityKind::Step;
    double Voltage = 0.0;     // where to mark it on the curve
    double Current = 0.0;
    double Value = 0.0;       // step: current deficit (fraction of Isc); Rs, Rsh [ohm]; FF
    double Reference = 0.0;   // the model's value (Rs, Rsh, FF); 0 for steps
};

struct CurveFigures {
    double Isc = 0.0;         // from a line through the points near short circuit
    double Voc = 0.0;
    double Pmax = 0.0;
    double Vmp = 0.0;
    double FillFactor = 0.0;
    std::vector<double> PowerMaxima;   // voltages of the maxima of power
    // Filled when a model was given.
    bool Compared = false;
    double ApparentRs = 0.0, ModelRs = 0.0;
    double ApparentRsh = 0.0, ModelRsh = 0.0;   // apparent Rsh: infinite for a flat curve
    double ExpectedFillFactor = 0.0;
    std::vector<Irregularity> Flags;
};

// The points in any order; `expected` is the device at the same conditions.
// Fewer than 20 points with voltage and current give empty figures.
CurveFigures AnalyseCurve(const std::vector<OperatingPoint> &points, const DiodeParameters *expected);

}  // namespace vt27
