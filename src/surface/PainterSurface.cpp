/*
 * Draws the Surface operations with a QPainter whose coordinates are scaled so one unit is one
 * twip. The constructor, restart and end manage the painter's life: begin makes a fresh painter,
 * scales it and installs the current font, and end closes and drops it. Every drawing call checks
 * isActive first and does nothing while there is no working device. Font metrics are computed on
 * first use on the current device and cached until the font or the device changes.
 */
#include "surface/PainterSurface.h"

#include "surface/TwipsFont.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPen>
#include <algorithm>

namespace vt27 {

PainterSurface::PainterSurface(QPaintDevice *device, double widthTwips, double heightTwips, double twipsPerPixel,
                               double unitsPerTwip)
    : m_width(widthTwips), m_height(heightTwips), m_twipsPerPixel(twipsPerPixel), m_unitsPerTwip(unitsPerTwip)
{
    m_font = MakeTwipsFont(QStringLiteral("Sans Serif"), 12);
    // With a null device the painter is made but not begun, so nothing draws until a subclass
    // calls restart with its device.
    begin(device);
}

PainterSurface::~PainterSurface()
{
    end();
}

void PainterSurface::begin(QPaintDevice *device)
{
    m_device = device;
    // Cached metrics belong to the previous device and would give wrong extents on the new one.
    m_metrics.reset();
    m_painter = std::make_unique<QPainter>();
    if (!device || !m_painter->begin(device))
        return;
    // With unitsPerTwip 0 on a 600 dpi device, 600 / 1440 ≈ 0.417 device units per twip;
    // ImageSurface passes 1/15, so 15 twips make one logical pixel.
    const double scale = m_unitsPerTwip > 0 ? m_unitsPerTwip : device->logicalDpiX() / kTwipsPerInch;
    const double scaleY = m_unitsPerTwip > 0 ? m_unitsPerTwip : device->logicalDpiY() / kTwipsPerInch;
    m_painter->scale(scale, scaleY);
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->setFont(m_font);
}

void PainterSurface::restart(QPaintDevice *device, double widthTwips, double heightTwips)
{
    end();
    m_width = widthTwips;
    m_height = heightTwips;
    begin(device);
}

bool PainterSurface::end()
{
    if (!m_painter)
        return false;
    // The result tells callers whether painting ever happened; PdfSurface::finish only replaces
    // the file when this is true.
    const bool wasActive = m_painter->isActive();
    if (wasActive)
        m_painter->end();
    m_painter.reset();
    return wasActive;
}

bool PainterSurface::isActive() const
{
    return m_painter && m_painter->isActive();
}

QColor PainterSurface::toQColor(Colour colour) const
{
    if (m_monochrome) {
        const int g = qGray(RedOf(colour), GreenOf(colour), BlueOf(colour));
        return QColor(g, g, g);
    }
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

void PainterSurface::applyPen(Colour colour)
{
    QPen pen(toQColor(colour));
    // Widths below 1 draw as one pixel; a width of 3 at 15 twips per pixel gives a 45-twip pen.
    pen.setWidthF(std::max(1, m_drawWidth) * m_twipsPerPixel);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
}

const QFontMetricsF &PainterSurface::metrics()
{
    if (!m_metrics)
        m_metrics.emplace(m_device ? QFontMetricsF(m_font, m_device) : QFontMetricsF(m_font));
    return *m_metrics;
}

void PainterSurface::selectFont(const QString &face, int cellHeight, int angleDegrees)
{
    m_font = MakeTwipsFont(face, cellHeight);
    m_metrics.reset();
    m_angle = angleDegrees;
    if (isActive())
        m_painter->setFont(m_font);
}

double PainterSurface::textWidth(const QString &text)
{
    return metrics().horizontalAdvance(text);
}

// The height is the font's line height, the same for any text.
double PainterSurface::textHeight(const QString &)
{
    return metrics().height();
}

void PainterSurface::printText(double x, double y, const QString &text)
{
    if (!isActive())
        return;
    // drawText places the baseline at its point, so moving down by the ascent puts the text's
    // top-left at (x, y); translating first makes the rotation turn about that anchor.
    const double ascent = metrics().ascent();
    m_painter->save();
    m_painter->translate(x, y);
    // Qt turns clockwise for positive angles; the escapement turns the other way.
    m_painter->rotate(-m_angle);
    m_painter->setPen(toQColor(m_textColour));
    m_painter->drawText(QPointF(0, ascent), text);
    m_painter->restore();
}

void PainterSurface::setDrawWidth(int pixels)
{
    m_drawWidth = pixels;
}

void PainterSurface::line(double x1, double y1, double x2, double y2, Colour colour)
{
    if (!isActive())
        return;
    applyPen(colour);
    // A zero-length drawLine may leave no mark, so a point is drawn instead.
    if (x1 == x2 && y1 == y2)
        m_painter->drawPoint(QPointF(x1, y1));
    else
        m_painter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void PainterSurface::circle(double x, double y, double r, Colour colour)
{
    if (!isActive())
        return;
    applyPen(colour);
    m_painter->drawEllipse(QPointF(x, y), r, r);
}

void PainterSurface::pset(double x, double y, Colour colour)
{
    if (!isActive())
        return;
    applyPen(colour);
    m_painter->drawPoint(QPointF(x, y));
}

void PainterSurface::setSize(double, double)
{
    // A page keeps its size.
}

void PainterSurface::clear()
{
    if (!isActive())
        return;
    m_painter->save();
    // With the transform reset, the rectangle is in device units and covers the whole device
    // rather than a twip area.
    m_painter->resetTransform();
    m_painter->fillRect(QRectF(0, 0, m_device->width(), m_device->height()), toQColor(m_background));
    m_painter->restore();
}

}  // namespace vt27
