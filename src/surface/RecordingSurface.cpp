/*
 * Records each drawing call as a line of text in m_ops without drawing anything, and also keeps
 * text, line, circle and dot calls as structs in matching vectors. Font and width changes are only
 * logged, and size changes not at all. Text extents come from a font measured on a small private
 * image or from the fixed per-character model. printText logs the extents it measured, so the log
 * shows what a layout saw.
 */
#include "surface/RecordingSurface.h"

#include "common/FileReplace.h"
#include "surface/TwipsFont.h"

#include <QFile>
#include <QFontMetricsF>
#include <cmath>

namespace vt27 {

namespace {
constexpr double kFixedCharWidth = 100;
constexpr double kFixedWideCharWidth = 200;
constexpr double kFixedTextHeight = 180;

// Characters the fixed model counts double: the CJK blocks and full-width forms.
bool IsWide(char32_t c)
{
    // Code points from 0x20000 upward also count as wide.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}
}  // namespace

QString RecordingSurface::Number(double value)
{
    // Infinities and NaN take Qt's default form.
    if (!std::isfinite(value))
        return QString::number(value);
    // 12.5 gives "12.500" then "12.5"; 100 gives "100.000", "100." then "100"; -0.0004 gives
    // "-0.000", "-0." then "-0", which becomes "0".
    QString s = QString::number(value, 'f', 3);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s == QStringLiteral("-0"))
        s = QStringLiteral("0");
    return s;
}

RecordingSurface::RecordingSurface(TextMetrics metrics, double widthTwips, double heightTwips)
    : m_metrics(metrics), m_width(widthTwips), m_height(heightTwips), m_measure(4, 4, QImage::Format_RGB32)
{
    // Under the fixed model the font is never used, so it keeps its default.
    if (metrics == TextMetrics::Real)
        m_font = MakeTwipsFont(QStringLiteral("MS UI Gothic"), 12);
}

void RecordingSurface::selectFont(const QString &face, int cellHeight, int angleDegrees)
{
    if (m_metrics == TextMetrics::Real) {
        m_font = MakeTwipsFont(face, cellHeight);
        m_metricsCache.reset();
    }
    m_angle = angleDegrees;
    // The cell height is logged in twips: a cell of 12 logs 180.
    m_ops << QStringLiteral("font %1|%2|%3").arg(face, Number(cellHeight * kTwipsPerScreenPixel)).arg(angleDegrees);
}

const QFontMetricsF &RecordingSurface::realMetrics()
{
    // Measured on m_measure, so the metrics follow that image's resolution and not the screen's.
    if (!m_metricsCache)
        m_metricsCache.emplace(m_font, &m_measure);
    return *m_metricsCache;
}

double RecordingSurface::textWidth(const QString &text)
{
    if (m_metrics == TextMetrics::Real)
        return realMetrics().horizontalAdvance(text);
    double w = 0;
    // toUcs4 makes a surrogate pair count as one character: "ab" measures 200, and "a" followed by
    // one CJK ideograph measures 300.
    for (char32_t c : text.toUcs4())
        w += IsWide(c) ? kFixedWideCharWidth : kFixedCharWidth;
    return w;
}

double RecordingSurface::textHeight(const QString &)
{
    if (m_metrics == TextMetrics::Real)
        return realMetrics().height();
    return kFixedTextHeight;
}

void RecordingSurface::printText(double x, double y, const QString &text)
{
    const double w = textWidth(text);
    const double h = textHeight(text);
    m_ops << QStringLiteral("text %1 %2 %3 %4 %5 %6")
                 .arg(Number(x), Number(y), Number(w), Number(h))
                 .arg(m_angle)
                 .arg(text);
    // The angle stored is the one set by the last selectFont.
    m_texts.push_back({x, y, w, h, m_angle, text});
}

void RecordingSurface::setDrawWidth(int pixels)
{
    m_drawWidth = pixels;
    m_ops << QStringLiteral("width %1").arg(pixels);
}

void RecordingSurface::line(double x1, double y1, double x2, double y2, Colour colour)
{
    m_ops << QStringLiteral("line %1 %2 %3 %4 %5").arg(Number(x1), Number(y1), Number(x2), Number(y2)).arg(colour);
    // The pen width in force at the call is stored with each line.
    m_lines.push_back({x1, y1, x2, y2, colour, m_drawWidth});
}

void RecordingSurface::circle(double x, double y, double r, Colour colour)
{
    m_ops << QStringLiteral("circle %1 %2 %3 %4").arg(Number(x), Number(y), Number(r)).arg(colour);
    m_circles.push_back({x, y, r, colour, m_drawWidth});
}

void RecordingSurface::pset(double x, double y, Colour colour)
{
    m_ops << QStringLiteral("pset %1 %2 %3").arg(Number(x), Number(y)).arg(colour);
    m_dots.push_back({x, y, colour, m_drawWidth});
}

void RecordingSurface::setSize(double width, double height)
{
    m_width = width;
    m_height = height;
}

void RecordingSurface::clear()
{
    // The selected font, angle, draw width and size stay as they were.
    m_ops.clear();
    m_texts.clear();
    m_lines.clear();
    m_circles.clear();
    m_dots.clear();
}

QString RecordingSurface::log() const
{
    QString out;
    for (const QString &op : m_ops) {
        out += op;
        out += u'\n';
    }
    return out;
}

bool RecordingSurface::save(const QString &path) const
{
    return ReplaceFile(path, log().toUtf8(), /*durable=*/false);
}

}  // namespace vt27
