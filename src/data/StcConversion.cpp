#include "data/StcConversion.h"

#include <cmath>

namespace vt27 {

void ConvertToStc(MeasurementRecord &record)
{
    const auto &c = record.Characteristics;
    const double isc1 = c[Isc].Measured;
    const double g1 = c[Er].Measured;
    const double g2 = c[Er].Stc;
    const double t1 = c[T].Measured;
    const double t2 = c[T].Stc;
    const double np = record.ParallelCount;
    const double ns = record.SeriesCount;

    const double a = record.Alpha * np;
    const double b = record.Beta * ns;
    // No parallel count: the series-resistance term is left out.
    const double r = np != 0.0 ? record.Rs * ns / np : 0.0;
    const double kappa = record.Kappa;

    const double dT = t2 - t1;
    // No measured irradiance: the ratio cannot be formed, every point fails.
    const double dI = g1 != 0.0 ? (g2 / g1 - 1.0) * isc1 : NAN;
    const bool termsFinite = std::isfinite(a) && std::isfinite(b) && std::isfinite(r) && std::isfinite(dT)
                             && std::isfinite(dI);
    for (int i = 0; i < kCurvePointCount; ++i) {
        const double i1 = record.RawCurve[i].Current;
        const double v1 = record.RawCurve[i].Voltage;
        CurvePoint &out = record.StcCurve[i];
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

}  // namespace vt27
