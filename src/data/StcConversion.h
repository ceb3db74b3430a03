#pragma once
// Conversion of a measured I-V curve to standard test conditions with the
// coefficients stored in the record (irradiance and temperature correction
// with Rs, Kappa, Alpha and Beta, scaled by the module counts).

#include "data/MeasurementRecord.h"

namespace vt27 {

// What the conversion reads besides the curve: the record's conditions and
// coefficients, or the same conditions with other coefficients.
struct StcConversionInputs {
    double Isc1 = 0.0;   // measured short-circuit current [A]
    double G1 = 0.0, G2 = 0.0;   // irradiance at measurement and target [W/m^2]
    double T1 = 0.0, T2 = 0.0;   // device temperature at measurement and target [degC]
    double Alpha = 0.0, Beta = 0.0, Rs = 0.0, Kappa = 0.0;
    double SeriesCount = 0.0, ParallelCount = 0.0;
};

StcConversionInputs StcInputsOf(const MeasurementRecord &record);

// Fills points 0..399 of `out` from points 0..399 of `raw`. A point whose
// computation fails (division by zero, overflow) is stored as (0, 0); with no
// measured irradiance the whole curve is 0. Np = 0 gives r = 0. Point 400 of
// `out` is not touched.
void ConvertCurveToStc(const Curve &raw, const StcConversionInputs &inputs, Curve &out);

// Fills record.StcCurve from the scaled RawCurve with the record's own
// inputs. RawCurve, Characteristics and point 400 are not touched.
void ConvertToStc(MeasurementRecord &record);

}  // namespace vt27
