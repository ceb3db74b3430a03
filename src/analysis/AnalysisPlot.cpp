/*
 * Draws each record's maximum power at standard test conditions against its irradiance as a
 * scatter plot. PowerAxisRange works out the vertical range from both series, and the frame is
 * laid out in line heights of the graph font. Then come the grid and labels, the own-coefficient
 * values as rings, the analysis values as filled dots, and a legend above the frame. NiceStep and
 * Decimals turn a span into a tick step and a label precision, and PowerAxisRange can also be
 * called on its own.
 */
#include "analysis/AnalysisPlot.h"

#include "common/Conventions.h"
#include "common/UiText.h"
#include "graph/GraphRoutines.h"

#include <algorithm>
#include <cmath>

namespace vt27 {

namespace {

constexpr Colour kOwnColour = Rgb(0, 0, 255);
constexpr Colour kAnalysisColour = Rgb(255, 0, 0);
constexpr Colour kGridColour = Rgb(210, 210, 210);
constexpr int kTicks = 5;

// Picks the smallest of 1, 2, 2.5, 5 or 10 times a power of ten that is at least a fifth of the
// span. For a span of 20, raw is 4 and the magnitude is 1, so the step is 5.
double NiceStep(double span)
{
    const double raw = span / kTicks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= f * magnitude)
            return f * magnitude;
    return 10.0 * magnitude;
}

// Digits needed after the point for labels of this step. A step of 0.5 gives 1, a step of 2 gives
// 0 and a step of 0.05 gives 2, clamped to 0..4.
int Decimals(double step)
{
    return std::clamp(int(std::ceil(-std::log10(step) + 1e-9)), 0, 4);
}

}  // namespace

PlotRange PowerAxisRange(const AnalysisTable &table)
{
    double lo = INFINITY, hi = -INFINITY;
    for (const AnalysisRow &r : table.rows)
        for (double v : {r.stcPmaxOwn, r.stcPmax})
            if (std::isfinite(v) && v > 0.0) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    // No finite positive value in either series leaves the default range of 0 to 1 in steps of
    // 0.2.
    if (!std::isfinite(lo))
        return {};
    // At least +-2 % around the values, so that a flat row looks flat.
    const double mid = 0.5 * (lo + hi);
    // The spread gets 10 % extra. For values 98 to 102, mid is 100 and half is max(2.2, 2) = 2.2;
    // the step for 4.4 is 1, so the range becomes 97 to 103. The low end never drops below zero.
    const double half = std::max(0.5 * (hi - lo) * 1.1, 0.02 * mid);
    const double step = NiceStep(2.0 * half);
    PlotRange range;
    range.step = step;
    range.low = std::max(0.0, std::floor((mid - half) / step) * step);
    range.high = std::ceil((mid + half) / step) * step;
    return range;
}

void DrawAnalysisPlot(Surface &surface, const AnalysisTable &table)
{
    surface.clear();
    const GraphFont font = SetupGraphFont(surface, UiText(20), 12);
    const double lh = font.LineHeight;
    const double W = surface.width(), H = surface.height();
    const double left = 6.5 * lh, right = W - 1.5 * lh, top = 3.0 * lh, bottom = H - 3.5 * lh;
    // A surface too small for the frame stays cleared and blank.
    if (right - left < 10 * lh || bottom - top < 6 * lh)
        return;

    const PlotRange y = PowerAxisRange(table);
    double maxG = 0.0;
    for (const AnalysisRow &r : table.rows)
        if (std::isfinite(r.irradiance))
            maxG = std::max(maxG, r.irradiance);
    // Non-finite irradiances are left out of the maximum, and the x axis always reaches at least
    // the rounded scale of 1000, so a day of weak light does not stretch over the whole width.
    const double xHigh = RoundUpScale(std::max(maxG, 1000.0));
    const double xStep = NiceStep(xHigh);
    const auto px = [&](double g) { return left + (right - left) * g / xHigh; };
    const auto py = [&](double p) { return bottom - (bottom - top) * (p - y.low) / (y.high - y.low); };

    surface.setDrawWidth(1);
    // The small tolerance keeps the last tick when repeated addition of the step lands just above
    // the end.
    for (double g = 0.0; g <= xHigh + 1e-9; g += xStep) {
        surface.line(px(g), top, px(g), bottom, kGridColour);
        const QString label = FormatFixed(g, 0);
        surface.printText(px(g) - surface.textWidth(label) / 2, bottom + 0.4 * lh, label);
    }
    const int yDecimals = Decimals(y.step);
    for (double p = y.low; p <= y.high + y.step * 1e-6; p += y.step) {
        surface.line(left, py(p), right, py(p), kGridColour);
        const QString label = FormatFixed(p, yDecimals);
        surface.printText(left - surface.textWidth(label) - 0.4 * lh, py(p) - lh / 2, label);
    }
    surface.box(left, top, right, bottom, 0);

    const QString xTitle = UiText(54);
    surface.printText((left + right) / 2 - surface.textWidth(xTitle) / 2, bottom + 1.8 * lh, xTitle);
    const QString yTitle = UiText(6429);
    PrintRotatedText(surface, font, yTitle, std::int16_t(std::lround(0.5 * lh)),
                     std::int16_t(std::lround((top + bottom) / 2 + surface.textWidth(yTitle) / 2)));

    // Own coefficients as rings, the analysis' as filled dots.
    for (const AnalysisRow &r : table.rows) {
        // The negated tests also reject NaN. A value of +inf passes and is pinned to the top edge
        // by the clamp.
        if (!(r.stcPmaxOwn > 0.0) || !(r.irradiance >= 0.0))
            continue;
        const double x = px(r.irradiance), yy = py(std::clamp(r.stcPmaxOwn, y.low, y.high));
        surface.circle(x, yy, 45, kOwnColour);
    }
    surface.setDrawWidth(5);
    for (const AnalysisRow &r : table.rows) {
        if (!(r.stcPmax > 0.0) || !(r.irradiance >= 0.0))
            continue;
        surface.pset(px(r.irradiance), py(std::clamp(r.stcPmax, y.low, y.high)), kAnalysisColour);
    }

    // Legend above the frame.
    surface.setDrawWidth(1);
    const QString own = UiText(6430), analysed = UiText(6431);
    double x = left;
    const double ly = 0.8 * lh;
    surface.circle(x + 60, ly + lh / 2, 45, kOwnColour);
    surface.printText(x + 180, ly, own);
    // The second legend entry starts after the first one's text, plus two line heights.
    x += 180 + surface.textWidth(own) + 2 * lh;
    surface.setDrawWidth(5);
    surface.pset(x + 60, ly + lh / 2, kAnalysisColour);
    surface.setDrawWidth(1);
    surface.printText(x + 180, ly, analysed);
}

}  // namespace vt27
