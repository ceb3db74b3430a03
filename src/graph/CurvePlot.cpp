/*
 * Draws the enabled curve kinds of one measurement record into a square frame, kFrame units wide,
 * whose data origin is the bottom-left corner. CurvePlotter maps voltage, current, power and slope
 * to frame coordinates with scale factors fixed at construction. It passes every segment through
 * one shared SegmentClip, and each clipped end becomes the next start. Kinds are therefore drawn
 * one at a time, with the start flag reset between them. ClipSegment pulls ends that lie outside
 * onto the edge of the widened frame and tells whether the segment may be drawn. PlotCurves draws
 * the kinds up to kRawIT, then the differential curve on its own.
 */
#include "graph/CurvePlot.h"

#include "graph/GraphRoutines.h"

#include <algorithm>
#include <cmath>

namespace vt27 {

namespace {
// Frame side in drawing units; each scale factor maps its axis maximum onto this length.
constexpr double kFrame = 6000;
constexpr double kWidening = 600;
constexpr double kMarkRadius = 60;
constexpr Colour kMarkColour = 255;

// Moves v into [low, high]; false when it had to move or is not a number.
bool Hold(double &v, double low, double high)
{
    // The range checks come before the finiteness check. NaN fails both comparisons and reaches
    // isfinite, which rejects it without moving it.
    if (v < low) {
        v = low;
        return false;
    }
    if (v > high) {
        v = high;
        return false;
    }
    return std::isfinite(v);
}
}  // namespace

bool ClipSegment(SegmentClip &c, int kind)
{
    // The differential curve is clipped to the bare frame, and every other kind to the frame
    // widened by kWidening on each side.
    const double widen = kind == kDifferential ? 0 : kWidening;
    const double left = c.Left - widen, right = c.Right + widen, top = c.Top - widen, bottom = c.Bottom + widen;
    bool ok = true;
    // Each Hold is written before "&& ok", so every call runs and moves its value even after an
    // earlier end has failed.
    if (!c.FixedStart) {
        ok = Hold(c.x1, left, right) && ok;
        ok = Hold(c.y1, top, bottom) && ok;
    }
    ok = Hold(c.x2, left, right) && ok;
    ok = Hold(c.y2, top, bottom) && ok;
    return ok;
}

namespace {
class CurvePlotter {
public:
    // Each scale divides the frame by an axis maximum: VoltageMax 50 gives m_sx 120, so 25 V maps
    // to plotLeft + 3000.
    CurvePlotter(Surface &surface, const MeasurementRecord &record, const GraphScale &scale,
                 const CurveColourTable &colours, std::int16_t plotLeft, std::int16_t plotTop)
        : m_surface(surface), m_record(record), m_colours(colours), m_left(plotLeft), m_top(plotTop),
          m_bottom(plotTop + kFrame), m_sx(kFrame / scale.VoltageMax), m_sy(kFrame / scale.CurrentMax),
          m_sp(kFrame / scale.PowerMax), m_sd(kFrame / scale.DiffMax)
    {
        m_clip.Left = plotLeft;
        m_clip.Right = plotLeft + kFrame;
        m_clip.Top = plotTop;
        m_clip.Bottom = m_bottom;
    }

    void drawKind(int kind)
    {
        switch (kind) {
        case kRawIV: iv(m_record.RawCurve, m_record.Characteristics[Isc].Measured,
                        m_record.Characteristics[Voc].Measured, kind); break;
        case kStcIV: iv(m_record.StcCurve, m_record.Characteristics[Isc].Stc, m_record.Characteristics[Voc].Stc,
                        kind); break;
        case kRawPV: pv(false, kind); break;
        case kStcPV: pv(true, kind); break;
        case kRawVT:
        case kRawIT: time(kind); break;
        case kDifferential: slope(); break;
        default: break;
        }
        // Resetting here keeps a marker's FixedStart from turning off start clipping for the next
        // kind.
        m_clip.FixedStart = false;
    }

    void slope()
    {
        // FixedStart holds for the whole slope curve. The i = 1 segment is computed only to seed
        // the start and is never drawn, because x1/y1 still hold whatever the previous drawing
        // left.
        m_clip.FixedStart = true;
        const Curve &pts = m_record.RawCurve;
        for (int i = 1; i < kCurvePointCount; ++i) {
            const double dv = pts[i].Voltage - pts[i - 1].Voltage;
            const double d = dv != 0 ? (pts[i].Current - pts[i - 1].Current) / dv * m_sd : 0.0;
            m_clip.x2 = x(pts[i].Voltage);
            // Zero slope sits at mid-height, and a positive slope moves up because y grows
            // downward: slope 2 with m_sd 100 lies 200 above the middle.
            m_clip.y2 = m_top + kFrame / 2 - d;
            if (ClipSegment(m_clip, kDifferential) && i > 1)
                m_surface.line(m_clip.x1, m_clip.y1, m_clip.x2, m_clip.y2, m_colours[kDifferential]);
            m_clip.x1 = m_clip.x2;
            m_clip.y1 = m_clip.y2;
        }
    }

    // Sets the flag for the slope curve whether or not it is drawn.
    void fixStart() { m_clip.FixedStart = true; }

private:
    // Y grows downward, so current and power are subtracted from the frame bottom.
    double x(double v) const { return m_left + m_sx * v; }
    double yI(double i) const { return m_bottom - m_sy * i; }
    double yP(double p) const { return m_bottom - m_sp * p; }

    void start(double px, double py)
    {
        m_clip.x1 = px;
        m_clip.y1 = py;
    }
    void to(double px, double py, int kind)
    {
        m_clip.x2 = px;
        m_clip.y2 = py;
        // Clipping moves the ends in m_clip before they are copied to the start, so a point pulled
        // onto the edge is also where the next segment begins.
        if (ClipSegment(m_clip, kind))
            m_surface.line(m_clip.x1, m_clip.y1, m_clip.x2, m_clip.y2, m_colours[kind]);
        m_clip.x1 = m_clip.x2;
        m_clip.y1 = m_clip.y2;
    }
    void segment(double ax, double ay, double bx, double by, int kind)
    {
        start(ax, ay);
        to(bx, by, kind);
    }
    void marker(double px, double py, int kind)
    {
        // Only the marker's centre is tested. A centre outside the widened frame is moved,
        // ClipSegment returns false, and the circle is not drawn.
        m_clip.FixedStart = true;
        m_clip.x2 = px;
        m_clip.y2 = py;
        if (ClipSegment(m_clip, kind))
            m_surface.circle(m_clip.x2, m_clip.y2, kMarkRadius, kMarkColour);
    }

    void iv(const Curve &pts, double isc, double voc, int kind)
    {
        // Points are joined in order of rising voltage, not in acquisition order.
        const CurveOrder byV = SortCurvePoints(pts, SortKey::Voltage);
        const CurvePoint &first = pts[byV.SortOrder[0]];
        start(x(first.Voltage), yI(first.Current));
        for (int k = 1; k < kCurvePointCount; ++k) {
            const CurvePoint &p = pts[byV.SortOrder[k]];
            to(x(p.Voltage), yI(p.Current), kind);
        }
        // Down the current axis to the first point, not clipped.
        const double ax = x(0), ay = yI(isc), bx = x(std::max(first.Voltage, 0.0)), by = yI(first.Current);
        // This leg bypasses ClipSegment, so only non-finite coordinates stop it. A negative first
        // voltage is raised to 0 so the leg ends on the current axis.
        if (std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by))
            m_surface.line(ax, ay, bx, by, m_colours[kind]);
        // The Voc leg joins the point with the lowest current.
        const CurvePoint &lowest = pts[SortCurvePoints(pts, SortKey::Current).SortOrder[0]];
        segment(x(voc), yI(0), x(lowest.Voltage), yI(lowest.Current), kind);
        marker(x(0), yI(isc), kind);
        marker(x(voc), yI(0), kind);
    }

    void pv(bool stc, int kind)
    {
        const Curve &pts = stc ? m_record.StcCurve : m_record.RawCurve;
        const Characteristic &voc = m_record.Characteristics[Voc];
        const Characteristic &vpm = m_record.Characteristics[Vpm];
        const Characteristic &pm = m_record.Characteristics[Pm];
        const CurveOrder byV = SortCurvePoints(pts, SortKey::Voltage);
        auto power = [](const CurvePoint &p) { return p.Voltage * p.Current; };
        start(x(pts[byV.SortOrder[0]].Voltage), yP(power(pts[byV.SortOrder[0]])));
        for (int k = 1; k < kCurvePointCount; ++k) {
            const CurvePoint &p = pts[byV.SortOrder[k]];
            to(x(p.Voltage), yP(power(p)), kind);
        }
        // The low-power order takes the record's Vpm for the raw or STC set and finds the lowest
        // power among the points above it.
        const CurveOrder low = SortCurvePoints(m_record, stc, SortKey::VoltageLowPower);
        const CurvePoint &first = pts[low.SortOrder[0]];
        segment(x(0), yP(0), x(first.Voltage), yP(power(first)), kind);
        const double vocValue = stc ? voc.Stc : voc.Measured;
        // The STC curve closes from Voc to the last entry of the low-power order; the raw curve
        // closes to the lowest-power point found beyond Vpm.
        if (stc) {
            const CurvePoint &last = pts[low.SortOrder[kCurvePointCount - 1]];
            segment(x(vocValue), yP(0), x(last.Voltage), yP(power(last)), kind);
        } else {
            segment(x(vocValue), yP(0), x(low.LowPowerVoltage), yP(low.LowPower), kind);
        }
        marker(x(stc ? vpm.Stc : vpm.Measured), yP(stc ? pm.Stc : pm.Measured), kind);
    }

    void time(int kind)
    {
        const Curve &pts = m_record.RawCurve;
        // The voltage-time curve reuses the voltage scale vertically, and both time curves step 15
        // units per sample along x.
        auto y = [&](int i) { return kind == kRawVT ? m_bottom - m_sx * pts[i].Voltage : yI(pts[i].Current); };
        start(m_left, y(0));
        for (int i = 1; i < kCurvePointCount; ++i)
            to(m_left + 15.0 * i, y(i), kind);
    }

    Surface &m_surface;
    const MeasurementRecord &m_record;
    const CurveColourTable &m_colours;
    double m_left, m_top, m_bottom;
    double m_sx, m_sy, m_sp, m_sd;
    SegmentClip m_clip;
};
}  // namespace

void PlotCurves(Surface &surface, bool screen, const MeasurementRecord &record, const GraphScale &scale,
                const CurveFlags &flags, const CurveColourTable &colours, std::int16_t plotLeft,
                std::int16_t plotTop)
{
    CurvePlotter plotter(surface, record, scale, colours, plotLeft, plotTop);
    // Curves are drawn 2 wide on screen and 6 wide otherwise, and the width goes back to 1 at the
    // end.
    surface.setDrawWidth(screen ? 2 : 6);
    // Kinds up to kRawIT are drawn in index order, and drawKind resets FixedStart after each one.
    for (int k = 0; k <= kRawIT; ++k) {
        if (flags[k])
            plotter.drawKind(k);
    }
    plotter.fixStart();
    if (flags[kDifferential])
        plotter.slope();
    surface.setDrawWidth(1);
}

}  // namespace vt27
