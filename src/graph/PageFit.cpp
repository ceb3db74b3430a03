#include "graph/PageFit.h"

#include "surface/ScaledSurface.h"

#include <QSizeF>
#include <algorithm>
#include <cmath>

namespace vt27 {

namespace {

// Measures text on the page and notes where every operation lands.
class ExtentSurface final : public Surface {
public:
    explicit ExtentSurface(Surface &page) : m_page(page) {}

    QRectF extent() const { return m_extent; }

    void selectFont(const QString &face, int cellHeight, int angleDegrees) override
    {
        m_page.selectFont(face, cellHeight, angleDegrees);
        m_angle = angleDegrees;
    }
    double textWidth(const QString &text) override { return m_page.textWidth(text); }
    double textHeight(const QString &text) override { return m_page.textHeight(text); }
    void printText(double x, double y, const QString &text) override
    {
        const double w = textWidth(text), h = textHeight(text);
        // Upright text hangs below its anchor; turned text reads upward from it.
        if (m_angle == 0)
            add(QRectF(x, y, w, h));
        else
            add(QRectF(x, y - w, h, w));
    }
    void setDrawWidth(int pixels) override { m_drawWidth = pixels; }
    int drawWidth() const override { return m_drawWidth; }
    void line(double x1, double y1, double x2, double y2, Colour) override
    {
        add(QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2))));
    }
    void circle(double x, double y, double r, Colour) override { add(QRectF(x - r, y - r, 2 * r, 2 * r)); }
    void pset(double x, double y, Colour) override { add(QRectF(x, y, 0, 0)); }
    double width() const override { return m_page.width(); }
    double height() const override { return m_page.height(); }
    void setSize(double, double) override {}
    void clear() override {}

private:
    void add(const QRectF &r)
    {
        if (!m_any) {
            m_extent = r;
            m_any = true;
            return;
        }
        m_extent.setLeft(std::min(m_extent.left(), r.left()));
        m_extent.setTop(std::min(m_extent.top(), r.top()));
        m_extent.setRight(std::max(m_extent.right(), r.right()));
        m_extent.setBottom(std::max(m_extent.bottom(), r.bottom()));
    }

    Surface &m_page;
    QRectF m_extent;
    bool m_any = false;
    int m_angle = 0;
    int m_drawWidth = 1;
};

// A page too small for even its margins still gets a drawing to look at, and
// the largest margin over this scale stays a 16-bit offset.
constexpr double kLeastScale = 0.2;

}  // namespace

QRectF DrawingExtent(Surface &page, const OffsetDrawing &draw)
{
    ExtentSurface probe(page);
    draw(probe, 0, 0);
    return probe.extent();
}

double FitAtMargins(const QRectF &extent, double left, double top, QSizeF page)
{
    double k = 1.0;
    if (extent.right() > 0 && left + extent.right() > page.width())
        k = std::min(k, (page.width() - left) / extent.right());
    if (extent.bottom() > 0 && top + extent.bottom() > page.height())
        k = std::min(k, (page.height() - top) / extent.bottom());
    return std::clamp(k, kLeastScale, 1.0);
}

double DrawFittedOnPage(Surface &page, std::int16_t left, std::int16_t top, const OffsetDrawing &draw)
{
    const double k = FitAtMargins(DrawingExtent(page, draw), left, top, QSizeF(page.width(), page.height()));
    if (k >= 1.0) {
        draw(page, left, top);
        return 1.0;
    }
    // The margins stay as they are: the offsets are given in the scaled
    // drawing's twips.
    ScaledSurface scaled(page, k);
    draw(scaled, std::int16_t(std::lround(left / k)), std::int16_t(std::lround(top / k)));
    return k;
}

}  // namespace vt27
