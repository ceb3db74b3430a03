#pragma once
// The analysis plot: each record's maximum power at standard test conditions
// against its irradiance, with the record's own coefficients and with the
// analysis' parameters. A flat row of dots is a good conversion.

#include "analysis/AnalysisTable.h"
#include "surface/Surface.h"

namespace vt27 {

// Draws onto the whole surface (its width and height), frame, axes, both
// series and a legend; texts from the text table.
void DrawAnalysisPlot(Surface &surface, const AnalysisTable &table);

// The axis range of the power: [low, high] with a round step, holding every
// finite positive value (0 to 1 when there is none).
struct PlotRange {
    double low = 0.0, high = 1.0, step = 0.2;
};
PlotRange PowerAxisRange(const AnalysisTable &table);

}  // namespace vt27
