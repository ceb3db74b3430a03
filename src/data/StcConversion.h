#pragma once
// Conversion of a measured I-V curve to standard test conditions with the
// coefficients stored in the record (irradiance and temperature correction
// with Rs, Kappa, Alpha and Beta, scaled by the module counts).

#include "data/MeasurementRecord.h"

namespace vt27 {

// Fills record.StcCurve points 0..399 from the scaled RawCurve. A point whose
// computation fails (division by zero, overflow) is stored as (0, 0); with no
// measured irradiance the whole curve is 0. Np = 0 gives r = 0. RawCurve,
// Characteristics and point 400 are not touched.
void ConvertToStc(MeasurementRecord &record);

}  // namespace vt27
