// The drawing surfaces: twips on a screen image (15 a pixel), on a PDF page,
// and the operation log of the recording surface.

#include "surface/ImageSurface.h"
#include "surface/PdfSurface.h"
#include "surface/RecordingSurface.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace vt27;

namespace {

// The box of the pixels darker than mid grey, in twips.
QRectF DarkBox(const QImage &image)
{
    // The minimums start past the far edges and the maximums at -1, so the first dark pixel sets
    // all four; if no pixel is dark, maxX stays -1.
    int minX = image.width(), minY = image.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                minX = std::min(minX, x); maxX = std::max(maxX, x);
                minY = std::min(minY, y); maxY = std::max(maxY, y);
            }
    // No pixel darker than grey 128 gives an empty rectangle, which callers test with isEmpty.
    if (maxX < 0)
        return {};
    // Each pixel spans 15 twips and both end pixels are counted: dark columns 2 to 4 give left 30
    // and width 3 * 15 = 45.
    return QRectF(minX * 15.0, minY * 15.0, (maxX - minX + 1) * 15.0, (maxY - minY + 1) * 15.0);
}

TEST(RecordingSurface, LogLinesAndNumberFormat)
{
    // Fixed metrics measure text by counting characters instead of asking a font.
    RecordingSurface s(TextMetrics::Fixed);
    s.selectFont(QStringLiteral("MS UI Gothic"), 12, 90);
    s.setDrawWidth(2);
    // Coordinates are logged with at most three decimals: 1000.1234 becomes 1000.123 and -0.0004
    // becomes 0. Rgb(255, 0, 0) logs as 255, so red is the low byte.
    s.line(1.5, 2.25, 1000.1234, -0.0004, Rgb(255, 0, 0));
    s.circle(10, 20, 60, 255);
    s.pset(3, 4, 65280);
    s.printText(100, 200.5, QStringLiteral("Voc[V]"));
    // Size 12 is logged as 180 (12 * 15). The text line holds the anchor, then width 600 (six
    // narrow characters at 100), height 180 and angle 90.
    EXPECT_EQ(s.log(), QStringLiteral("font MS UI Gothic|180|90\nwidth 2\nline 1.5 2.25 1000.123 0 255\n"
                                      "circle 10 20 60 255\npset 3 4 65280\ntext 100 200.5 600 180 90 Voc[V]\n"));
}

TEST(RecordingSurface, FixedMetricsCountWideCharacters)
{
    RecordingSurface s(TextMetrics::Fixed);
    struct Case { const char *text; double width; };
    // Narrow characters count 100 twips and wide ones 200. So "電力[W]" is 2 * 200 + 3 * 100 = 700,
    // ten wide characters make 2000, and ℃ and η count as narrow.
    const Case cases[] = {{"", 0}, {"ABC", 300}, {"[℃]", 300}, {"電力[W]", 700}, {"－－－計測状態－－－", 2000},
                          {"変換効率(η)", 1100}};
    for (const Case &c : cases)
        EXPECT_EQ(s.textWidth(QString::fromUtf8(c.text)), c.width) << c.text;
    // The height is the 12-pixel cell, 12 * 15 = 180.
    EXPECT_EQ(s.textHeight(QStringLiteral("ABC")), 180);
}

TEST(RecordingSurface, SaveWritesTheLogAndReportsFailure)
{
    test::TempDir dir;
    RecordingSurface s;
    s.line(0, 0, 1, 1, 0);
    ASSERT_TRUE(s.save(dir.file("a.ops")));
    EXPECT_EQ(dir.read("a.ops"), QByteArray("line 0 0 1 1 0\n"));
    // The directory is not created, so saving into it fails and save returns false.
    EXPECT_FALSE(s.save(dir.file("missing/a.ops")));
}

TEST(Surfaces, TextMeasuresAlikeOnImagePdfAndRecording)
{
    test::TempDir dir;
    ImageSurface image(3000, 3000);
    PdfSurface pdf(dir.file("m.pdf"));
    RecordingSurface real(TextMetrics::Real);
    const QString face = QStringLiteral("DejaVu Sans");
    // The same face and size go to all three surfaces, so their widths can be compared.
    for (Surface *s : std::initializer_list<Surface *>{&image, &pdf, &real})
        s->selectFont(face, 12, 0);
    const QString text = QStringLiteral("Maximum Power Voltage");
    const double w = real.textWidth(text);
    EXPECT_GT(w, 1000);
    // The image and PDF widths must stay within 1 % of the width from the Real recording metrics.
    EXPECT_NEAR(image.textWidth(text), w, w * 0.01);
    EXPECT_NEAR(pdf.textWidth(text), w, w * 0.01);
    // The cell of 12 screen pixels is 180 twips high on every surface (9 point).
    EXPECT_NEAR(real.textHeight("ABC"), 180, 3);
    EXPECT_NEAR(pdf.textHeight("ABC"), real.textHeight("ABC"), 2);
}

TEST(Surfaces, JapaneseFaceStaysReadable)
{
    // A face with a tall cell is not shrunk below 85 % of the cell.
    RecordingSurface real(TextMetrics::Real);
    real.selectFont(QString::fromUtf8("ＭＳ Ｐゴシック"), 12, 0);
    EXPECT_GE(real.textHeight("ABC"), 180 - 3);
    // The upper bound is 180 / 0.85 * 1.5, about 318 twips.
    EXPECT_LE(real.textHeight("ABC"), 180 / 0.85 * 1.5);
    // Two wide characters must be wider than 2 * 0.8 * 153 = 244.8 twips.
    EXPECT_GT(real.textWidth(QString::fromUtf8("電力")), 2 * 0.8 * 153);
}

TEST(ImageSurface, FifteenTwipsAPixelAndPenWidth)
{
    ImageSurface s(1500, 1500);
    // 1500 twips / 15 = 100 pixels on each side.
    EXPECT_EQ(s.image().size(), QSize(100, 100));
    s.setDrawWidth(1);
    // The line runs from y 150 to 1350 twips, that is rows 10 to 90, so row 50 is on it.
    s.line(300, 150, 300, 1350, 0);   // pixel column 20
    s.setDrawWidth(3);
    s.line(600, 150, 600, 1350, 0);   // three pixels around column 40
    const QImage img = s.image();
    EXPECT_LT(qGray(img.pixel(20, 50)), 128);
    EXPECT_GT(qGray(img.pixel(22, 50)), 200);
    // Columns 39 and 41 use the looser 160 limit, which allows for antialiased edges around the
    // centre at 40.
    EXPECT_LT(qGray(img.pixel(39, 50)), 160);
    EXPECT_LT(qGray(img.pixel(41, 50)), 160);
    EXPECT_GT(qGray(img.pixel(43, 50)), 200);
}

TEST(ImageSurface, HighDpiRatioKeepsTwips)
{
    // A ratio of 2.0 doubles the pixels per twip: 1500 twips become 200 pixels and x 300 becomes
    // column 40.
    ImageSurface s(1500, 1500, 2.0);
    s.line(300, 150, 300, 1350, 0);
    const QImage img = s.image();
    EXPECT_EQ(img.size(), QSize(200, 200));
    EXPECT_LT(qGray(img.pixel(40, 100)), 160);
}

TEST(ImageSurface, RotatedTextReadsUpwardFromItsAnchor)
{
    ImageSurface s(6000, 6000);
    s.selectFont(QStringLiteral("DejaVu Sans"), 12, 0);
    const double w = s.textWidth(QStringLiteral("Current[A]"));
    const double lh = s.textHeight(QStringLiteral("ABC"));
    s.selectFont(QStringLiteral("DejaVu Sans"), 12, 90);
    s.printText(3000, 4000, QStringLiteral("Current[A]"));
    const QRectF box = DarkBox(s.image());
    ASSERT_FALSE(box.isEmpty());
    // Cells between x and x + LineHeight, running from y towards smaller y.
    EXPECT_GE(box.left(), 3000 - 15);
    EXPECT_LE(box.right(), 3000 + lh + 15);
    EXPECT_LE(box.bottom(), 4000 + 15);
    EXPECT_GE(box.top(), 4000 - w - 15);
    // The box must span most of the text width vertically, so the text really was turned.
    EXPECT_GT(box.height(), w * 0.8);
}

TEST(ImageSurface, GrowKeepsDrawingAndSavesPngAndBmp)
{
    test::TempDir dir;
    ImageSurface s(1500, 1500);
    s.setDrawWidth(2);
    s.line(150, 150, 1350, 150, Rgb(255, 0, 0));
    // Growing to 3000 x 2250 twips gives 200 x 150 pixels. The red line drawn before at row 10
    // must survive the resize.
    s.setSize(3000, 2250);
    s.line(2000, 2000, 2900, 2000, 0);
    const QImage img = s.image();
    EXPECT_EQ(img.size(), QSize(200, 150));
    EXPECT_EQ(QColor(img.pixel(50, 10)).red(), 255);
    EXPECT_LT(QColor(img.pixel(50, 10)).green(), 60);
    for (const char *name : {"g.png", "g.bmp"}) {
        ASSERT_TRUE(s.save(dir.file(name))) << name;
        QImageReader reader(dir.file(name));
        // save picks the file format from the extension.
        EXPECT_EQ(reader.format(), QByteArray(name).endsWith("png") ? "png" : "bmp");
        EXPECT_EQ(reader.read().size(), QSize(200, 150));
    }
    EXPECT_FALSE(s.save(dir.file("missing/g.png")));
}

TEST(PdfSurface, LandscapePageAndFailureReported)
{
    test::TempDir dir;
    {
        PdfSurface pdf(dir.file("p.pdf"));
        EXPECT_GT(pdf.width(), pdf.height());
        // A4 is 297 mm across: 297 / 25.4 inches * 1440 twips per inch is about 16838.
        EXPECT_NEAR(pdf.width(), 297 / 25.4 * 1440, 20);   // A4 across
        pdf.line(1440, 1440, 2880, 1440, 0);
        pdf.printText(1440, 2000, QStringLiteral("電力[W]"));
        EXPECT_TRUE(pdf.finish());
    }
    EXPECT_TRUE(dir.read("p.pdf").startsWith("%PDF"));

    PdfSurface bad(dir.file("missing/p.pdf"));
    bad.line(0, 0, 10, 10, 0);   // harmless on a surface that cannot paint
    // finish reports that the file could not be written.
    EXPECT_FALSE(bad.finish());
}

}  // namespace
