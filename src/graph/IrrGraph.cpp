/*
 * Turns data list entries into irradiance points and plots one of Voc, Isc, Pmax or FF against
 * irradiance, one dot per point, in a fixed 7500 by 6000 frame. IrrEntryFrom copies an entry's
 * texts, CollectIrrPoints parses the selected ones and keeps each quantity's maximum, and
 * DrawIrrGraph passes those maxima through RoundUpScale to set both axes before plotting. Because
 * value and maxValue switch on the same kind, the dots and the vertical scale always refer to the
 * same quantity.
 */
#include "graph/IrrGraph.h"

#include "common/Conventions.h"
#include "graph/GraphRoutines.h"
#include "graph/SingleGraph.h"
#include "common/UiText.h"

#include <algorithm>

namespace vt27 {

namespace {
std::int16_t R16(double v) { return RoundToInt16(v); }
constexpr int kWidth = 7500;
constexpr int kHeight = 6000;
constexpr int kTick = 5;
}  // namespace

double IrrPoint::value(int kind) const
{
    // Kinds outside 0..3 give 0; DrawIrrGraph clamps its kind first, so it never reaches this
    // default.
    switch (kind) {
    case kIrrVoc: return Voc;
    case kIrrIsc: return Isc;
    case kIrrPmax: return Pmax;
    case kIrrFF: return FF;
    default: return 0;
    }
}

double IrrPointSet::maxValue(int kind) const
{
    switch (kind) {
    case kIrrVoc: return MaxVoc;
    case kIrrIsc: return MaxIsc;
    case kIrrPmax: return MaxPmax;
    case kIrrFF: return MaxFF;
    default: return 0;
    }
}

IrrIndexEntry IrrEntryFrom(const DataIndexEntry &entry, bool selected)
{
    IrrIndexEntry e;
    e.FileName = entry.FileName;
    e.Selected = selected;
    e.TimeText = entry.Time;
    e.IrradianceText = entry.Er;
    e.VocText = entry.Voc;
    e.IscText = entry.Isc;
    e.PmaxText = entry.Pm;
    e.FFText = entry.FF;
    return e;
}

IrrPointSet CollectIrrPoints(const std::vector<IrrIndexEntry> &entries, bool includeLow, double threshold)
{
    IrrPointSet set;
    for (const IrrIndexEntry &e : entries) {
        // An empty file name ends the walk; entries after it are not read, even when selected.
        if (e.FileName.isEmpty())
            break;
        if (!e.Selected)
            continue;
        const double irr = NumericValue(e.IrradianceText);
        // The comparison includes equality: with threshold 100, an irradiance of 100 is dropped
        // and 100.1 is kept.
        if (!includeLow && threshold >= irr)
            continue;
        IrrPoint p;
        p.Time = e.TimeText;
        p.Irradiance = irr;
        p.Voc = NumericValue(e.VocText);
        p.Isc = NumericValue(e.IscText);
        p.Pmax = NumericValue(e.PmaxText);
        p.FF = NumericValue(e.FFText);
        // The maxima start at 0, so with no points, or only negative values, they stay 0;
        // RoundUpScale then gives at least 1, which keeps sx and sy finite.
        set.MaxIrradiance = std::max(set.MaxIrradiance, p.Irradiance);
        set.MaxVoc = std::max(set.MaxVoc, p.Voc);
        set.MaxIsc = std::max(set.MaxIsc, p.Isc);
        set.MaxPmax = std::max(set.MaxPmax, p.Pmax);
        set.MaxFF = std::max(set.MaxFF, p.FF);
        set.points.push_back(p);
    }
    return set;
}

void DrawIrrGraph(Surface &surface, const IrrGraphInput &input, bool screen, std::int16_t leftOffset,
                  std::int16_t topOffset)
{
    // Clamping keeps the title text at UiText(55..58) and the dot colour at slots 8..11.
    const int kind = std::clamp(input.kind, 0, 3);
    const double lh = SetupSingleGraphFont(surface);
    // Margins of four and six line heights leave room for the labels and titles above and left of
    // the frame.
    const std::int16_t T = R16(4 * lh + topOffset);
    const std::int16_t L = R16(6 * lh + leftOffset);
    const int R = L + kWidth, B = T + kHeight;

    surface.box(L, T, R, B, 0);
    // Ticks every 1200 down and every 1500 across give five intervals on each axis, matching the
    // six labels j = 0..5 drawn below.
    for (int y = T; y <= B; y += 1200) {
        surface.line(L, y, L + kTick, y, 0);
        surface.line(R, y, R - kTick, y, 0);
    }
    for (int x = L; x <= R; x += 1500) {
        surface.line(x, T, x, T + kTick, 0);
        surface.line(x, B, x, B - kTick, 0);
    }

    // On paper the title's anchor is that of upright text beside the frame.
    const QString valueTitle = UiText(55 + kind);
    double w = surface.textWidth(valueTitle);
    // Upward text runs up from its start point, so starting half its width below mid-height (T +
    // 3000) centres the title along the left side.
    if (screen)
        PrintRotatedText(surface, valueTitle, R16(L - 2 * lh), R16(T + 3000 + w / 2));
    else
        surface.printText(R16(L - w), T + 3000, valueTitle);
    const QString irrTitle = UiText(54);
    w = surface.textWidth(irrTitle);
    surface.printText((L + 3750) - w / 2, B + 1.5 * lh, irrTitle);

    const double m = RoundUpScale(input.points.maxValue(kind));
    // Starting half a line above B centres each label on its tick; e.g. with m = 110 the labels
    // read 0.0, 22.0, 44.0, 66.0, 88.0, 110.0.
    std::int16_t y = R16(B - lh / 2);
    for (int j = 0; j <= 5; ++j) {
        const QString label = FormatFixed(j * m / 5, 1);
        surface.printText(L - surface.textWidth(label), y, label);
        y = R16(y - 1200);
    }
    // The rounded maximum spans the full frame height, so a point whose value equals m lands on
    // the top edge T.
    const double sy = kHeight / m;

    const double n = RoundUpScale(input.points.MaxIrradiance);
    std::int16_t x0 = L;
    for (int j = 0; j <= 5; ++j) {
        const QString label = FormatFixed(j * n / 5, 1);
        surface.printText(x0 - surface.textWidth(label) / 2, B + lh / 2, label);
        x0 = R16(x0 + 1500);
    }
    const double sx = kWidth / n;

    std::int16_t dateY = T;
    double widest = 0;
    const std::int16_t dateX = R16(6 * lh + R);
    PrintPanelLine(surface, lh, UiText(60), dateX, dateY, widest);
    // The colon and date start right after the widest heading text, on the heading's own row.
    surface.printText(R16(dateX + widest), T, QStringLiteral(": ") + FormatShortDate(ParseDate(input.dateText)));

    // The dots are drawn thicker, 3 on screen and 10 on paper; the width is reset to 1 afterwards
    // for later drawing.
    surface.setDrawWidth(screen ? 3 : 10);
    const Colour colour = input.colours[8 + kind];
    for (const IrrPoint &p : input.points.points)
        surface.pset(L + sx * p.Irradiance, B - sy * p.value(kind), colour);
    surface.setDrawWidth(1);
}

}  // namespace vt27
