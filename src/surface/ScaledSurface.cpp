/*
 * Forwards each drawing call to the inner surface with coordinates and radii multiplied by m_k.
 * Measurements read back are divided by m_k, so callers keep working in their own twips. Pen
 * widths and clearing pass through unchanged.
 */
#include "surface/ScaledSurface.h"

#include <algorithm>
#include <cmath>

namespace vt27 {

// Any k outside (0, 1), including 0, negatives and NaN, falls back to 1.
ScaledSurface::ScaledSurface(Surface &inner, double k) : m_inner(inner), m_k(k > 0 && k < 1 ? k : 1.0) {}

void ScaledSurface::selectFont(const QString &face, int cellHeight, int angleDegrees)
{
    // Rounding down keeps every text at most as wide as the layout expects.
    const int cell = std::max(1, static_cast<int>(std::floor(cellHeight * m_k + 1e-9)));
    m_inner.selectFont(face, cell, angleDegrees);
}

// The inner surface measures in the reduced font, so dividing by k gives the extent in the
// drawing's twips.
double ScaledSurface::textWidth(const QString &text) { return m_inner.textWidth(text) / m_k; }
double ScaledSurface::textHeight(const QString &text) { return m_inner.textHeight(text) / m_k; }
void ScaledSurface::printText(double x, double y, const QString &text) { m_inner.printText(x * m_k, y * m_k, text); }
void ScaledSurface::setDrawWidth(int pixels) { m_inner.setDrawWidth(pixels); }
int ScaledSurface::drawWidth() const { return m_inner.drawWidth(); }

void ScaledSurface::line(double x1, double y1, double x2, double y2, Colour colour)
{
    m_inner.line(x1 * m_k, y1 * m_k, x2 * m_k, y2 * m_k, colour);
}

void ScaledSurface::circle(double x, double y, double r, Colour colour)
{
    m_inner.circle(x * m_k, y * m_k, r * m_k, colour);
}

void ScaledSurface::pset(double x, double y, Colour colour) { m_inner.pset(x * m_k, y * m_k, colour); }
double ScaledSurface::width() const { return m_inner.width() / m_k; }
double ScaledSurface::height() const { return m_inner.height() / m_k; }
// The size is stored at the inner surface's scale, so width() returns the size that was asked for.
void ScaledSurface::setSize(double width, double height) { m_inner.setSize(width * m_k, height * m_k); }
void ScaledSurface::clear() { m_inner.clear(); }

}  // namespace vt27
