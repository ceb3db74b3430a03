/*
 * Draws the superimposed graph of up to kMaxMultiRecords records: the ticked curve kinds of each
 * record in that record's colour, a parameter panel for the first record to the right of the
 * frame, and a table of the held records below the frame. DrawMultiGraphCanvas sets up the font
 * and the frame, DrawMultiGraph runs curves, panel and table in that order, and the table's extent
 * then sizes the canvas. HeldCount caps how many records the curves and table read, and
 * RecordColor ties each curve to the key line of the same record in the table.
 */
#include "graph/MultiGraph.h"

#include "common/Conventions.h"
#include "common/UiText.h"

#include <algorithm>
#include <array>

namespace vt27 {

namespace {
std::int16_t R16(double v) { return RoundToInt16(v); }

constexpr std::array<Colour, kMaxMultiRecords> kRecordColours{
    Rgb(0, 0, 0),     Rgb(255, 0, 0),     Rgb(0, 255, 0),   Rgb(0, 255, 255), Rgb(0, 0, 255),
    Rgb(255, 0, 255), Rgb(128, 128, 128), Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 0, 128),
};

// Rows of the panel and the table: row i shows text 70 + i, unit 80 + i.
constexpr std::array<CharacteristicIndex, 9> kRowValues{T, Er, Isc, Voc, Pm, Ipm, Vpm, FF, Eta};

int HeldCount(const std::vector<MeasurementRecord> &records)
{
    return static_cast<int>(std::min<std::size_t>(records.size(), kMaxMultiRecords));
}
}  // namespace

Colour RecordColor(int slot)
{
    // Any slot outside the table gives colour 0.
    return slot >= 0 && slot < kMaxMultiRecords ? kRecordColours[slot] : 0;
}

cmGraphDetailInfo NewCurveDetail(const cmGraphBaseInfo &base, double maxX, double minX, double maxY, double minY,
                                 double margin)
{
    // The margin lets a curve run past the frame by that much before ClipToPlot stops it; the
    // slope curve gets 0 and so stays inside the frame.
    cmGraphDetailInfo d;
    d.Base = &base;
    d.maxX = maxX;
    d.minX = minX;
    d.maxY = maxY;
    d.minY = minY;
    d.margin = margin;
    d.LineWidth = 2;
    d.CircleRadius = 60;
    d.CircleWidth = 2;
    return d;
}

void DrawMultiCurves(Surface &surface, const GraphFont &font, const cmGraphBaseInfo &base,
                     const std::vector<MeasurementRecord> &records, const ManualScale &scale,
                     const CurveFlags &flags)
{
    const int count = HeldCount(records);
    DrawGraphFrame(surface, base);

    double vmax = 0, imax = 0;
    if (scale.Manual == 1) {
        vmax = scale.ManualVoltageMax;
        imax = scale.ManualCurrentMax;
    } else {
        // Each record's Voc and Isc are rounded first and the largest result is taken; e.g. Voc
        // 37.2 and 45.6 round to 38 and 46, so vmax is 46.
        for (int t = 0; t < count; ++t) {
            vmax = std::max(vmax, RoundUpScale(records[t].Characteristics[Voc].Measured));
            imax = std::max(imax, RoundUpScale(records[t].Characteristics[Isc].Measured));
        }
    }
    // The power axis is the product of the two maxima, so the full-scale point (vmax, imax) also
    // reaches full power.
    const double pmax = vmax * imax;
    double s = 0;
    for (int t = 0; t < count; ++t)
        s = std::max(s, MaxDifferential(records[t].RawCurve));
    // With no slope found in any record, 1 keeps the slope axis from being zero.
    if (s == 0)
        s = 1;
    const double dmax = 1.1 * s;

    DrawRightAxis(surface, base, font, UiText(50), pmax, 0);
    DrawLeftAxis(surface, base, font, UiText(51), imax, 0);
    DrawBottomAxis(surface, base, font, UiText(52), vmax, 0);

    std::array<cmGraphDetailInfo, kCurveKindCount> details{};
    // Raw V-T and I-T have no detail and no entry in kinds below, so ticking them draws nothing on
    // this graph.
    details[kRawIV] = NewCurveDetail(base, vmax, 0, imax, 0, 600);
    details[kRawPV] = NewCurveDetail(base, vmax, 0, pmax, 0, 600);
    details[kStcIV] = NewCurveDetail(base, vmax, 0, imax, 0, 600);
    details[kStcPV] = NewCurveDetail(base, vmax, 0, pmax, 0, 600);
    details[kDifferential] = NewCurveDetail(base, vmax, 0, dmax, -dmax, 0);

    using DrawFn = void (*)(Surface &, const MeasurementRecord &, const cmGraphDetailInfo &);
    const std::array<std::pair<int, DrawFn>, 5> kinds{{{kRawIV, DrawRawIV},
                                                      {kRawPV, DrawRawPV},
                                                      {kStcIV, DrawStcIV},
                                                      {kStcPV, DrawStcPV},
                                                      {kDifferential, DrawDifferential}}};
    // Records are drawn in order, so where curves cross, a later record paints over an earlier
    // one; the colour is set on the shared detail before each draw.
    for (int t = 0; t < count; ++t) {
        const Colour c = RecordColor(t);
        for (const auto &[kind, draw] : kinds) {
            if (!flags[kind])
                continue;
            details[kind].LineColor = c;
            details[kind].CircleColor = c;
            draw(surface, records[t], details[kind]);
        }
    }
}

void DrawParameterPanel(Surface &surface, const GraphFont &font, const cmGraphBaseInfo &base,
                        const MeasurementRecord &record)
{
    const double lh = font.LineHeight;
    const std::int16_t x1 = R16(base.Right() + 6 * lh);
    std::int16_t y = base.Top();
    std::int16_t widest = 0;
    for (int id = 60; id <= 63; ++id)
        PrintTextLine(surface, font, UiText(id), x1, y, widest);

    // The value column begins right after the widest of the four headings, each value led by a
    // colon.
    std::int16_t x = R16(x1 + widest);
    y = base.Top();
    const QString colon = QStringLiteral(": ");
    PrintTextLine(surface, font, colon + FormatShortDate(record.MeasureDate), x, y, widest);
    PrintTextLine(surface, font, colon + FormatSystemTime(record.MeasureTime), x, y, widest);
    PrintTextLine(surface, font, colon + record.DeviceName, x, y, widest);
    PrintTextLine(surface, font, colon + record.Location, x, y, widest);

    // The two heading rows do not count towards the name column's width.
    std::int16_t uncounted = 0;
    x = x1;
    // A blank line separates the record details from the first table heading.
    y = R16(y + lh);
    PrintTextLine(surface, font, UiText(64), x, y, uncounted);
    const std::int16_t ys = y;
    widest = 0;
    for (int row = 0; row < 9; ++row)
        PrintTextLine(surface, font, UiText(70 + row), x, y, widest);
    y = R16(y + lh);
    PrintTextLine(surface, font, UiText(65), x, y, uncounted);
    for (int row = 0; row < 9; ++row)
        PrintTextLine(surface, font, UiText(70 + row), x, y, widest);

    // Units start after the widest row name of either block; widest is reset so that the units'
    // own width is measured.
    x = R16(x1 + widest);
    widest = 0;
    y = ys;
    for (int row = 0; row < 9; ++row)
        PrintTextLine(surface, font, UiText(80 + row), x, y, widest);
    // A jump of two lines brings the units to the STC rows at ys + 11 line heights, level with the
    // names.
    y = R16(y + 2 * lh);
    for (int row = 0; row < 9; ++row)
        PrintTextLine(surface, font, UiText(80 + row), x, y, widest);

    // The values start after the widest unit.
    x = R16(x + widest);
    y = ys;
    for (int row = 0; row < 9; ++row)
        PrintTextLine(surface, font, colon + FormatFixed(record.Characteristics[kRowValues[row]].Measured, 3), x, y,
                      widest);
    y = R16(y + 2 * lh);
    for (int row = 0; row < 9; ++row)
        PrintTextLine(surface, font, colon + FormatFixed(record.Characteristics[kRowValues[row]].Stc, 3), x, y,
                      widest);
}

DrawingSize DrawRecordTable(Surface &surface, const GraphFont &font, const cmGraphBaseInfo &base,
                            const std::vector<MeasurementRecord> &records)
{
    const int count = HeldCount(records);
    const double lh = font.LineHeight;
    // Column heads start six line heights below the frame; data rows start two lines lower, at y1,
    // after the head and unit rows.
    const std::int16_t y0 = R16(base.Bottom() + 6 * lh);
    const std::int16_t y1 = R16(y0 + 2 * lh);
    const double xs = base.Left() - 400;
    // Each key line sits half a line into its record's row, 400 to the left of the frame, and is
    // 300 long.
    std::int16_t y = R16(y1 + lh / 2);
    surface.setDrawWidth(2);
    for (int i = 0; i < count; ++i) {
        // Grown a line height at a time until the key fits: when the table
        // starts below the canvas (a tall font), one step would leave the key
        // outside it. A page does not grow.
        while (y + lh > surface.scaleHeight()) {
            const double before = surface.height();
            surface.setSize(surface.width(), before + lh);
            // When the size does not grow, as on a page, the loop stops instead of spinning
            // forever.
            if (!(surface.height() > before))
                break;
        }
        surface.line(xs, y, xs + 300, y, RecordColor(i));
        y = R16(y + lh);
    }

    std::int16_t x = base.Left();
    std::int16_t widest = 0;
    bool first = true;
    // Each column after the first starts 100 past the widest text of the one before it; a null
    // second text leaves a blank row, so the values still start at y1.
    auto column = [&](const QString &head, const QString &second, auto valueOf) {
        if (!first)
            x = R16(x + widest + 100);
        first = false;
        y = y0;
        widest = 0;
        PrintTextLine(surface, font, head, x, y, widest);
        if (second.isNull())
            y = R16(y + lh);
        else
            PrintTextLine(surface, font, second, x, y, widest);
        for (int i = 0; i < count; ++i)
            PrintTextLine(surface, font, valueOf(records[i]), x, y, widest);
    };
    column(UiText(60), QString(), [](const MeasurementRecord &r) { return FormatShortDate(r.MeasureDate); });
    column(UiText(61), QString(), [](const MeasurementRecord &r) { return FormatSystemTime(r.MeasureTime); });
    column(UiText(62), QString(), [](const MeasurementRecord &r) { return r.DeviceName; });
    column(UiText(63), QString(), [](const MeasurementRecord &r) { return r.Location; });
    for (int row = 0; row < 9; ++row) {
        const CharacteristicIndex index = kRowValues[row];
        QString unit = UiText(80 + row);
        if (unit.isNull())
            unit = QStringLiteral("");
        column(UiText(70 + row), unit,
               [index](const MeasurementRecord &r) { return FormatFixed(r.Characteristics[index].Measured, 3); });
    }
    // The extent is the right edge of the last column and the bottom of its rows; e.g. three
    // records end at y0 + 5 line heights.
    return {R16(x + widest), y};
}

DrawingSize DrawMultiGraph(Surface &surface, const GraphFont &font, const cmGraphBaseInfo &base,
                           const std::vector<MeasurementRecord> &records, const CurveFlags &flags,
                           const ManualScale &scale)
{
    DrawMultiCurves(surface, font, base, records, scale, flags);
    // Records that could not be loaded are left out by the caller; with none
    // left there is no first record to describe.
    if (!records.empty())
        DrawParameterPanel(surface, font, base, records.front());
    // The table is drawn even with no records, showing only its head and unit rows.
    return DrawRecordTable(surface, font, base, records);
}

QSizeF DrawMultiGraphCanvas(Surface &surface, const std::vector<MeasurementRecord> &records,
                            const CurveFlags &flags, const ManualScale &scale, double viewportWidth,
                            double viewportHeight)
{
    const GraphFont font = SetupGraphFont(surface, UiText(20), 12);
    cmGraphBaseInfo base;
    // The frame's top and left offsets are four line heights, which leaves room for the axis
    // titles.
    base.Init(R16(4 * font.LineHeight), R16(4 * font.LineHeight), 5000, 5000, 5);
    const DrawingSize size = DrawMultiGraph(surface, font, base, records, flags, scale);
    // The canvas covers at least the viewport, otherwise the drawing plus two line heights; the
    // size actually set is returned, since a surface may not take the requested one.
    const double w = std::max(2 * font.LineHeight + size.width, viewportWidth);
    const double h = std::max(2 * font.LineHeight + size.height, viewportHeight);
    surface.setSize(w, h);
    return {surface.width(), surface.height()};
}

}  // namespace vt27
