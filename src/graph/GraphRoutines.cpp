/*
 * Holds the drawing routines for graphs laid out on a cmGraphBaseInfo plot area: font setup, the
 * frame and axes with their labels and ticks, scale rounding, sorting of curve points, and each
 * curve kind drawn through a cmGraphDetailInfo. Curve data takes one path: MapToPlot turns values
 * into surface coordinates, ClipToPlot tests them against the area widened by the detail's margin,
 * and only then does the surface draw. SortCurvePoints supplies the voltage or current order that
 * the I-V and P-V drawings join, and the lowest power found beyond Vpm. PrintTextLine lays out
 * text columns and enlarges the surface whenever a line would not fit.
 */
#include "graph/GraphRoutines.h"

#include "common/Conventions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vt27 {

namespace {
std::int16_t R16(double v) { return RoundToInt16(v); }

// Tick positions from `from` to `to` inclusive in rounded steps; a step that
// rounds to nothing gives the first tick only.
template <typename Fn>
void ForEachTick(int from, int to, double step, Fn fn)
{
    // The step is rounded before use: 6000 / 7 = 857.14 gives ticks every 857, so a run from 0 to
    // 6000 draws 0, 857, …, 5999, eight ticks.
    const int s = RoundToInt32(step);
    if (s <= 0) {
        fn(from);
        return;
    }
    for (int p = from; p <= to; p += s)
        fn(p);
}
}  // namespace

// --- Font and text ---

void SelectTextFont(Surface &surface, const QString &faceName, int size, int angleDegrees)
{
    // Face names are cut to 32 characters before they reach the surface.
    surface.selectFont(faceName.left(32), size, angleDegrees);
}

GraphFont SetupGraphFont(Surface &surface, const QString &faceName, int size)
{
    SelectTextFont(surface, faceName, size, 0);
    GraphFont font;
    // The line height is measured on sample text in the chosen font; the stored cell height is the
    // requested size itself.
    font.LineHeight = surface.textHeight(QStringLiteral("ABC"));
    SelectTextFont(surface, faceName, size, 0);
    font.CellHeight = static_cast<std::int16_t>(size);
    font.FaceName = faceName;
    return font;
}

void PrintRotatedText(Surface &surface, const GraphFont &font, const QString &text, std::int16_t x, std::int16_t y)
{
    // Switches to a 90-degree font for this one print, then selects the upright font again, so
    // callers keep an upright font.
    SelectTextFont(surface, font.FaceName, font.CellHeight, 90);
    surface.printText(x, y, text);
    SelectTextFont(surface, font.FaceName, font.CellHeight, 0);
}

// --- Frame and axes ---

void DrawGraphFrame(Surface &surface, const cmGraphBaseInfo &b)
{
    // The frame is four lines in colour 0, drawn corner to corner starting at the top-left.
    surface.line(b.Left(), b.Top(), b.Left(), b.Bottom(), 0);
    surface.line(b.Left(), b.Bottom(), b.Right(), b.Bottom(), 0);
    surface.line(b.Right(), b.Bottom(), b.Right(), b.Top(), 0);
    surface.line(b.Right(), b.Top(), b.Left(), b.Top(), 0);
}

QStringList AxisLabels(double maximum, double firstLabel, int step)
{
    QStringList labels;
    const double increment = maximum / step;
    // Labels run up to 10% past the maximum: maximum 10, first label 0 and step 5 give an
    // increment of 2 and six labels, 0.0 to 10.0, because 12 passes 11.
    for (double v = firstLabel; v <= maximum * 1.1;) {
        labels << FormatFixed(v, 1);
        // A zero step ends the loop after its first label; so does a step
        // that could never reach the limit.
        if (!(increment > 0) || !std::isfinite(increment))
            break;
        v += increment;
    }
    return labels;
}

namespace {
void DrawVerticalAxis(Surface &surface, const cmGraphBaseInfo &b, const GraphFont &font, const QString &title,
                      double maximum, double firstLabel, bool right)
{
    const double lh = font.LineHeight;
    // The right-hand title sits one line height outside the frame, and the left-hand one two line
    // heights outside it.
    const double titleX = right ? b.Right() + lh : b.Left() - 2 * lh;
    PrintRotatedText(surface, font, title, R16(titleX),
                     R16(b.Top() + b.Height() / 2.0 + surface.textWidth(title) / 2));

    // Labels and ticks share the step Height / Step: height 6000 with Step 5 puts labels 1200
    // apart.
    const double labelStep = static_cast<double>(b.Height()) / b.Step();
    const std::int16_t rightX = R16(b.Right() + surface.textWidth(QStringLiteral(" ")) / 2);
    // The first label starts half a line above the bottom edge, and each following label moves up
    // one step, rounded to int16 each time.
    std::int16_t y = R16(b.Bottom() - lh / 2);
    for (const QString &label : AxisLabels(maximum, firstLabel, b.Step())) {
        // Left labels end at the frame edge; right labels start half a space outside it.
        const double x = right ? rightX : b.Left() - surface.textWidth(label);
        surface.printText(x, y, label);
        y = R16(y - labelStep);
    }

    const int edge = right ? b.Right() : b.Left();
    // Ticks are 50 units long and point into the frame from the axis edge.
    const int inner = right ? edge - 50 : edge + 50;
    // Ticks start at Top and go down, while labels start at Bottom and go up, so when the step
    // does not divide the height evenly the two sets drift apart.
    ForEachTick(b.Top(), b.Bottom(), labelStep, [&](int p) { surface.line(edge, p, inner, p, 0); });
}
}  // namespace

void DrawRightAxis(Surface &surface, const cmGraphBaseInfo &base, const GraphFont &font, const QString &title,
                   double maximum, double firstLabel)
{
    DrawVerticalAxis(surface, base, font, title, maximum, firstLabel, true);
}

void DrawLeftAxis(Surface &surface, const cmGraphBaseInfo &base, const GraphFont &font, const QString &title,
                  double maximum, double firstLabel)
{
    DrawVerticalAxis(surface, base, font, title, maximum, firstLabel, false);
}

void DrawBottomAxis(Surface &surface, const cmGraphBaseInfo &b, const GraphFont &font, const QString &title,
                    double maximum, double firstLabel)
{
    const double lh = font.LineHeight;
    // The title is centred horizontally, one and a half line heights below the frame.
    surface.printText(b.Left() + b.Width() / 2.0 - surface.textWidth(title) / 2, b.Bottom() + 1.5 * lh, title);

    const double labelStep = static_cast<double>(b.Width()) / b.Step();
    const std::int16_t y = R16(b.Bottom() + lh / 2);
    // Each label is centred on its position, starting at Left and moving right one rounded step at
    // a time.
    std::int16_t p = b.Left();
    for (const QString &label : AxisLabels(maximum, firstLabel, b.Step())) {
        surface.printText(p - surface.textWidth(label) / 2, y, label);
        p = R16(p + labelStep);
    }
    // Bottom ticks rise 50 units from the frame's bottom edge.
    ForEachTick(b.Left(), b.Right(), labelStep, [&](int x) { surface.line(x, b.Bottom(), x, b.Bottom() - 50, 0); });
}

// --- Scales ---

double RoundUpScale(double value)
{
    // Worked in doubles so that very large values cannot overflow an integer.
    double n = RoundHalfEven(value);
    // Rounds up to a whole number: 12.3 rounds to 12, which is below 12.3, so it becomes 13.
    if (n < value)
        n += 1;
    // Results below 1, including zero, negative input and non-finite input, give a scale of 1.
    if (!(n >= 1) || !std::isfinite(n))
        return 1;
    const int digits = static_cast<int>(std::floor(std::log10(n))) + 1;
    // Beyond two digits the value is rounded to two leading digits and then raised by one unit.
    // For 1234 the unit is 100 and RoundHalfEven(12.34) is 12, giving 1300; an exact 1200 also
    // becomes 1300.
    if (digits > 2) {
        const double unit = std::pow(10.0, digits - 2);
        n = unit * (RoundHalfEven(n / unit) + 1);
    }
    return n;
}

double MaxDifferential(const Curve &points)
{
    // Starts at 0, so a curve without any voltage change returns 0. Steps with equal voltages are
    // skipped rather than divided.
    double m = 0;
    for (int i = 1; i < kCurvePointCount; ++i) {
        const double dv = points[i].Voltage - points[i - 1].Voltage;
        if (dv != 0)
            m = std::max(m, std::abs((points[i].Current - points[i - 1].Current) / dv));
    }
    return m;
}

// --- Point order ---

CurveOrder SortCurvePoints(const Curve &points, SortKey key, double vpm)
{
    // VoltageLowPower sorts by voltage like Voltage; only Current uses the current.
    std::array<double, kCurvePointCount> keys{};
    for (int i = 0; i < kCurvePointCount; ++i)
        keys[i] = key == SortKey::Current ? points[i].Current : points[i].Voltage;

    // The same order as a selection that takes the first strictly smaller
    // key below the sentinel on each pass.
    std::vector<std::int16_t> taken;
    taken.reserve(kCurvePointCount);
    for (int i = 0; i < kCurvePointCount; ++i) {
        // Points whose key is at or above kSortSentinel are left out, and the unfilled tail of
        // SortOrder keeps whatever CurveOrder starts with.
        if (keys[i] < kSortSentinel)
            taken.push_back(static_cast<std::int16_t>(i));
    }
    // stable_sort keeps equal keys in index order, which matches the selection's rule of taking
    // the first strictly smaller key.
    std::stable_sort(taken.begin(), taken.end(), [&](std::int16_t a, std::int16_t b) { return keys[a] < keys[b]; });

    CurveOrder order;
    std::copy(taken.begin(), taken.end(), order.SortOrder.begin());

    if (key == SortKey::VoltageLowPower) {
        int pos = 0;
        // In voltage order, points at or below vpm are passed over; the lowest power is sought
        // only among the remaining points, starting from CurveOrder's initial LowPower.
        while (pos < kCurvePointCount && points[order.SortOrder[pos]].Voltage <= vpm)
            ++pos;
        for (; pos < kCurvePointCount; ++pos) {
            const CurvePoint &p = points[order.SortOrder[pos]];
            const double power = p.Voltage * p.Current;
            // The strict comparison keeps the first of several points with equal power.
            if (power < order.LowPower) {
                order.LowPower = power;
                order.LowPowerVoltage = p.Voltage;
            }
        }
    }
    return order;
}

CurveOrder SortCurvePoints(const MeasurementRecord &record, bool stc, SortKey key)
{
    const Characteristic &vpm = record.Characteristics[Vpm];
    // The Vpm value follows the same stc flag as the curve.
    return SortCurvePoints(stc ? record.StcCurve : record.RawCurve, key, stc ? vpm.Stc : vpm.Measured);
}

// --- Mapping and clipping ---

QPointF MapToPlot(double x, double y, const cmGraphDetailInfo &d)
{
    const cmGraphBaseInfo &b = *d.Base;
    // A linear mapping with y flipped: minY 0, maxY 10, Height 6000 and Bottom 7000 map y = 2.5 to
    // 7000 − 1500 = 5500.
    return {(x - d.minX) * b.Width() / (d.maxX - d.minX) + b.OriginX(),
            b.OriginY() - (y - d.minY) * b.Height() / (d.maxY - d.minY)};
}

bool ClipToPlot(QPointF &point, const cmGraphDetailInfo &d)
{
    const cmGraphBaseInfo &b = *d.Base;
    const double m = d.margin;
    // Only the first out-of-range coordinate is moved before returning false; the other stays as
    // it was.
    if (point.x() < b.Left() - m) {
        point.setX(b.Left() - m);
        return false;
    }
    if (point.x() > b.Right() + m) {
        point.setX(b.Right() + m);
        return false;
    }
    if (point.y() < b.Top() - m) {
        point.setY(b.Top() - m);
        return false;
    }
    if (point.y() > b.Bottom() + m) {
        point.setY(b.Bottom() + m);
        return false;
    }
    // A range of zero width maps to no number at all; such a point is not drawn.
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

void DrawSegment(Surface &surface, double x1, double y1, double x2, double y2, const cmGraphDetailInfo &d)
{
    QPointF a = MapToPlot(x1, y1, d);
    QPointF b = MapToPlot(x2, y2, d);
    // Both ends are clipped before the test. A segment is skipped whole when either end leaves the
    // widened area, rather than being cut at the edge.
    const bool okA = ClipToPlot(a, d);
    const bool okB = ClipToPlot(b, d);
    if (!okA || !okB)
        return;
    // The width is set from the detail for every segment, so a width left by an earlier drawing
    // does not carry over.
    surface.setDrawWidth(d.LineWidth);
    surface.line(a.x(), a.y(), b.x(), b.y(), d.LineColor);
}

void DrawMark(Surface &surface, double x, double y, const cmGraphDetailInfo &d)
{
    QPointF p = MapToPlot(x, y, d);
    if (!ClipToPlot(p, d))
        return;
    surface.setDrawWidth(d.CircleWidth);
    surface.circle(p.x(), p.y(), d.CircleRadius, d.CircleColor);
}

// --- Curves ---

namespace {
void DrawIV(Surface &surface, const Curve &pts, double isc, double voc, const cmGraphDetailInfo &d)
{
    const CurveOrder byV = SortCurvePoints(pts, SortKey::Voltage);
    // Adjacent points in voltage order are joined, which makes kCurvePointCount − 1 segments.
    for (int k = 0; k < kCurvePointCount - 1; ++k) {
        const CurvePoint &a = pts[byV.SortOrder[k]];
        const CurvePoint &b = pts[byV.SortOrder[k + 1]];
        DrawSegment(surface, a.Voltage, a.Current, b.Voltage, b.Current, d);
    }
    const CurvePoint &f = pts[byV.SortOrder[0]];
    // The leg from Isc on the current axis to the first point; a negative first voltage is raised
    // to 0.
    DrawSegment(surface, 0, isc, std::max(f.Voltage, 0.0), f.Current, d);
    const CurvePoint &g = pts[SortCurvePoints(pts, SortKey::Current).SortOrder[0]];
    // Closes the curve to Voc on the voltage axis from the lowest-current point.
    DrawSegment(surface, voc, 0, g.Voltage, g.Current, d);
    DrawMark(surface, 0, isc, d);
    DrawMark(surface, voc, 0, d);
}

// Steps 1 and 2 of the P-V curves; returns the low-power order.
CurveOrder DrawPVLine(Surface &surface, const Curve &pts, double vpm, const cmGraphDetailInfo &d)
{
    const CurveOrder byV = SortCurvePoints(pts, SortKey::Voltage);
    for (int k = 0; k < kCurvePointCount - 1; ++k) {
        const CurvePoint &a = pts[byV.SortOrder[k]];
        const CurvePoint &b = pts[byV.SortOrder[k + 1]];
        DrawSegment(surface, a.Voltage, a.Voltage * a.Current, b.Voltage, b.Voltage * b.Current, d);
    }
    // Builds the low-power order for this curve's vpm; the caller uses its LowPower values or its
    // last entry to close the curve.
    const CurveOrder low = SortCurvePoints(pts, SortKey::VoltageLowPower, vpm);
    const CurvePoint &f = pts[low.SortOrder[0]];
    DrawSegment(surface, 0, 0, f.Voltage, f.Voltage * f.Current, d);
    return low;
}
}  // namespace

void DrawRawIV(Surface &surface, const MeasurementRecord &r, const cmGraphDetailInfo &d)
{
    DrawIV(surface, r.RawCurve, r.Characteristics[Isc].Measured, r.Characteristics[Voc].Measured, d);
}

void DrawStcIV(Surface &surface, const MeasurementRecord &r, const cmGraphDetailInfo &d)
{
    DrawIV(surface, r.StcCurve, r.Characteristics[Isc].Stc, r.Characteristics[Voc].Stc, d);
}

void DrawRawPV(Surface &surface, const MeasurementRecord &r, const cmGraphDetailInfo &d)
{
    const auto &c = r.Characteristics;
    const CurveOrder low = DrawPVLine(surface, r.RawCurve, c[Vpm].Measured, d);
    // The raw P-V curve closes from Voc to the lowest-power point found beyond Vpm.
    DrawSegment(surface, c[Voc].Measured, 0, low.LowPowerVoltage, low.LowPower, d);
    DrawMark(surface, c[Vpm].Measured, c[Pm].Measured, d);
}

void DrawStcPV(Surface &surface, const MeasurementRecord &r, const cmGraphDetailInfo &d)
{
    const auto &c = r.Characteristics;
    const CurveOrder low = DrawPVLine(surface, r.StcCurve, c[Vpm].Stc, d);
    // The STC curve closes from Voc to the last entry of the order instead.
    const CurvePoint &last = r.StcCurve[low.SortOrder[kCurvePointCount - 1]];
    DrawSegment(surface, c[Voc].Stc, 0, last.Voltage, last.Voltage * last.Current, d);
    DrawMark(surface, c[Vpm].Stc, c[Pm].Stc, d);
}

void DrawDifferential(Surface &surface, const MeasurementRecord &r, const cmGraphDetailInfo &d)
{
    const Curve &pts = r.RawCurve;
    // The previous point starts at (0, 0), so the first segment rises from the origin to the first
    // slope. A zero voltage step plots a slope of 0.
    double px = 0, py = 0;
    for (int i = 1; i < kCurvePointCount; ++i) {
        const double dv = pts[i].Voltage - pts[i - 1].Voltage;
        const double slope = dv != 0 ? (pts[i].Current - pts[i - 1].Current) / dv : 0.0;
        DrawSegment(surface, px, py, pts[i].Voltage, slope, d);
        px = pts[i].Voltage;
        py = slope;
    }
}

// --- Text columns ---

void PrintTextLine(Surface &surface, const GraphFont &font, const QString &text, std::int16_t x, std::int16_t &y,
                   std::int16_t &widest)
{
    const std::int16_t w = R16(surface.textWidth(text));
    // A line that would pass the right edge widens the surface by its own width plus 200; one that
    // would pass the bottom adds one line height.
    if (x + w > surface.width())
        surface.setSize(surface.width() + w + 200, surface.height());
    if (y + font.LineHeight > surface.height())
        surface.setSize(surface.width(), surface.height() + font.LineHeight);
    surface.printText(x, y, text);
    // widest is kept across calls as the largest line width printed, and y moves down one line
    // height per call.
    widest = std::max(widest, w);
    y = R16(y + font.LineHeight);
}

}  // namespace vt27
