#pragma once
// Faults of the simulated PV device itself, so that curve analysis can be
// tested against known causes: a cell group behind its bypass diode getting
// less light (a step in the curve), extra series resistance (a bad joint or
// cable) and an extra shunt across the cells (a leak).

#include "sim/SimPvModel.h"

namespace vt27 {

struct SimCurveFaults {
    int shadedGroups = 0;          // cell groups of the first module that get less light
    double shadedLight = 1.0;      // fraction of the irradiance reaching them
    int bypassGroups = 3;          // cell groups per module, each behind its own bypass diode
    double extraSeriesOhm = 0.0;   // added to each module's series resistance
    double extraShuntOhm = 0.0;    // across each module's cells; 0 for none
    bool any() const;
};

// 400 points from short circuit to open circuit, as SimulateCurve, with the
// faults. The shaded module is the first of the first string.
SimCurve SimulateFaultyCurve(const SimDevice &device, const SimCurveFaults &faults, double irradiance,
                             double temperature);

// The device voltage at which the shaded groups' bypass diodes start to carry
// current (the foot of the step), for one string; 0 without shading.
double SimShadedStepVoltage(const SimDevice &device, const SimCurveFaults &faults, double irradiance,
                            double temperature);

}  // namespace vt27
