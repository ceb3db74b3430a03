#pragma once
// The superimposed graph: up to ten records in one graph, each in its slot's
// colour, the first record's parameter panel right of the graph and a table
// of all records with colour keys below it.

#include "data/MeasurementRecord.h"
#include "graph/GraphInfo.h"
#include "graph/GraphRoutines.h"
#include "graph/GraphTypes.h"
#include "surface/Surface.h"

#include <QSize>
#include <vector>

namespace vt27 {

constexpr int kMaxMultiRecords = 10;

Colour RecordColor(int slot);

struct DrawingSize {
    std::int16_t width = 0;
    std::int16_t height = 0;
};

// The records shown are the first ten of `records`, in order.
DrawingSize DrawMultiGraph(Surface &surface, const GraphFont &font, const cmGraphBaseInfo &base,
                           const std::vector<MeasurementRecord> &records, const CurveFlags &flags,
                           const ManualScale &scale);
void DrawMultiCurves(Surface &surface, const GraphFont &font, const cmGraphBaseInfo &base,
                     const std::vector<MeasurementRecord> &records, const ManualScale &scale,
                     const CurveFlags &flags);
void DrawParameterPanel(Surface &surface, const GraphFont &font, const cmGraphBaseInfo &base,
                        const MeasurementRecord &record);
DrawingSize DrawRecordTable(Surface &surface, const GraphFont &font, const cmGraphBaseInfo &base,
                            const std::vector<MeasurementRecord> &records);
cmGraphDetailInfo NewCurveDetail(const cmGraphBaseInfo &base, double maxX, double minX, double maxY, double minY,
                                 double margin);

// The window's whole drawing on its canvas (or the printer page): graph
// font, plot area 4 line heights from the corner, the drawing. The canvas
// then takes 2 line heights more than the drawing, but at least the
// viewport's size (a page keeps its size). Returns the canvas size.
QSizeF DrawMultiGraphCanvas(Surface &surface, const std::vector<MeasurementRecord> &records,
                            const CurveFlags &flags, const ManualScale &scale, double viewportWidth = 12600,
                            double viewportHeight = 8055);

}  // namespace vt27
