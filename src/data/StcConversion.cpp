/*
 * Gathers a record's conditions and coefficients into StcConversionInputs, then shifts each raw
 * point by irradiance and temperature terms; ConvertToStc chains both with the record's own
 * coefficients, while ConvertCurveToStc alone accepts other coefficients.
 */
#include "data/StcConversion.h"

#include <cmath>

namespace vt27 {

StcConversionInputs StcInputsOf(const MeasurementRecord &record)
{
    const auto &c = record.Characteristics;
    StcConversionInputs in;
    in.Isc1 = c[Isc].Measured;
    // Irradiance comes from the Er characteristic and temperature from T, with the Stc column as
    // target.
    in.G1 = c[Er].Measured;
    in.G2 = c[Er].Stc;
    in.T1 = c[T].Measured;
    in.T2 = c[T].Stc;
    in.Alpha = record.Alpha;
    in.Beta = record.Beta;
    in.Rs = record.Rs;
    in.Kappa = record.Kappa;
    in.SeriesCount = record.SeriesCount;
    in.ParallelCount = record.ParallelCount;
    return in;
}

void ConvertCurveToStc(const Curve &raw, const StcConversionInputs &in, Curve &outCurve)
{
    const double np = in.ParallelCount;
    const double ns = in.SeriesCount;

    const double a = in.Alpha * np;
    const double b = in.Beta * ns;
    // No parallel count: the series-resistance term is left out.
    const double r = np != 0.0 ? in.Rs * ns / np : 0.0;
    const double kappa = in.Kappa;

    const double dT = in.T2 - in.T1;
    // No measured irradiance: the ratio cannot be formed, every point fails.
    const double dI = in.G1 != 0.0 ? (in.G2 / in.G1 - 1.0) * in.Isc1 : NAN;
    // Terms shared by every point are checked once; a non-finite one zeroes the whole curve, as
    // the NaN dI does when G1 is 0.
    const bool termsFinite = std::isfinite(a) && std::isfinite(b) && std::isfinite(r) && std::isfinite(dT)
                             && std::isfinite(dI);
    for (int i = 0; i < kCurvePointCount; ++i) {
        const double i1 = raw[i].Current;
        const double v1 = raw[i].Voltage;
        CurvePoint &out = outCurve[i];
        // Example: G1 500, G2 1000, Isc1 4 give dI = 4; with dT 0 each current rises by 4 and each
        // voltage falls by 4·r.
        const double i2 = i1 + dI + a * dT;
        const double dVr = (i2 - i1) * r;
        const double dVk = kappa * i2 * dT;
        const double v2 = v1 + b * dT - dVr - dVk;
        const bool ok = termsFinite && std::isfinite(i2) && std::isfinite(dVr) && std::isfinite(dVk)
                        && std::isfinite(v2);
        out.Current = ok ? i2 : 0.0;
        out.Voltage = ok ? v2 : 0.0;
    }
}

void ConvertToStc(MeasurementRecord &record)
{
    ConvertCurveToStc(record.RawCurve, StcInputsOf(record), record.StcCurve);
}

}  // namespace vt27
