#pragma once
// The curves of the single-record graph inside the 6000-twip frame laid out
// by DrawGraph: clipping against the frame widened by 600 twips, the extra
// end segments and the markers of each kind.

#include "data/MeasurementRecord.h"
#include "graph/GraphTypes.h"
#include "graph/GraphScale.h"
#include "surface/Surface.h"
#include "common/AppTables.h"

#include <cstdint>

namespace vt27 {

// The current segment and its clipping state.
struct SegmentClip {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;   // the frame
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool FixedStart = false;
};

// Tests the current segment against the area of the kind (the frame, widened
// by 600 on each side except for kind 6) and moves ends that lie outside onto
// its edge; false when an end had to be moved (or is not a number). With
// FixedStart only the second end is tested.
bool ClipSegment(SegmentClip &clip, int kind);

void PlotCurves(Surface &surface, bool screen, const MeasurementRecord &record, const GraphScale &scale,
                const CurveFlags &flags, const CurveColourTable &colours, std::int16_t plotLeft,
                std::int16_t plotTop);

}  // namespace vt27
