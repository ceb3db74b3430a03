/*
 * Draws one record's graph on screen or paper: frame and ticks, axis titles and tick labels, the
 * parameter panel, then the curves. The shared font helpers select text 20 at cell 12.
 * PrintPanelLine advances a row position and keeps the widest text, which places each panel column
 * right of the one before. Titles turn 90° only on screen, and PrintRotatedText restores the
 * upright font afterwards. The returned layout records the line height, the plot corner and the
 * panel position.
 */
#include "graph/SingleGraph.h"

#include "common/Conventions.h"
#include "graph/GraphRoutines.h"
#include "graph/CurvePlot.h"
#include "common/UiText.h"

#include <algorithm>
#include <array>

namespace vt27 {

namespace {
std::int16_t R16(double v) { return RoundToInt16(v); }

constexpr int kFontCell = 12;
constexpr int kFrame = 6000;
constexpr int kDivision = 1200;
constexpr int kTick = 5;
constexpr std::array<CharacteristicIndex, 9> kPanelRows{T, Er, Isc, Voc, Pm, Ipm, Vpm, FF, Eta};
}  // namespace

double SetupSingleGraphFont(Surface &surface)
{
    const QString face = UiText(20);
    surface.selectFont(face, kFontCell, 0);
    // The font is selected again after measuring, so the surface is left with the upright font
    // selected.
    const double lh = surface.textHeight(QStringLiteral("ABC"));
    surface.selectFont(face, kFontCell, 0);
    return lh;
}

void PrintRotatedText(Surface &surface, const QString &text, std::int16_t x, std::int16_t y)
{
    const QString face = UiText(20);
    surface.selectFont(face, kFontCell, 90);
    surface.printText(x, y, text);
    // Restored so that text printed afterwards is upright.
    surface.selectFont(face, kFontCell, 0);
}

void PrintPanelLine(Surface &surface, double lineHeight, const QString &text, std::int16_t x, std::int16_t &y,
                    double &widest)
{
    surface.printText(x, y, text);
    y = R16(y + lineHeight);
    widest = std::max(widest, surface.textWidth(text));
}

SingleGraphLayout DrawGraph(Surface &surface, const SingleGraphInput &input, bool screen, std::int16_t leftOffset,
                            std::int16_t topOffset)
{
    SingleGraphLayout layout;
    const double lh = SetupSingleGraphFont(surface);
    layout.LineHeight = lh;
    // The plot corner sits 7 line heights down and 10 line heights in, plus the printer offsets.
    const std::int16_t top = R16(7 * lh + topOffset);
    const std::int16_t left = R16(10 * lh + leftOffset);
    layout.PlotTop = top;
    layout.PlotLeft = left;
    const int L = left, T = top, R = left + kFrame, B = top + kFrame;

    surface.line(L, T, L, B, 0);
    surface.line(L, T, R, T, 0);
    surface.line(L, B, R, B, 0);
    surface.line(R, T, R, B, 0);

    // Each of these loops runs inclusive of both ends, so a 6000-twip side with a 1200 step gets 6
    // tick marks, corners included.
    for (int y = T; y <= B; y += kDivision) {
        surface.line(L, y, L + kTick, y, 0);
        surface.line(R, y, R - kTick, y, 0);
    }
    for (int x = L; x <= R; x += kDivision) {
        surface.line(x, T, x, T + kTick, 0);
        surface.line(x, B, x, B - kTick, 0);
    }

    // Axis titles. On paper the anchors are those of upright text (beside
    // the frame, clear of the labels), so the titles are printed upright there.
    const double space = surface.textWidth(QStringLiteral(" "));
    const QString powerTitle = UiText(50);
    double w = surface.textWidth(powerTitle);
    if (screen)
        PrintRotatedText(surface, powerTitle, R16(R + lh), R16(T + 3000 + w / 2));
    else
        surface.printText(R16(R + space / 2), T + 3000, powerTitle);
    const QString currentTitle = UiText(51);
    w = surface.textWidth(currentTitle);
    if (screen)
        PrintRotatedText(surface, currentTitle, R16(L - 2 * lh), R16(T + 3000 + w / 2));
    else
        surface.printText(R16(L - w), T + 3000, currentTitle);
    const QString voltageTitle = UiText(52);
    w = surface.textWidth(voltageTitle);
    // The voltage title is centred under the frame, 1.5 line heights below its bottom edge.
    surface.printText((L + 3000) - w / 2, B + 1.5 * lh, voltageTitle);

    // Tick labels.
    const GraphScale &scale = input.scale;
    const std::int16_t powerX = R16(R + space / 2);
    // Starting half a line above B centres each label on its tick, and each next label moves up
    // one 1200-twip division.
    std::int16_t y = R16(B - lh / 2);
    for (const QString &label : AxisLabels(scale.PowerMax, 0, 5)) {
        surface.printText(powerX, y, label);
        y = R16(y - kDivision);
    }
    y = R16(B - lh / 2);
    for (const QString &label : AxisLabels(scale.CurrentMax, 0, 5)) {
        // Current labels are right-aligned against the frame's left edge.
        surface.printText(L - surface.textWidth(label), y, label);
        y = R16(y - kDivision);
    }
    std::int16_t x0 = left;
    const std::int16_t voltageY = R16(B + lh / 2);
    for (const QString &label : AxisLabels(scale.VoltageMax, 0, 5)) {
        // Voltage labels are centred on each vertical tick.
        surface.printText(x0 - surface.textWidth(label) / 2, voltageY, label);
        x0 = R16(x0 + kDivision);
    }

    // Parameter panel.
    const MeasurementRecord &rec = input.record;
    const std::int16_t panelX = R16(6 * lh + R);
    layout.PanelX = panelX;
    const QString colon = QStringLiteral(": ");
    y = top;
    double widest = 0;
    for (int id = 60; id <= 63; ++id)
        PrintPanelLine(surface, lh, UiText(id), panelX, y, widest);
    y = top;
    // The values column starts at the widest of the four labels. Widest keeps growing with the
    // values, but it is reset before it is used again.
    const std::int16_t valueX = R16(panelX + widest);
    PrintPanelLine(surface, lh, colon + FormatShortDate(rec.MeasureDate), valueX, y, widest);
    PrintPanelLine(surface, lh, colon + FormatSystemTime(rec.MeasureTime), valueX, y, widest);
    PrintPanelLine(surface, lh, colon + rec.DeviceName, valueX, y, widest);
    PrintPanelLine(surface, lh, colon + rec.Location, valueX, y, widest);

    // The two heading rows do not count towards the label column's width.
    double uncounted = 0;
    widest = 0;
    // Heading 64 sits at T + 5lh and its nine rows at T + 6lh to T + 14lh. After a blank line,
    // heading 65 comes at T + 16lh and its rows at T + 17lh. The unit and value columns below
    // begin at these same two positions.
    y = R16(T + 5 * lh);
    PrintPanelLine(surface, lh, UiText(64), panelX, y, uncounted);
    for (int row = 0; row < 9; ++row)
        PrintPanelLine(surface, lh, UiText(70 + row), panelX, y, widest);
    y = R16(y + lh);
    PrintPanelLine(surface, lh, UiText(65), panelX, y, uncounted);
    for (int row = 0; row < 9; ++row)
        PrintPanelLine(surface, lh, UiText(70 + row), panelX, y, widest);

    std::int16_t x = R16(panelX + widest);
    widest = 0;
    y = R16(T + 6 * lh);
    for (int row = 0; row < 9; ++row)
        PrintPanelLine(surface, lh, UiText(80 + row), x, y, widest);
    // The first block ends at T + 15lh, so adding 2 lines skips the blank row and heading 65 and
    // lands on T + 17lh.
    y = R16(y + 2 * lh);
    for (int row = 0; row < 9; ++row)
        PrintPanelLine(surface, lh, UiText(80 + row), x, y, widest);

    x = R16(x + widest);
    y = R16(T + 6 * lh);
    double unused = 0;
    for (int row = 0; row < 9; ++row)
        PrintPanelLine(surface, lh, colon + FormatFixed(rec.Characteristics[kPanelRows[row]].Measured, 3), x, y,
                       unused);
    y = R16(y + 2 * lh);
    for (int row = 0; row < 9; ++row)
        PrintPanelLine(surface, lh, colon + FormatFixed(rec.Characteristics[kPanelRows[row]].Stc, 3), x, y, unused);

    // The curves are drawn last, over the frame, from the same plot corner.
    PlotCurves(surface, screen, rec, scale, input.flags, input.colours, left, top);
    return layout;
}

}  // namespace vt27
