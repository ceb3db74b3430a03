#pragma once
// Axis maxima of the single-record graph, automatic from the record or from
// the manual boxes.

#include "data/MeasurementRecord.h"

namespace vt27 {

struct GraphScale {
    double CurrentMax = 1;   // A
    double VoltageMax = 1;   // V
    double PowerMax = 1;     // W
    double DiffMax = 2.2;    // A/V, full scale of the slope curve
};

// manual: the "Manual Graph Scale" box of the source; manualVoltage and
// manualCurrent: the numeric values of its two boxes. A manual maximum
// below 1 (the boxes keep them at 1 or more) is taken as 1, so the scale
// factors stay defined.
GraphScale MakeGraphScale(const MeasurementRecord &record, bool manual = false, double manualVoltage = 1000,
                          double manualCurrent = 30);

}  // namespace vt27
