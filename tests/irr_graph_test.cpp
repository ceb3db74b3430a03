// Irradiance-relationship graphs: collecting the points from the data list
// entries, and the drawing (fixed text metrics, line height 180: frame at
// 1080, 720, 7500 x 6000).

#include "common/Conventions.h"
#include "graph/IrrGraph.h"
#include "support/GraphFixtures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// The frame edges: left 1080 (six line heights), top 720 (four), 7500 wide and 6000 high.
constexpr int L = 1080, T = 720, R = L + 7500, B = T + 6000;

// The helper builds a list entry whose values are all texts. By default it is selected and has a
// non-empty file name.
IrrIndexEntry Entry(const QString &irr, const QString &voc = "20", bool selected = true,
                    const QString &file = "20130521143005001.VDF")
{
    IrrIndexEntry e;
    e.FileName = file;
    e.Selected = selected;
    e.TimeText = QStringLiteral("14:30:05");
    e.IrradianceText = irr;
    e.VocText = voc;
    e.IscText = QStringLiteral("5.2");
    e.PmaxText = QStringLiteral("80");
    e.FFText = QStringLiteral("0.78");
    return e;
}

TEST(CollectIrrPoints, SelectionLowIrradianceAndEndOfList)
{
    // The cases are: 800, 100 at the threshold, 900 unselected, unparsable texts, 1024, an empty
    // file name that ends the list, and then 950, which is never reached.
    const std::vector<IrrIndexEntry> entries{
        Entry("800"), Entry("100"),              // 100 equals the threshold
        Entry("900", "21", false),               // not selected
        Entry("abc", "x"),                       // texts that are not numbers read as 0
        Entry("1024"), Entry("700", "20", true, ""),   // end of the list
        Entry("950"),
    };
    // With the first flag true, selected entries are kept regardless of irradiance: 800, 100, the
    // zero entry and 1024 give four points. The maxima are taken over them.
    const IrrPointSet all = CollectIrrPoints(entries, true, 100);
    ASSERT_EQ(all.points.size(), 4u);
    EXPECT_EQ(all.points[2].Irradiance, 0);
    EXPECT_EQ(all.points[2].Voc, 0);
    EXPECT_EQ(all.MaxIrradiance, 1024);
    EXPECT_EQ(all.MaxFF, 0.78);

    // A point whose time text is empty is still a point; later ones are kept too.
    std::vector<IrrIndexEntry> noTime{Entry("800"), Entry("900"), Entry("1000")};
    noTime[1].TimeText.clear();
    IrrGraphInput input;
    input.points = CollectIrrPoints(noTime, true, 0);
    RecordingSurface s(TextMetrics::Fixed);
    // Three dots appear, so a point with an empty time is still drawn.
    DrawIrrGraph(s, input, true, 0, 0);
    EXPECT_EQ(s.dots().size(), 3u);

    // With the flag false, irradiance must exceed the threshold. This drops 100, which only equals
    // it, and the unparsable 0.
    const IrrPointSet high = CollectIrrPoints(entries, false, 100);
    ASSERT_EQ(high.points.size(), 2u);
    EXPECT_EQ(high.points[0].Irradiance, 800);
    EXPECT_EQ(high.points[1].Irradiance, 1024);
}

TEST(CollectIrrPoints, EntryFromDataIndexTexts)
{
    DataIndexEntry d;
    d.FileName = QStringLiteral("x.VDF");
    d.Time = QStringLiteral("09:00:00");
    d.Er = QStringLiteral("812.5");
    d.Voc = QStringLiteral("21.3");
    d.Isc = QStringLiteral("5.1");
    d.Pm = QStringLiteral("80.2");
    d.FF = QStringLiteral("0.74");
    // IrrEntryFrom maps Er to the irradiance text. Each text is then read as a number.
    const IrrPointSet set = CollectIrrPoints({IrrEntryFrom(d, true)}, true, 0);
    ASSERT_EQ(set.points.size(), 1u);
    const IrrPoint &p = set.points[0];
    EXPECT_EQ(p.Time, QStringLiteral("09:00:00"));
    EXPECT_EQ((std::array{p.Irradiance, p.Voc, p.Isc, p.Pmax, p.FF}), (std::array{812.5, 21.3, 5.1, 80.2, 0.74}));
}

struct IrrFixture : ::testing::Test {
    RecordingSurface surface{TextMetrics::Fixed};
    IrrGraphInput input;
    void SetUp() override
    {
        input.dateText = QStringLiteral("2013/05/21");
        // Each slot gets a distinct colour, so a dot's colour identifies the slot it used.
        for (int k = 0; k < kCurveSlots; ++k)
            input.colours[k] = Rgb(k, 1, 1);
    }
};

TEST_F(IrrFixture, NoPointAxesRunToOne)
{

    DrawIrrGraph(surface, input, true, 0, 0);
    const QStringList expected{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"};
    QStringList vertical, horizontal;
    for (const TextOp &t : surface.texts()) {
        // Vertical-axis labels end on the left edge. Horizontal ones sit 90 below the bottom edge.
        if (t.x + t.width == L)
            vertical << t.text;
        if (t.y == B + 90)
            horizontal << t.text;
    }
    EXPECT_EQ(vertical, expected);
    EXPECT_EQ(horizontal, expected);
    EXPECT_TRUE(surface.dots().empty());
    // Frame as one rectangle outline, six ticks on each side.
    EXPECT_EQ(surface.operations().filter("line ").mid(0, 4),
              (QStringList{"line 1080 720 8580 720 0", "line 8580 720 8580 6720 0", "line 8580 6720 1080 6720 0",
                           "line 1080 6720 1080 720 0"}));
    int bottomTicks = 0;
    for (const LineOp &l : surface.lines())
        bottomTicks += l.y1 == B && l.y2 == B - 5;
    EXPECT_EQ(bottomTicks, 6);
}

TEST_F(IrrFixture, ScalesTitlesDateAndDots)
{
    input.kind = kIrrFF;
    // The FF maxima are 0.78 and 0.5, so the FF axis runs to 1.
    input.points = CollectIrrPoints({Entry("1024"), Entry("500")}, true, 0);
    input.points.points[1].FF = 0.5;
    DrawIrrGraph(surface, input, true, 0, 0);
    // FF 0.78 rounds up to 1; irradiance 1024 to 1100.
    EXPECT_TRUE(FirstText(surface, QStringLiteral("1.0")));
    QStringList horizontal;
    for (const TextOp &t : surface.texts())
        if (t.y == B + 90)
            horizontal << t.text;
    // 1100 / 5 gives label steps of 220.
    EXPECT_EQ(horizontal, (QStringList{"0.0", "220.0", "440.0", "660.0", "880.0", "1100.0"}));
    const auto title = FirstText(surface, QStringLiteral("FF"));
    EXPECT_EQ(title->angle, 90);
    EXPECT_EQ(title->x, L - 360);
    // "FF" is 200 twips wide. It is centred on the frame's middle, T + 3000, by adding half of
    // that.
    EXPECT_EQ(title->y, T + 3000 + 100);
    const auto irrTitle = FirstText(surface, QStringLiteral("Irr[W/m^2]"));
    // "Irr[W/m^2]" is 1000 twips wide, centred on L + 3750.
    EXPECT_EQ(irrTitle->x, L + 3750 - 500);
    EXPECT_EQ(irrTitle->y, B + 270);
    const auto date = FirstText(surface, QStringLiteral("Date"));
    EXPECT_EQ(date->x, R + 1080);
    EXPECT_EQ(date->y, T);
    const auto dateValue = FirstText(surface, QStringLiteral(": ") + FormatShortDate(QDate(2013, 5, 21)));
    ASSERT_TRUE(dateValue);
    // The value starts 400 right of "Date", which is four characters at 100 twips each.
    EXPECT_EQ(dateValue->x, R + 1080 + 400);
    ASSERT_EQ(surface.dots().size(), 2u);
    // x is 7500/1100 twips per W/m² times 1024. y is 6000 times FF 0.78 up from the bottom, since
    // the FF axis runs to 1.
    EXPECT_DOUBLE_EQ(surface.dots()[0].x, L + 7500.0 / 1100 * 1024);
    EXPECT_DOUBLE_EQ(surface.dots()[0].y, B - 6000 * 0.78);
    EXPECT_DOUBLE_EQ(surface.dots()[1].y, B - 3000);
    // The colour comes from slot 8 plus the graph kind.
    EXPECT_EQ(surface.dots()[0].colour, input.colours[8 + kIrrFF]);
    EXPECT_EQ(surface.dots()[0].width, 3);
    // Screen dots are 3 wide, and the draw width is back at 1 afterwards.
    EXPECT_EQ(surface.drawWidth(), 1);
}

TEST_F(IrrFixture, PrinterOffsetsAnchorsAndDotSize)
{
    input.points = CollectIrrPoints({Entry("800", "-2")}, true, 0);   // a negative value is still set
    // Printer mode shifts the frame by the offsets, rounded as RoundToInt16. It draws the Voc
    // title upright, 600 left of the frame.
    DrawIrrGraph(surface, input, false, 284, 284);
    const int l = RoundToInt16(1080 + 284), t = RoundToInt16(720 + 284);
    const auto title = FirstText(surface, QStringLiteral("Voc[V]"));
    EXPECT_EQ(title->angle, 0);
    EXPECT_EQ(title->x, l - 600);
    EXPECT_EQ(title->y, t + 3000);
    ASSERT_EQ(surface.dots().size(), 1u);
    EXPECT_EQ(surface.dots()[0].width, 10);
    // A negative Voc plots below the frame's bottom edge instead of being dropped.
    EXPECT_GT(surface.dots()[0].y, t + 6000);
}

}  // namespace
