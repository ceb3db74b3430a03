#pragma once
// A day of scheduled measurements of one module for the simulator: the
// conditions of each slot (irradiance 200 to 1100 W/m^2, module temperature
// 15 to 65 degC, warmer in the afternoon than in the morning at the same
// irradiance, with passing clouds), and the module's true maximum power.

#include "sim/SimPvModel.h"

#include <QTime>
#include <vector>

namespace vt27 {

struct SimDaySlot {
    QTime time;
    double irradiance = 0.0;    // W/m^2
    double temperature = 0.0;   // degC
};

// `records` slots evenly from 07:00 to 17:00 (at least two).
std::vector<SimDaySlot> SimDaySchedule(int records);

// The module's true maximum power at the given conditions, from its model
// (not from a sampled curve).
double SimTrueMaxPower(const SimDevice &device, double irradiance, double temperature);

}  // namespace vt27
