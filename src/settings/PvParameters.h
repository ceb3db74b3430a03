#pragma once
// The PV device and sensor parameters held in memory: edited in the parameter
// dialogs, transferred to and from the instrument, stored in parameter files.

#include <QString>
#include <cstdint>

namespace vt27 {

struct PvParameters {
    double DeviceArea = 1.0;             // m^2
    double Alpha = 0.0;                  // A/degC
    double Beta = 0.0;                   // V/degC
    double Rs = 0.0;                     // ohm
    double Kappa = 0.0;                  // ohm/degC
    double PyranometerConstant = 7.0;    // mV per kW/m^2
    double ReferenceCellConstant = 10.0; // mA per kW/m^2
    double IrradianceThreshold = 0.0;    // W/m^2
    std::int16_t SensorSelect = 0;       // 0 pyranometer, 1 reference cell
    std::int16_t IrradianceAveraging = 1;
    std::int16_t TemperatureAveraging = 1;
    std::int16_t SeriesCount = 1;
    std::int16_t ParallelCount = 1;
    QString Location = QStringLiteral("---");
    QString DeviceName = QStringLiteral("BATT No1");
    QString DeviceType = QStringLiteral("---");

    bool operator==(const PvParameters &) const = default;
};

}  // namespace vt27
