#pragma once
// The graph picture of a spreadsheet report: one record on a 6000-twip
// frame with the curve kinds ticked, in the curve colours.

#include "data/MeasurementRecord.h"
#include "graph/GraphTypes.h"
#include "surface/Surface.h"
#include "common/AppTables.h"

namespace vt27 {

void DrawReportGraph(Surface &surface, const MeasurementRecord &record, const CurveFlags &flags,
                     const CurveColourTable &colours, const ManualScale &scale);

// The report picture (the hidden picture of the main window) is a square
// of this many twips; the graph fits it.
constexpr double kReportPictureTwips = 8000;

}  // namespace vt27
