#pragma once
// Values the graph windows take from the main window when they draw: which
// curve kinds are ticked and the manual scale of the data list tab.

#include <array>
#include <cstdint>

#include <QString>

namespace vt27 {

// Curve kinds, the indices of the curve boxes, of CurveFlags and of the
// first seven CurveColors slots.
enum CurveKind : int {
    kRawIV = 0, kRawPV = 1, kStcIV = 2, kStcPV = 3, kRawVT = 4, kRawIT = 5, kDifferential = 6
};
constexpr int kCurveKindCount = 7;

// One flag per curve kind 0..6.
using CurveFlags = std::array<bool, kCurveKindCount>;
// The boxes ticked at start: Raw I-V and Raw P-V.
constexpr CurveFlags kDefaultCurveFlags{true, true, false, false, false, false, false};

// The manual scale of the superimposed and report graphs: Manual is 1 when
// the box is ticked; the maxima are the boxes' values rounded to integers
// (1..9999 V, 1..99 A after the boxes' checks).
struct ManualScale {
    std::int16_t Manual = 0;
    std::int16_t ManualVoltageMax = 1000;
    std::int16_t ManualCurrentMax = 30;
};

// Limits a voltage box's value as the box does when it loses focus:
// rounded half to even, then 1..9999; a current box's 1..99.
std::int16_t LimitManualVoltage(double value);
std::int16_t LimitManualCurrent(double value);

// The manual scale from the tab's box and fields: Manual 1 when ticked; the
// maxima are the fields' values held within the fields' own limits, so that
// a field never left (and never checked) cannot give an axis of 0.
ManualScale ManualScaleFromFields(bool ticked, const QString &voltageText, const QString &currentText);

}  // namespace vt27
