#pragma once
// A graph printed at the margins is scaled down when it would run past the
// page's printable area (a large top or left margin), so that the page is
// never cut: the margins stay, the drawing shrinks to the room beyond them.

#include "surface/Surface.h"

#include <QRectF>
#include <cstdint>
#include <functional>

namespace vt27 {

// Draws a graph with its left and top offsets in twips.
using OffsetDrawing = std::function<void(Surface &surface, std::int16_t left, std::int16_t top)>;

// The extent of what `draw` puts on `page` at offsets 0, measured with the
// page's own fonts, without drawing anything.
QRectF DrawingExtent(Surface &page, const OffsetDrawing &draw);

// The scale that keeps a drawing of `extent` (at offsets 0) inside a page of
// `page` twips when it is placed at (left, top): 1 when it fits.
double FitAtMargins(const QRectF &extent, double left, double top, QSizeF page);

// Draws at the offsets, scaled by FitAtMargins; returns the scale used.
double DrawFittedOnPage(Surface &page, std::int16_t left, std::int16_t top, const OffsetDrawing &draw);

}  // namespace vt27
