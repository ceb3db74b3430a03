#pragma once
// A Surface drawing with QPainter onto any paint device: a QImage, a
// QPdfWriter or (from the application) a QPrinter. The painter is scaled so
// that one unit is one twip; fonts get a pixel size in twips and are measured
// on the device, so text advances agree across screen, image and paper.

#include "surface/Surface.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <memory>
#include <optional>

class QPaintDevice;

namespace vt27 {

class PainterSurface : public Surface {
public:
    // twipsPerPixel: the length of one device pixel (pen widths, dots) in
    // twips. The painter maps twips to device units by the device's dpi.
    // The device must outlive the surface; the painter ends with end() or
    // the destructor.
    // unitsPerTwip: device units (of the painter's logical coordinates) per
    // twip; 0 takes the device's logical dpi / 1440.
    PainterSurface(QPaintDevice *device, double widthTwips, double heightTwips, double twipsPerPixel,
                   double unitsPerTwip = 0);
    ~PainterSurface() override;

    void selectFont(const QString &face, int cellHeight, int angleDegrees) override;
    double textWidth(const QString &text) override;
    double textHeight(const QString &text) override;
    void printText(double x, double y, const QString &text) override;
    void setDrawWidth(int pixels) override;
    int drawWidth() const override { return m_drawWidth; }
    void line(double x1, double y1, double x2, double y2, Colour colour) override;
    void circle(double x, double y, double r, Colour colour) override;
    void pset(double x, double y, Colour colour) override;
    double width() const override { return m_width; }
    double height() const override { return m_height; }
    void setSize(double width, double height) override;
    void clear() override;

    // Ends painting (needed before the device's result is used). Returns
    // false when the painter could not paint on the device.
    bool end();
    bool isActive() const;

    // Monochrome output: colours become shades of grey.
    void setMonochrome(bool monochrome) { m_monochrome = monochrome; }
    // Text colour (the window-text colour of a picture); black by default.
    void setTextColour(Colour colour) { m_textColour = colour; }
    void setBackground(Colour colour) { m_background = colour; }

protected:
    // Restarts painting on a new device of a new size (a grown canvas).
    void restart(QPaintDevice *device, double widthTwips, double heightTwips);

private:
    void begin(QPaintDevice *device);
    QColor toQColor(Colour colour) const;
    void applyPen(Colour colour);
    const QFontMetricsF &metrics();

    std::unique_ptr<QPainter> m_painter;
    QPaintDevice *m_device = nullptr;
    double m_width = 0;
    double m_height = 0;
    double m_twipsPerPixel = 1;
    double m_unitsPerTwip = 0;
    bool m_monochrome = false;
    int m_drawWidth = 1;
    int m_angle = 0;
    QFont m_font;
    std::optional<QFontMetricsF> m_metrics;   // of m_font on m_device
    Colour m_textColour = 0;
    Colour m_background = Rgb(255, 255, 255);
};

}  // namespace vt27
