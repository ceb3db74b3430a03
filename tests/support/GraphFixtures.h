#pragma once
// Records and look-ups for the drawing tests: a record filled directly with
// a simple curve, and finders over what a recording surface received.

#include "data/MeasurementRecord.h"
#include "surface/RecordingSurface.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vt27::test {

// A record whose raw and STC curves run from (0, isc) to (voc, 0) over the
// 400 points, current falling as 1 - (v / voc)^8; characteristic values to
// match (Vpm near 0.8 voc).
MeasurementRecord MakeCurveRecord(double voc, double isc);
// The same record with every point taken from fn(i) -> {voltage, current}.
MeasurementRecord MakeRecordWithPoints(const std::function<std::pair<double, double>(int)> &fn);

using TextOp = RecordingSurface::TextOp;
using LineOp = RecordingSurface::LineOp;

std::vector<TextOp> TextsEqual(const RecordingSurface &s, const QString &text);
std::optional<TextOp> FirstText(const RecordingSurface &s, const QString &text);
// Texts printed with the given angle, in order.
QStringList TextsAt(const RecordingSurface &s, double x, double tolerance = 0.001);
std::vector<LineOp> LinesInColour(const RecordingSurface &s, Colour colour);

}  // namespace vt27::test
