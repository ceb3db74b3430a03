// The graph engine: plot geometry, axis rounding, point order, mapping with
// clipping, axes, curve kinds and text columns, checked on the recording
// surface with fixed text metrics (characters 100 twips, height 180).

#include "graph/GraphInfo.h"
#include "graph/GraphRoutines.h"
#include "support/GraphFixtures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace vt27;
using namespace vt27::test;

namespace {

struct RoundCase { double value; double expected; };

// Checks RoundUpScale against a table. For example, 8.2 gives 9, 21.37 gives 22 and 57 stays 57,
// while 100 gives 110, 135 gives 150 and 1260 gives 1400. Zero, negative values and anything up to
// 1 all give 1.
TEST(RoundUpScale, RoundsToAxisMaximum)
{
    const RoundCase cases[] = {
        {0, 1},      {0.3, 1},     {8.2, 9},     {21.37, 22},  {57, 57},     {99.5, 110},  {100, 110},
        {123, 130},  {125, 130},   {135, 150},   {999, 1010},  {1234, 1300}, {1260, 1400}, {21.7, 22},
        {5.3, 6},    {650.2, 660}, {99.2, 110},  {1000, 1100}, {-5, 1},      {1, 1},       {0.99, 1},
    };
    // The failure message streams the input so a broken case names its value.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RoundUpScale(c.value), c.expected) << "value " << c.value;
}

TEST(RoundUpScale, LargeAndInvalidValuesStayUsable)
{
    // Beyond a 32-bit integer the rule still holds instead of overflowing.
    EXPECT_DOUBLE_EQ(RoundUpScale(5e9), 5.1e9);
    // A NaN input still yields 1, so an axis built from it keeps a positive maximum.
    EXPECT_DOUBLE_EQ(RoundUpScale(std::nan("")), 1);
}

TEST(GraphInfo, BaseAndDetailStartValuesAndEdges)
{
    // A default-constructed base reports zero for every edge, size, step and origin until Init is
    // called.
    cmGraphBaseInfo fresh;
    for (int v : {fresh.Left(), fresh.Top(), fresh.Right(), fresh.Bottom(), fresh.Width(), fresh.Height(),
                  fresh.Step(), fresh.OriginX(), fresh.OriginY()})
        EXPECT_EQ(v, 0);

    cmGraphBaseInfo b;
    // Right and Bottom are the start plus the 5000 extent. The origin is the bottom-left corner,
    // so OriginY equals Bottom because y grows downward in twips.
    b.Init(900, 900, 5000, 5000, 5);
    EXPECT_EQ(b.Right(), 5900);
    EXPECT_EQ(b.Bottom(), 5900);
    EXPECT_EQ(b.OriginX(), 900);
    EXPECT_EQ(b.OriginY(), 5900);

    // The detail defaults: no base attached, a unit range of 0..1 on both axes, and a 600-twip
    // margin around the frame.
    const cmGraphDetailInfo d;
    EXPECT_EQ(d.Base, nullptr);
    EXPECT_EQ(d.LineWidth, 2);
    EXPECT_EQ(d.LineColor, 0);
    EXPECT_EQ(d.CircleRadius, 60);
    EXPECT_EQ(d.CircleWidth, 2);
    EXPECT_EQ(d.CircleColor, 255);
    EXPECT_EQ(d.maxX, 1.0);
    EXPECT_EQ(d.minX, 0.0);
    EXPECT_EQ(d.maxY, 1.0);
    EXPECT_EQ(d.minY, 0.0);
    EXPECT_EQ(d.margin, 600.0);
}

// A 5000-twip frame at (900, 900) where one data unit is one twip, so data
// values name twip distances from the frame's bottom-left corner.
struct PlotFixture : ::testing::Test {
    cmGraphBaseInfo base;
    cmGraphDetailInfo detail;
    RecordingSurface surface{TextMetrics::Fixed};
    void SetUp() override
    {
        base.Init(900, 900, 5000, 5000, 5);
        detail.Base = &base;
        detail.maxX = 5000;
        detail.maxY = 5000;
    }
};

TEST_F(PlotFixture, MarginBoundsAreInclusive)
{
    // Each case is a data point, the margin around the frame, and whether a mark must appear.
    struct Case { double x, y, margin; bool drawn; };
    // With margin 600, the visible x range is -600..5600 in data units, and both ends are
    // included. A margin of 0 admits the frame exactly, 0..5000.
    const Case cases[] = {
        {-600, 100, 600, true},  {-601, 100, 600, false}, {5600, 100, 600, true}, {5601, 100, 600, false},
        {100, 5600, 600, true},  {100, 5601, 600, false}, {100, -600, 600, true}, {100, -601, 600, false},
        {0, 0, 0, true},         {5000, 5000, 0, true},   {-1, 0, 0, false},      {2500, 5001, 0, false},
    };
    for (const Case &c : cases) {
        // The surface is cleared so each case counts only its own circle.
        surface.clear();
        detail.margin = c.margin;
        DrawMark(surface, c.x, c.y, detail);
        EXPECT_EQ(surface.circles().size(), c.drawn ? 1u : 0u) << c.x << "," << c.y << " margin " << c.margin;
    }
}

// The x range -10..10 over 5000 twips gives 250 twips per unit, so x = 0 lies 10 units in, at 900
// + 2500. The y range 0..4 gives 1250 per unit, so y = 1 is 1250 above the bottom edge at 5900.
TEST_F(PlotFixture, MappingPutsDataOriginAtBottomLeft)
{
    detail.maxX = 10;
    detail.minX = -10;
    detail.maxY = 4;
    detail.minY = 0;
    const QPointF p = MapToPlot(0, 1, detail);
    EXPECT_DOUBLE_EQ(p.x(), 900 + 2500);
    EXPECT_DOUBLE_EQ(p.y(), 5900 - 1250);
}

// The bounds are widened by the 600 margin: left and top are 300, bottom is 6500. ClipToPlot
// returns false and moves the point onto a bound.
TEST_F(PlotFixture, ClipMovesRejectedPointOntoFirstCrossedBound)
{
    // The point is outside on both x and y, but only x is moved because x is checked first.
    QPointF p(100, 100);   // left of and above the widened frame
    EXPECT_FALSE(ClipToPlot(p, detail));
    EXPECT_EQ(p, QPointF(300, 100));   // x tested first, y left alone
    // This point is only below the widened bottom at 6500, so its y is pulled up to 6500.
    QPointF q(1000, 6600);
    EXPECT_FALSE(ClipToPlot(q, detail));
    EXPECT_EQ(q, QPointF(1000, 6500));
}

TEST_F(PlotFixture, SegmentWithOneEndBeyondMarginIsLeftOutNotCut)
{
    DrawSegment(surface, 100, 100, 700, 100, detail);   // inside
    // The whole segment is skipped rather than shortened, so only the first segment is recorded.
    DrawSegment(surface, 100, 100, 5700, 100, detail);  // second end 700 beyond the right edge
    ASSERT_EQ(surface.lines().size(), 1u);
    EXPECT_EQ(surface.lines()[0].x2, 900 + 700);
    // The width comes from the detail's default LineWidth of 2.
    EXPECT_EQ(surface.lines()[0].width, 2);
}

TEST_F(PlotFixture, ZeroWidthRangeDrawsNothing)
{
    // A scale of zero maps every point to no number; nothing may be drawn.
    detail.maxX = 0;
    // Here maxX equals minX, both 0.
    DrawSegment(surface, 0, 10, 0, 20, detail);
    DrawMark(surface, 0, 10, detail);
    EXPECT_TRUE(surface.lines().empty());
    EXPECT_TRUE(surface.circles().empty());
}

TEST(AxisLabels, SixLabelsUpToMaximumAndZeroStep)
{
    // There are six labels, 0 to the maximum in steps of maximum/5, each with one decimal: 132/5
    // gives 26.4. A maximum of 0 or infinity yields only "0.0".
    EXPECT_EQ(AxisLabels(10, 0, 5), (QStringList{"0.0", "2.0", "4.0", "6.0", "8.0", "10.0"}));
    EXPECT_EQ(AxisLabels(6, 0, 5), (QStringList{"0.0", "1.2", "2.4", "3.6", "4.8", "6.0"}));
    EXPECT_EQ(AxisLabels(132, 0, 5), (QStringList{"0.0", "26.4", "52.8", "79.2", "105.6", "132.0"}));
    EXPECT_EQ(AxisLabels(0, 0, 5), (QStringList{"0.0"}));
    EXPECT_EQ(AxisLabels(std::numeric_limits<double>::infinity(), 0, 5), (QStringList{"0.0"}));
}

struct AxisFixture : ::testing::Test {
    RecordingSurface surface{TextMetrics::Fixed};
    cmGraphBaseInfo base;
    GraphFont font;
    void SetUp() override
    {
        base.Init(900, 900, 5000, 5000, 5);
        // The fixed metrics give 100 twips per character and a 180 line height, whatever the face.
        font = SetupGraphFont(surface, QStringLiteral("MS UI Gothic"), 12);
    }
    // Ticks are the lines that start on a given x. They are returned in the order they were
    // recorded.
    std::vector<LineOp> ticksAtX(double x) const
    {
        std::vector<LineOp> out;
        for (const LineOp &l : surface.lines())
            if (l.x1 == x)
                out.push_back(l);
        return out;
    }
};

TEST_F(AxisFixture, GraphFontMeasuresLineHeightOfABC)
{
    // CellHeight keeps the point size passed in, while LineHeight is the measured 180. The font is
    // selected upright, at angle 0, before anything else is drawn.
    EXPECT_EQ(font.LineHeight, 180);
    EXPECT_EQ(font.CellHeight, 12);
    EXPECT_EQ(surface.operations().first(), QStringLiteral("font MS UI Gothic|180|0"));
}

TEST_F(AxisFixture, LeftAxisTitleLabelsAndTicks)
{
    DrawLeftAxis(surface, base, font, QStringLiteral("Current[A]"), 10);
    const auto title = FirstText(surface, QStringLiteral("Current[A]"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->angle, 90);
    // The rotated title sits two line heights, 360, left of the frame.
    EXPECT_EQ(title->x, 900 - 2 * 180);
    // "Current[A]" is 10 characters, so 1000 twips long. Its y is the frame's middle, 3400, plus
    // half that length, so the rotated text is centred.
    EXPECT_EQ(title->y, 900 + 2500 + 1000 / 2);   // centred on the frame's height
    // Labels right-aligned against the frame, from the bottom up.
    const QStringList labels{"0.0", "2.0", "4.0", "6.0", "8.0", "10.0"};
    for (int i = 0; i < labels.size(); ++i) {
        const auto t = FirstText(surface, labels[i]);
        ASSERT_TRUE(t) << labels[i].toStdString();
        EXPECT_EQ(t->x + t->width, 900);
        // Label i sits on its tick, which is 1000*i above the bottom (5000 / 5 steps). The label
        // is raised by half a line height, 90, to centre it.
        EXPECT_EQ(t->y, 5900 - 90 - 1000 * i);
        EXPECT_EQ(t->angle, 0);
    }
    const auto ticks = ticksAtX(900);
    ASSERT_EQ(ticks.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // The ticks come first at the top edge, 900, then go downward. Each one is 50 twips long,
        // reaching inward to 950.
        EXPECT_EQ(ticks[i].y1, 900 + 1000 * i);
        EXPECT_EQ(ticks[i].x2, 950);
    }
    // The upright font is selected again after the title.
    EXPECT_TRUE(surface.operations().contains(QStringLiteral("font MS UI Gothic|180|90")));
    EXPECT_EQ(surface.texts().back().angle, 0);
}

TEST_F(AxisFixture, RightAndBottomAxesPlaceLabelsByTheirRules)
{
    // A maximum of 0 still yields six ticks, but only one label.
    DrawRightAxis(surface, base, font, QStringLiteral("Power[W]"), 0);
    const auto title = FirstText(surface, QStringLiteral("Power[W]"));
    ASSERT_TRUE(title);
    // The right title sits one line height, 180, right of the frame. "Power[W]" is 8 characters,
    // 800 twips, so its y is 3400 + 400.
    EXPECT_EQ(title->x, 5900 + 180);
    EXPECT_EQ(title->y, 3400 + 400);
    // Maximum 0: only "0.0", left-aligned half a blank right of the frame.
    ASSERT_EQ(TextsEqual(surface, QStringLiteral("0.0")).size(), 1u);
    // Half a character width, 50 twips, separates the left-aligned label from the frame.
    EXPECT_EQ(FirstText(surface, QStringLiteral("0.0"))->x, 5900 + 50);
    EXPECT_EQ(ticksAtX(5900).size(), 6u);
    EXPECT_EQ(ticksAtX(5900)[0].x2, 5850);

    surface.clear();
    DrawBottomAxis(surface, base, font, QStringLiteral("Voltage[V]"), 22);
    const auto bottomTitle = FirstText(surface, QStringLiteral("Voltage[V]"));
    // "Voltage[V]" is 1000 twips wide, so its x is the frame centre, 3400, less 500. Its y is one
    // and a half line heights, 270, below the frame.
    EXPECT_EQ(bottomTitle->x, 900 + 2500 - 500);
    EXPECT_EQ(bottomTitle->y, 5900 + 270);
    EXPECT_EQ(bottomTitle->angle, 0);
    const QStringList labels{"0.0", "4.4", "8.8", "13.2", "17.6", "22.0"};
    for (int i = 0; i < labels.size(); ++i) {
        const auto t = FirstText(surface, labels[i]);
        ASSERT_TRUE(t) << labels[i].toStdString();
        // Each bottom label is centred on its tick, 1000 twips apart, and placed 90 below the
        // frame.
        EXPECT_EQ(t->x + t->width / 2, 900 + 1000 * i);
        EXPECT_EQ(t->y, 5900 + 90);
    }
    // Bottom ticks run 50 twips upward from the frame bottom, 5900 to 5850.
    int ticks = 0;
    for (const LineOp &l : surface.lines())
        if (l.y1 == 5900 && l.y2 == 5850)
            ++ticks;
    EXPECT_EQ(ticks, 6);
}

TEST(DrawGraphFrame, FourBlackLinesWithoutGrid)
{
    RecordingSurface s;
    cmGraphBaseInfo b;
    b.Init(900, 900, 5000, 5000, 5);
    DrawGraphFrame(s, b);
    // The frame is exactly four lines in colour 0: down the left side, along the bottom, up the
    // right side, across the top.
    EXPECT_EQ(s.operations(), (QStringList{"line 900 900 900 5900 0", "line 900 5900 5900 5900 0",
                                           "line 5900 5900 5900 900 0", "line 5900 900 900 900 0"}));
}

TEST(SortCurvePoints, AscendingWithStableTiesAndSentinel)
{
    // Voltages are stored descending, 399 down to 0, and currents alternate 0, 1, so both sorts
    // have many ties.
    Curve c{};
    for (int i = 0; i < kCurvePointCount; ++i) {
        c[i].Voltage = 399 - i;   // descending as stored
        c[i].Current = i % 2;
    }
    // Indexes 10 and 20 share the lowest key. A stable sort puts 10 before 20, and after them
    // comes index 399, whose voltage is 0.
    c[10].Voltage = c[20].Voltage = -1;   // equal keys, lowest of all
    c[5].Voltage = kSortSentinel;         // never taken
    c[6].Voltage = 1e12;
    const CurveOrder byV = SortCurvePoints(c, SortKey::Voltage);
    EXPECT_EQ(byV.SortOrder[0], 10);
    EXPECT_EQ(byV.SortOrder[1], 20);
    EXPECT_EQ(byV.SortOrder[2], 399);
    EXPECT_EQ(byV.SortOrder[397], 0);
    // Two keys are never taken: the last two positions keep index 0.
    EXPECT_EQ(byV.SortOrder[398], 0);
    EXPECT_EQ(byV.SortOrder[399], 0);

    // By current, the even indexes (current 0) come first in stored order. That fills 200
    // positions, so position 200 holds index 1.
    const CurveOrder byI = SortCurvePoints(c, SortKey::Current);
    EXPECT_EQ(byI.SortOrder[0], 0);
    EXPECT_EQ(byI.SortOrder[1], 2);
    EXPECT_EQ(byI.SortOrder[200], 1);
}

TEST(SortCurvePoints, LowPowerPointBeyondVpm)
{
    const MeasurementRecord r = MakeCurveRecord(20, 5);
    // MakeCurveRecord(20, 5) ends at voltage 20 with current 0, so the power there is 0.
    const CurveOrder order = SortCurvePoints(r, false, SortKey::VoltageLowPower);
    // The lowest power beyond Vpm is the last point (current 0 at Voc).
    EXPECT_DOUBLE_EQ(order.LowPower, 0);
    EXPECT_DOUBLE_EQ(order.LowPowerVoltage, 20);

    MeasurementRecord none = r;
    // With Vpm at 25, above every stored voltage (at most 20), no candidate exists and LowPower is
    // kNoLowPower.
    none.Characteristics[Vpm].Measured = 25;   // no point lies beyond
    EXPECT_DOUBLE_EQ(SortCurvePoints(none, false, SortKey::VoltageLowPower).LowPower, kNoLowPower);
}

TEST(MaxDifferential, SteepestSlopeAndFlatCurves)
{
    // The voltage steps by 0.1 and the current by -0.01, a slope of -0.1. MaxDifferential returns
    // its size, 0.1.
    const MeasurementRecord line = MakeRecordWithPoints([](int i) { return std::pair{i * 0.1, 5 - i * 0.01}; });
    EXPECT_NEAR(MaxDifferential(line.RawCurve), 0.1, 1e-9);
    const MeasurementRecord sameV = MakeRecordWithPoints([](int i) { return std::pair{3.0, i * 0.01}; });
    // All voltages are equal, so no slope is defined and the result is 0.
    EXPECT_EQ(MaxDifferential(sameV.RawCurve), 0);
}

struct CurveFixture : PlotFixture {
    void SetUp() override
    {
        PlotFixture::SetUp();
        // The ranges 0..25 V and 0..10 A over 5000 twips give 200 twips per volt and 500 per amp,
        // which is what X and Y compute.
        detail.maxX = 25;
        detail.maxY = 10;
        detail.LineColor = Rgb(0, 255, 0);
        detail.CircleColor = Rgb(255, 0, 0);
    }
    double X(double v) const { return 900 + v * 200; }
    double Y(double i) const { return 5900 - i * 500; }
};

TEST_F(CurveFixture, RawIVEndSegmentsAndMarks)
{
    MeasurementRecord r = MakeCurveRecord(20, 5);
    r.RawCurve[0].Voltage = -0.5;   // the lowest-voltage point lies left of the axis
    DrawRawIV(surface, r, detail);
    const auto &lines = surface.lines();
    // The record's points are joined by 399 segments. Two closing segments come after them.
    ASSERT_EQ(lines.size(), 399u + 2u);
    // From (0, Isc) down the current axis to (0, I) of the first point.
    const LineOp &a = lines[399];
    EXPECT_EQ(a.x1, X(0));
    EXPECT_EQ(a.y1, Y(5));
    EXPECT_EQ(a.x2, X(0));
    EXPECT_EQ(a.y2, Y(r.RawCurve[0].Current));
    // From (Voc, 0) to the point of lowest current.
    const LineOp &b = lines[400];
    EXPECT_EQ(b.x1, X(20));
    EXPECT_EQ(b.y1, Y(0));
    EXPECT_EQ(b.x2, X(20));
    // There are two marks, one at (0, Isc) and one at (Voc, 0), drawn in CircleColor with the
    // default radius 60.
    ASSERT_EQ(surface.circles().size(), 2u);
    EXPECT_EQ(surface.circles()[0].x, X(0));
    EXPECT_EQ(surface.circles()[0].y, Y(5));
    EXPECT_EQ(surface.circles()[1].x, X(20));
    EXPECT_EQ(surface.circles()[0].colour, Rgb(255, 0, 0));
    EXPECT_EQ(surface.circles()[0].r, 60);
}

TEST_F(CurveFixture, EqualVoltagesJoinedInStoredOrder)
{
    // The first two points share 1.0 V. They are joined in stored order, current 3 then 2, rather
    // than being reordered by current.
    MeasurementRecord r = MakeRecordWithPoints([](int i) { return std::pair{i < 2 ? 1.0 : 1.0 + i * 0.01, 4.0 - i * 0.001}; });
    r.RawCurve[0].Current = 3;
    r.RawCurve[1].Current = 2;
    DrawRawIV(surface, r, detail);
    const LineOp &first = surface.lines()[0];
    EXPECT_EQ(first.y1, Y(3));
    EXPECT_EQ(first.y2, Y(2));
}

TEST_F(CurveFixture, PowerCurvesCloseAsTheirKindSays)
{
    // A range of 0..100 W over 5000 twips gives 50 twips per watt, as yP computes.
    detail.maxY = 100;
    const MeasurementRecord r = MakeCurveRecord(20, 5);
    auto yP = [](double p) { return 5900 - p * 50; };
    DrawRawPV(surface, r, detail);
    // 399 polyline segments, (0,0) to the first point, (Voc,0) to the low-power point.
    ASSERT_EQ(surface.lines().size(), 401u);
    EXPECT_EQ(surface.lines()[399].x1, X(0));
    EXPECT_EQ(surface.lines()[399].y1, yP(0));
    EXPECT_EQ(surface.lines()[400].x1, X(20));
    ASSERT_EQ(surface.circles().size(), 1u);
    // The single mark sits at the measured Pm.
    EXPECT_DOUBLE_EQ(surface.circles()[0].y, yP(r.Characteristics[Pm].Measured));

    // Without a point beyond Vpm the closing segment of the measured curve is left out.
    MeasurementRecord noLow = r;
    // Vpm at 30 leaves no point beyond it, so only 400 lines remain.
    noLow.Characteristics[Vpm].Measured = 30;
    surface.clear();
    DrawRawPV(surface, noLow, detail);
    EXPECT_EQ(surface.lines().size(), 400u);
    // The STC curve closes at its highest-voltage point instead.
    surface.clear();
    DrawStcPV(surface, noLow, detail);
    ASSERT_EQ(surface.lines().size(), 401u);
    // The STC curve's extra segment ends at the highest voltage, 20 V, even without a low-power
    // point.
    EXPECT_EQ(surface.lines()[400].x2, X(20));
}

TEST_F(CurveFixture, DifferentialInStoredOrderFromOrigin)
{
    // The range -1..1 over 5000 twips gives 2500 twips per unit, with 0 on the middle line at
    // 3400.
    detail.maxY = 1;
    detail.minY = -1;
    detail.margin = 0;
    // The voltage steps by 0.05 and the current by -0.01, a slope of -0.2. Plotted, that is
    // 0.2*2500 = 500 twips below the middle.
    const MeasurementRecord r = MakeRecordWithPoints([](int i) { return std::pair{i * 0.05, 5 - i * 0.01}; });
    DrawDifferential(surface, r, detail);
    ASSERT_EQ(surface.lines().size(), 399u);
    EXPECT_EQ(surface.lines()[0].x1, X(0));
    EXPECT_EQ(surface.lines()[0].y1, 3400);   // (0, 0) is the middle line
    EXPECT_NEAR(surface.lines()[0].y2, 3400 + 0.2 * 2500, 1e-6);   // slope -0.2 below it
    EXPECT_TRUE(surface.circles().empty());
}

TEST(PrintTextLine, ColumnAdvancesAndCanvasGrows)
{
    // The canvas starts at 1000 by 400 twips.
    RecordingSurface s(TextMetrics::Fixed, 1000, 400);
    const GraphFont font = SetupGraphFont(s, QStringLiteral("MS UI Gothic"), 12);
    std::int16_t y = 100, widest = 0;
    PrintTextLine(s, font, QStringLiteral("abc"), 500, y, widest);
    // "abc" is 300 twips wide. The next line starts one line height lower, at 100 + 180 = 280, and
    // the widest text width seen is kept.
    EXPECT_EQ(y, 280);
    EXPECT_EQ(widest, 300);
    EXPECT_EQ(s.width(), 1000);   // 500 + 300 fits
    PrintTextLine(s, font, QStringLiteral("abcdefg"), 500, y, widest);
    // 500 + 700 = 1200 passes the 1000 edge, so the width grows by the text width plus 200, to
    // 1900.
    EXPECT_EQ(s.width(), 1000 + 700 + 200);   // 500 + 700 passes the edge
    // The second line ends at 280 + 180 = 460, past 400, so the height grows by one line height.
    EXPECT_EQ(s.height(), 400 + 180);         // 280 + 180 passes the bottom
    EXPECT_EQ(widest, 700);
    EXPECT_EQ(s.texts()[1].x, 500);
    EXPECT_EQ(s.texts()[1].y, 280);
}

}  // namespace
