#include "sim/SimDay.h"

#include <algorithm>
#include <cmath>

namespace vt27 {

std::vector<SimDaySlot> SimDaySchedule(int records)
{
    const int n = std::max(2, records);
    const int spanSeconds = 10 * 3600;
    std::vector<SimDaySlot> schedule;
    for (int k = 0; k < n; ++k) {
        const double s = double(k) / (n - 1);
        SimDaySlot slot;
        slot.time = QTime(7, 0).addSecs(int(std::lround(s * spanSeconds)));
        slot.irradiance = 200.0 + 900.0 * std::sin(M_PI * s);
        // The module lags the sun: hottest after noon.
        slot.temperature = 15.0 + 50.0 * std::sin(M_PI * std::pow(s, 1.25));
        // A passing cloud on every sixth slot; the module stays warm.
        if (k % 6 == 3)
            slot.irradiance = std::max(200.0, slot.irradiance * 0.55);
        schedule.push_back(slot);
    }
    return schedule;
}

double SimTrueMaxPower(const SimDevice &device, double irradiance, double temperature)
{
    // The best sample of a curve, then a golden-section search on the model
    // between its neighbours.
    const SimCurve curve = SimulateCurve(device, irradiance, temperature);
    std::size_t best = 0;
    for (std::size_t i = 1; i < curve.size(); ++i)
        if (curve[i].voltage * curve[i].current > curve[best].voltage * curve[best].current)
            best = i;
    if (best == 0 || best + 1 >= curve.size())
        return curve[best].voltage * curve[best].current;
    const auto power = [&](double v) { return v * ModelCurrent(device, irradiance, temperature, v); };
    double lo = curve[best - 1].voltage, hi = curve[best + 1].voltage;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int k = 0; k < 60; ++k) {
        const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        if (power(a) > power(b))
            hi = b;
        else
            lo = a;
    }
    return power(0.5 * (lo + hi));
}

}  // namespace vt27
