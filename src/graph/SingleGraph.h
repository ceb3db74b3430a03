#pragma once
// The graph of one record: a 6000-twip square frame with voltage, current
// and power axes, the curves ticked, and the parameter panel to its right.
// Draws on the window's picture (screen) or on the printer page.

#include "data/MeasurementRecord.h"
#include "graph/GraphTypes.h"
#include "graph/GraphScale.h"
#include "surface/Surface.h"
#include "common/AppTables.h"

#include <cstdint>

namespace vt27 {

// The window's copies it draws from.
struct SingleGraphInput {
    MeasurementRecord record;
    GraphScale scale;
    CurveFlags flags = kDefaultCurveFlags;
    CurveColourTable colours = kDefaultCurveColors;
};

// Where the last drawing put its plot area and its line height.
struct SingleGraphLayout {
    double LineHeight = 0;
    std::int16_t PlotLeft = 0;
    std::int16_t PlotTop = 0;
    std::int16_t PanelX = 0;
};

constexpr double kGraphWindowPictureWidth = 12975;
constexpr double kGraphWindowPictureHeight = 8295;

SingleGraphLayout DrawGraph(Surface &surface, const SingleGraphInput &input, bool screen, std::int16_t leftOffset,
                            std::int16_t topOffset);

// Text routines shared with the irradiance graph. The font is text 20 at
// cell height 12.
double SetupSingleGraphFont(Surface &surface);   // selects it, returns LineHeight
void PrintRotatedText(Surface &surface, const QString &text, std::int16_t x, std::int16_t y);
void PrintPanelLine(Surface &surface, double lineHeight, const QString &text, std::int16_t x, std::int16_t &y,
                    double &widest);

}  // namespace vt27
