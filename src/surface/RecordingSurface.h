#pragma once
// A Surface that writes every operation as a line of text (the operation
// log of `vt27-tool plot ... -o FILE.ops` and of the drawing tests):
//   font FACE|HEIGHT|ANGLE      (height in twips)
//   width PIXELS
//   line X1 Y1 X2 Y2 COLOUR
//   circle X Y R COLOUR
//   pset X Y COLOUR
//   text X Y WIDTH HEIGHT ANGLE TEXT
// Numbers are twips with at most three decimals, colours decimal 24-bit.
// Text is measured by the screen font (real metrics) or by a fixed model:
// every character 100 twips wide, CJK characters 200, height 180.

#include "surface/Surface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>
#include <optional>
#include <vector>

namespace vt27 {

enum class TextMetrics { Real, Fixed };

class RecordingSurface : public Surface {
public:
    explicit RecordingSurface(TextMetrics metrics = TextMetrics::Fixed, double widthTwips = 12975,
                              double heightTwips = 8295);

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
    // Forgets the operations recorded so far.
    void clear() override;

    const QStringList &operations() const { return m_ops; }
    QString log() const;   // the operations, one a line, each ended by "\n"
    bool save(const QString &path) const;

    // Parsed views for tests.
    struct TextOp { double x, y, width, height; int angle; QString text; };
    struct LineOp { double x1, y1, x2, y2; Colour colour; int width; };
    struct CircleOp { double x, y, r; Colour colour; int width; };
    struct DotOp { double x, y; Colour colour; int width; };
    const std::vector<TextOp> &texts() const { return m_texts; }
    const std::vector<LineOp> &lines() const { return m_lines; }
    const std::vector<CircleOp> &circles() const { return m_circles; }
    const std::vector<DotOp> &dots() const { return m_dots; }

    // Formats a number as the log does: at most three decimals.
    static QString Number(double value);

private:
    TextMetrics m_metrics;
    double m_width, m_height;
    int m_drawWidth = 1;
    int m_angle = 0;
    QFont m_font;
    QImage m_measure;   // the device the real metrics are taken on
    std::optional<QFontMetricsF> m_metricsCache;
    const QFontMetricsF &realMetrics();
    QStringList m_ops;
    std::vector<TextOp> m_texts;
    std::vector<LineOp> m_lines;
    std::vector<CircleOp> m_circles;
    std::vector<DotOp> m_dots;
};

}  // namespace vt27
