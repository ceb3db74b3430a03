#pragma once
// One measurement record as read from a data file: header values, the nine
// characteristic values measured and at standard test conditions, the raw
// curve and the curve converted to standard test conditions.

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <cstdint>

namespace vt27 {

struct CurvePoint {
    double Current = 0.0;   // A
    double Voltage = 0.0;   // V
    double Extra = 0.0;     // a third value the file does not supply
};

constexpr int kCurveSlotCount = 401;   // points 0..399 used, 400 stays 0
constexpr int kCurvePointCount = 400;
using Curve = std::array<CurvePoint, kCurveSlotCount>;

enum CharacteristicIndex : int { Isc = 0, Voc = 1, Pm = 2, Ipm = 3, Vpm = 4, Eta = 5, FF = 6, Er = 7, T = 8 };
constexpr int kCharacteristicCount = 9;

struct Characteristic {
    double Measured = 0.0;
    double Stc = 0.0;
};

struct MeasurementRecord {
    Curve RawCurve{};
    Curve StcCurve{};
    std::array<Characteristic, kCharacteristicCount> Characteristics{};
    QString FileName;          // without folder; set by whoever picked the file
    QDate MeasureDate;
    QTime MeasureTime;
    std::int16_t VoltageRange = 0;
    std::int16_t CurrentRange = 0;
    std::int32_t SweepTime = 0;
    double AirTemperature = 0.0;
    double SensorConstant = 0.0;
    double DeviceArea = 0.0;
    double Alpha = 0.0;
    double Beta = 0.0;
    double Rs = 0.0;
    double Kappa = 0.0;
    QString SensorType;        // "Standard Cell" or "Pyranometer"
    QString DeviceName;
    std::int16_t DataNumber = 0;
    QString Location;
    QString DeviceType;
    std::int16_t ParallelCount = 0;
    std::int16_t SeriesCount = 0;
    double CurrentScale = 0.0;
    double VoltageScale = 0.0;
};

}  // namespace vt27
