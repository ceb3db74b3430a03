#pragma once
// Drawing an I-V graph onto any surface: the graph font and upward text,
// the frame and its three labelled axes, mapping with clipping, the curve
// kinds and the text columns around a graph. Also the two rules shared with
// the single-record graph: the axis rounding and the point order.

#include "data/MeasurementRecord.h"
#include "graph/GraphInfo.h"
#include "surface/Surface.h"

#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>

namespace vt27 {

struct GraphFont {
    double LineHeight = 0;          // height of "ABC", twips
    std::int16_t CellHeight = 12;
    QString FaceName;
};

GraphFont SetupGraphFont(Surface &surface, const QString &faceName, int size);
void SelectTextFont(Surface &surface, const QString &faceName, int size, int angleDegrees);
// Upward-reading text starting at (x, y); its cells lie between x and
// x + LineHeight. The upright font is selected again afterwards.
void PrintRotatedText(Surface &surface, const GraphFont &font, const QString &text, std::int16_t x, std::int16_t y);

void DrawGraphFrame(Surface &surface, const cmGraphBaseInfo &base);
void DrawRightAxis(Surface &surface, const cmGraphBaseInfo &base, const GraphFont &font, const QString &title,
                   double maximum, double firstLabel = 0.0);
void DrawLeftAxis(Surface &surface, const cmGraphBaseInfo &base, const GraphFont &font, const QString &title,
                  double maximum, double firstLabel = 0.0);
void DrawBottomAxis(Surface &surface, const cmGraphBaseInfo &base, const GraphFont &font, const QString &title,
                    double maximum, double firstLabel = 0.0);
// The label texts of an axis ("0.0" ... ), from first while v <= 1.1 x max,
// stopping after a zero step.
QStringList AxisLabels(double maximum, double firstLabel, int step);

// The axis maximum for a largest value: the ceiling, at least 1; from three
// digits on rounded to two significant digits and raised by one unit of the
// second (100 -> 110, 1234 -> 1300).
double RoundUpScale(double value);

// Largest |dI/dV| between neighbouring points 0..399, 0 when none.
double MaxDifferential(const Curve &points);

// Point order of points 0..399 of a curve, ascending by key (voltage, or
// current), equal keys in stored order. Keys of 99999999.99 or more (and
// NaN) are never taken; their positions keep index 0.
enum class SortKey { Voltage = 0, Current = 1, VoltageLowPower = 2 };
constexpr double kSortSentinel = 99999999.99;
constexpr double kNoLowPower = 999999.99;
struct CurveOrder {
    std::array<std::int16_t, kCurveSlotCount> SortOrder{};
    // Mode 2: the lowest power beyond Vpm and its voltage (kNoLowPower when
    // no point lies beyond Vpm).
    double LowPower = kNoLowPower;
    double LowPowerVoltage = 0.0;
};
CurveOrder SortCurvePoints(const Curve &points, SortKey key, double vpm = 0.0);
CurveOrder SortCurvePoints(const MeasurementRecord &record, bool stc, SortKey key);

QPointF MapToPlot(double x, double y, const cmGraphDetailInfo &detail);
// Accepts a point inside the frame widened by margin (bounds inclusive);
// a rejected point is moved onto the bound it crossed first. A point that
// is not a finite number is rejected.
bool ClipToPlot(QPointF &point, const cmGraphDetailInfo &detail);
void DrawSegment(Surface &surface, double x1, double y1, double x2, double y2, const cmGraphDetailInfo &detail);
void DrawMark(Surface &surface, double x, double y, const cmGraphDetailInfo &detail);

void DrawRawIV(Surface &surface, const MeasurementRecord &record, const cmGraphDetailInfo &detail);
void DrawRawPV(Surface &surface, const MeasurementRecord &record, const cmGraphDetailInfo &detail);
void DrawStcIV(Surface &surface, const MeasurementRecord &record, const cmGraphDetailInfo &detail);
void DrawStcPV(Surface &surface, const MeasurementRecord &record, const cmGraphDetailInfo &detail);
void DrawDifferential(Surface &surface, const MeasurementRecord &record, const cmGraphDetailInfo &detail);

// Prints one line of a left-aligned column at (x, y), growing the surface
// when the text passes its edges; y moves down one LineHeight and widest
// keeps the widest text.
void PrintTextLine(Surface &surface, const GraphFont &font, const QString &text, std::int16_t x, std::int16_t &y,
                   std::int16_t &widest);

}  // namespace vt27
