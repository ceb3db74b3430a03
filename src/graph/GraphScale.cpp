#include "graph/GraphScale.h"

#include "graph/GraphRoutines.h"

namespace vt27 {

GraphScale MakeGraphScale(const MeasurementRecord &record, bool manual, double manualVoltage, double manualCurrent)
{
    GraphScale s;
    if (manual) {
        // The boxes keep these at 1 or more; a zero would leave no scale.
        s.VoltageMax = manualVoltage >= 1 ? manualVoltage : 1;
        s.CurrentMax = manualCurrent >= 1 ? manualCurrent : 1;
    } else {
        s.VoltageMax = RoundUpScale(record.Characteristics[Voc].Measured);
        s.CurrentMax = RoundUpScale(record.Characteristics[Isc].Measured);
    }
    s.PowerMax = s.CurrentMax * s.VoltageMax;
    double m = MaxDifferential(record.RawCurve);
    if (m == 0)
        m = 1;
    s.DiffMax = m * 1.1 * 2;
    return s;
}

}  // namespace vt27
