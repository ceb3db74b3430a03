/*
 * Draws one record's report picture. It selects the graph font, places a 6000-twip frame 5 line
 * heights from the corner and draws three axes. Then it draws each ticked curve kind in its colour
 * from the curve colour table.
 */
#include "graph/ReportGraph.h"

#include "common/Conventions.h"
#include "graph/GraphRoutines.h"
#include "common/UiText.h"

#include <array>

namespace vt27 {

void DrawReportGraph(Surface &surface, const MeasurementRecord &record, const CurveFlags &flags,
                     const CurveColourTable &colours, const ManualScale &scale)
{
    const GraphFont font = SetupGraphFont(surface, UiText(20), 12);
    cmGraphBaseInfo base;
    const std::int16_t corner = RoundToInt16(5 * font.LineHeight);
    base.Init(corner, corner, 6000, 6000, 5);
    DrawGraphFrame(surface, base);

    double vmax = 0, imax = 0;
    // Only a Manual value of exactly 1 selects the manual maxima. Any other value rounds the
    // measured Voc and Isc up to scale tops.
    if (scale.Manual == 1) {
        vmax = scale.ManualVoltageMax;
        imax = scale.ManualCurrentMax;
    } else {
        vmax = RoundUpScale(record.Characteristics[Voc].Measured);
        imax = RoundUpScale(record.Characteristics[Isc].Measured);
    }
    // Any point on the curve has V ≤ vmax and I ≤ imax, so its power fits under the product.
    const double pmax = vmax * imax;
    double s = MaxDifferential(record.RawCurve);
    // A flat curve gives 0, which would collapse the differential axis to the single value 0.
    // Using 1 keeps the range at ±1.1.
    if (s == 0)
        s = 1;

    DrawRightAxis(surface, base, font, UiText(50), pmax, 0);
    DrawLeftAxis(surface, base, font, UiText(51), imax, 0);
    DrawBottomAxis(surface, base, font, UiText(52), vmax, 0);

    auto detail = [&](double maxY, double minY, double margin, int kind) {
        cmGraphDetailInfo d;
        d.Base = &base;
        d.maxX = vmax;
        d.minX = 0;
        d.maxY = maxY;
        d.minY = minY;
        d.margin = margin;
        // Colours are indexed by the same curve kind constant as the flags.
        d.LineColor = colours[kind];
        return d;
    };
    if (flags[kRawIV])
        DrawRawIV(surface, record, detail(imax, 0, 600, kRawIV));
    if (flags[kRawPV])
        DrawRawPV(surface, record, detail(pmax, 0, 600, kRawPV));
    if (flags[kStcIV])
        DrawStcIV(surface, record, detail(imax, 0, 600, kStcIV));
    if (flags[kStcPV])
        DrawStcPV(surface, record, detail(pmax, 0, 600, kStcPV));
    if (flags[kDifferential])
        DrawDifferential(surface, record, detail(1.1 * s, -1.1 * s, 0, kDifferential));
}

}  // namespace vt27
