// The single-record graph: automatic and manual scales, the frame, ticks,
// titles, labels and parameter panel of DrawGraph, and the curves of
// PlotCurves with their clipping rule, on the recording surface with fixed
// text metrics (line height 180: plot frame at 1800, 1260).

#include "graph/CurvePlot.h"
#include "graph/SingleGraph.h"
#include "common/Conventions.h"
#include "support/GraphFixtures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using namespace vt27;
using namespace vt27::test;

namespace {

constexpr int L = 1800, T = 1260, R = L + 6000, B = T + 6000;

TEST(MakeGraphScale, AutomaticAndManualMaxima)
{
    struct Case { double voc, isc; bool manual; double mv, mi; double v, i, p; };
    const Case cases[] = {
        {21.7, 5.3, false, 0, 0, 22, 6, 132},
        {0, 5.3, false, 0, 0, 1, 6, 6},
        {-3, 0.2, false, 0, 0, 1, 1, 1},
        {21.7, 5.3, true, 1000, 30, 1000, 30, 30000},
        {21.7, 5.3, true, 0, 0, 1, 1, 1},   // a zero box never leaves a zero scale
    };
    for (const Case &c : cases) {
        const MeasurementRecord r = MakeCurveRecord(std::max(c.voc, 1.0), c.isc);
        MeasurementRecord rec = r;
        rec.Characteristics[Voc].Measured = c.voc;
        const GraphScale s = MakeGraphScale(rec, c.manual, c.mv, c.mi);
        EXPECT_EQ(s.VoltageMax, c.v) << c.voc;
        EXPECT_EQ(s.CurrentMax, c.i) << c.isc;
        EXPECT_EQ(s.PowerMax, c.p);
    }
}

TEST(MakeGraphScale, DiffMaxFromSteepestSlope)
{
    const MeasurementRecord flat = MakeRecordWithPoints([](int i) { return std::pair{i * 0.1, 5.0}; });
    EXPECT_DOUBLE_EQ(MakeGraphScale(flat).DiffMax, 2.2);
    const MeasurementRecord sameV = MakeRecordWithPoints([](int i) { return std::pair{2.0, i * 0.1}; });
    EXPECT_DOUBLE_EQ(MakeGraphScale(sameV).DiffMax, 2.2);
    const MeasurementRecord line = MakeRecordWithPoints([](int i) { return std::pair{i * 0.1, 5 - i * 0.01}; });
    EXPECT_NEAR(MakeGraphScale(line).DiffMax, 0.22, 1e-9);
}

struct SingleGraphFixture : ::testing::Test {
    RecordingSurface surface{TextMetrics::Fixed};
    SingleGraphInput input;
    void SetUp() override
    {
        input.record = MakeCurveRecord(21.7, 5.3);
        input.scale = MakeGraphScale(input.record);
        input.flags = CurveFlags{};
        // Distinct colours so that curves are told from the black frame.
        for (int k = 0; k < kCurveSlots; ++k)
            input.colours[k] = Rgb(10 + k, 20, 30);
    }
    SingleGraphLayout draw(bool screen = true, std::int16_t left = 0, std::int16_t top = 0)
    {
        return DrawGraph(surface, input, screen, left, top);
    }
};

TEST_F(SingleGraphFixture, FrameTicksAndLayout)
{
    const SingleGraphLayout layout = draw();
    EXPECT_EQ(layout.LineHeight, 180);
    EXPECT_EQ(layout.PlotLeft, L);
    EXPECT_EQ(layout.PlotTop, T);
    EXPECT_EQ(layout.PanelX, R + 1080);
    const auto &lines = surface.lines();
    ASSERT_GE(lines.size(), 4u + 24u);
    EXPECT_EQ(surface.operations().filter(QStringLiteral("line ")).mid(0, 4),
              (QStringList{"line 1800 1260 1800 7260 0", "line 1800 1260 7800 1260 0", "line 1800 7260 7800 7260 0",
                           "line 7800 1260 7800 7260 0"}));
    // Six ticks on each side, 5 twips into the frame.
    int left = 0, top = 0;
    for (const LineOp &l : lines) {
        if (l.x1 == L && l.x2 == L + 5)
            ++left;
        if (l.y1 == T && l.y2 == T + 5)
            ++top;
    }
    EXPECT_EQ(left, 6);
    EXPECT_EQ(top, 6);
    // No curve ticked: nothing but black lines.
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const LineOp &l) { return l.colour == 0; }));
    EXPECT_TRUE(surface.circles().empty());
}

TEST_F(SingleGraphFixture, LabelsFollowScaleAndRules)
{
    input.scale.CurrentMax = 6;
    draw();
    const QStringList current{"0.0", "1.2", "2.4", "3.6", "4.8", "6.0"};
    for (int i = 0; i < current.size(); ++i) {
        bool found = false;
        for (const TextOp &t : TextsEqual(surface, current[i]))
            found |= t.x + t.width == L && t.y == B - 90 - 1200 * i;
        EXPECT_TRUE(found) << current[i].toStdString();
    }
    EXPECT_EQ(TextsAt(surface, R + 50),
              (QStringList{"0.0", "26.4", "52.8", "79.2", "105.6", "132.0"}));   // power, 132 W
    const auto v22 = FirstText(surface, QStringLiteral("22.0"));
    ASSERT_TRUE(v22);
    EXPECT_EQ(v22->x + v22->width / 2, R);
    EXPECT_EQ(v22->y, B + 90);
}

TEST_F(SingleGraphFixture, ZeroMaximumGivesOneLabel)
{
    input.scale.PowerMax = 0;
    draw();
    EXPECT_EQ(TextsAt(surface, R + 50), QStringList{"0.0"});
}

TEST_F(SingleGraphFixture, AxisTitlesOnScreenReadUpward)
{
    draw(true);
    const auto power = FirstText(surface, QStringLiteral("Power[W]"));
    EXPECT_EQ(power->angle, 90);
    EXPECT_EQ(power->x, R + 180);
    EXPECT_EQ(power->y, T + 3000 + 400);
    const auto current = FirstText(surface, QStringLiteral("Current[A]"));
    EXPECT_EQ(current->angle, 90);
    EXPECT_EQ(current->x, L - 360);
    EXPECT_EQ(current->y, T + 3000 + 500);
    const auto voltage = FirstText(surface, QStringLiteral("Voltage[V]"));
    EXPECT_EQ(voltage->angle, 0);
    EXPECT_EQ(voltage->x, L + 3000 - 500);
    EXPECT_EQ(voltage->y, B + 270);
}

TEST_F(SingleGraphFixture, PrinterAnchorsAndOffsets)
{
    draw(false, 284, 284);
    const int l = 2084, t = 1544, r = l + 6000;
    const auto power = FirstText(surface, QStringLiteral("Power[W]"));
    EXPECT_EQ(power->angle, 0);   // upright at the paper anchor, clear of the labels
    EXPECT_EQ(power->x, r + 50);
    EXPECT_EQ(power->y, t + 3000);
    const auto current = FirstText(surface, QStringLiteral("Current[A]"));
    EXPECT_EQ(current->x, l - 1000);
    EXPECT_EQ(current->y, t + 3000);
}

TEST_F(SingleGraphFixture, ParameterPanelColumns)
{
    input.record.DeviceName = QStringLiteral("A very long device name that runs on");
    draw();
    const int panelX = R + 1080;
    EXPECT_EQ(TextsAt(surface, panelX).mid(0, 6),
              (QStringList{"Date", "Time", "PV Device", "Site Name", "--- Measurement ---", "Module Temperature"}));
    const auto date = FirstText(surface, QStringLiteral("Date"));
    EXPECT_EQ(date->y, T);
    // Values after the widest heading label ("PV Device" / "Site Name", 900).
    const auto device = FirstText(surface, QStringLiteral(": A very long device name that runs on"));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->x, panelX + 900);
    EXPECT_EQ(device->y, T + 360);
    // Units after the widest of the eighteen labels (21 characters), not the
    // wider heading rows (22).
    const int unitX = panelX + 2100;
    const QStringList units = TextsAt(surface, unitX);
    ASSERT_EQ(units.size(), 18);
    EXPECT_EQ(units[7], QStringLiteral(" "));
    const int valueX = unitX + 700;   // widest unit "[W/m^2]"
    const QStringList values = TextsAt(surface, valueX);
    ASSERT_EQ(values.size(), 18);
    EXPECT_EQ(values[1], QStringLiteral(": 800.000"));
    // Fill factor: value in the same column, on the unit's row.
    const auto &texts = surface.texts();
    const auto ffUnit = std::find_if(texts.begin(), texts.end(), [&](const TextOp &t) { return t.x == unitX && t.text == " "; });
    const auto ffValue = std::find_if(texts.begin(), texts.end(), [&](const TextOp &t) {
        return t.x == valueX && t.text == QStringLiteral(": ") + FormatFixed(input.record.Characteristics[FF].Measured, 3);
    });
    ASSERT_NE(ffValue, texts.end());
    EXPECT_EQ(ffUnit->y, T + 6 * 180 + 7 * 180);
    EXPECT_EQ(ffValue->y, ffUnit->y);
    // The STC block starts two rows below the last measured row.
    const auto stcHead = FirstText(surface, QStringLiteral("--- STC Conversion ---"));
    EXPECT_EQ(stcHead->y, T + 16 * 180);
    EXPECT_EQ(surface.texts().back().y, T + 25 * 180);
}

TEST_F(SingleGraphFixture, CurvePensPerSurface)
{
    input.flags[kRawIV] = true;
    draw(true);
    const auto curve = LinesInColour(surface, input.colours[kRawIV]);
    ASSERT_FALSE(curve.empty());
    EXPECT_EQ(curve.front().width, 2);
    EXPECT_EQ(surface.drawWidth(), 1);
    surface.clear();
    draw(false);
    EXPECT_EQ(LinesInColour(surface, input.colours[kRawIV]).front().width, 6);
    ASSERT_EQ(surface.circles().size(), 2u);
    EXPECT_EQ(surface.circles()[0].colour, 255);
    EXPECT_EQ(surface.circles()[0].r, 60);
    EXPECT_EQ(surface.circles()[0].x, L);
}

TEST(ClipSegment, WidenedAreaFixedStartAndSlopeFrame)
{
    struct Case { double x1, y1, x2, y2; bool fixed; int kind; bool ok; double mx2, my2; };
    // Frame 1000..7000 on both axes.
    const Case cases[] = {
        {2000, 2000, 3000, 3000, false, 0, true, 3000, 3000},
        {2000, 2000, 400, 3000, false, 0, true, 400, 3000},     // 600 outside: kept
        {2000, 2000, 399, 3000, false, 0, false, 400, 3000},    // 601 outside: moved, refused
        {2000, 2000, 3000, 7601, false, 1, false, 3000, 7600},
        {-5000, 2000, 3000, 3000, false, 0, false, 3000, 3000}, // first end out
        {-5000, 2000, 3000, 3000, true, 0, true, 3000, 3000},   // ...not tested with FixedStart
        {2000, 2000, 999, 3000, true, 6, false, 1000, 3000},    // the slope curve keeps to the frame
        {2000, 2000, 1000, 7000, true, 6, true, 1000, 7000},
        {2000, 2000, 1e300 * 1e300, 3000, false, 0, false, 7600, 3000},   // an infinite scale
    };
    for (const Case &c : cases) {
        SegmentClip clip;
        clip.Left = clip.Top = 1000;
        clip.Right = clip.Bottom = 7000;
        clip.x1 = c.x1; clip.y1 = c.y1; clip.x2 = c.x2; clip.y2 = c.y2;
        clip.FixedStart = c.fixed;
        EXPECT_EQ(ClipSegment(clip, c.kind), c.ok) << c.x2 << "," << c.y2;
        EXPECT_EQ(clip.x2, c.mx2);
        EXPECT_EQ(clip.y2, c.my2);
    }
    // Not a number (a scale of zero): refused, never drawn.
    SegmentClip nan;
    nan.Right = nan.Bottom = 6000;
    nan.x2 = std::nan("");
    EXPECT_FALSE(ClipSegment(nan, 0));
}

TEST_F(SingleGraphFixture, CurveAboveManualScaleResumesAtAreaEdge)
{
    input.record = MakeCurveRecord(20, 10);
    input.scale = MakeGraphScale(input.record, true, 20, 5);   // current axis 0..5 A, data up to 10 A
    input.flags[kRawIV] = true;
    draw();
    const auto curve = LinesInColour(surface, input.colours[kRawIV]);
    // Segment (a) is drawn unclipped from (0, Isc) far above the frame.
    const double iscY = B - 1200.0 * 10;
    EXPECT_EQ(std::count_if(curve.begin(), curve.end(), [&](const LineOp &l) { return l.y1 == iscY && l.x1 == L; }), 1);
    // Every clipped segment stays within 600 twips of the frame; the curve
    // comes back from the edge of the widened area.
    int fromEdge = 0;
    for (const LineOp &l : curve) {
        if (l.y1 == iscY)
            continue;
        EXPECT_GE(std::min(l.y1, l.y2), T - 600);
        fromEdge += l.y1 == T - 600;
    }
    EXPECT_EQ(fromEdge, 1);
    // The marker at (0, Isc) lies beyond the widened area: only (Voc, 0) is marked.
    ASSERT_EQ(surface.circles().size(), 1u);
    EXPECT_EQ(surface.circles()[0].x, R);
}

TEST_F(SingleGraphFixture, NegativeFirstVoltageRunsDownTheCurrentAxis)
{
    input.record.RawCurve[0].Voltage = -0.4;
    input.flags[kRawIV] = true;
    draw();
    const auto curve = LinesInColour(surface, input.colours[kRawIV]);
    const double sy = 6000.0 / 6;
    const auto a = std::find_if(curve.begin(), curve.end(), [&](const LineOp &l) { return l.x1 == L && l.x2 == L; });
    ASSERT_NE(a, curve.end());
    EXPECT_DOUBLE_EQ(a->y1, B - sy * 5.3);
    EXPECT_DOUBLE_EQ(a->y2, B - sy * input.record.RawCurve[0].Current);
}

TEST_F(SingleGraphFixture, SlopeCurveAroundTheMiddleLine)
{
    // Flat current: zero slope on the middle line, 398 segments (point 1 only starts).
    input.record = MakeRecordWithPoints([](int i) { return std::pair{i * 0.05, 5.0}; });
    input.record.Characteristics[Voc].Measured = 20;
    input.scale = MakeGraphScale(input.record);
    input.flags[kDifferential] = true;
    draw();
    auto curve = LinesInColour(surface, input.colours[kDifferential]);
    ASSERT_EQ(curve.size(), 398u);
    EXPECT_TRUE(std::all_of(curve.begin(), curve.end(), [](const LineOp &l) { return l.y1 == T + 3000 && l.y2 == T + 3000; }));

    // A straight falling line: its steepest slope lies 6000 / 2.2 below the middle.
    surface.clear();
    input.record = MakeRecordWithPoints([](int i) { return std::pair{i * 0.05, 5 - i * 0.01}; });
    input.record.Characteristics[Voc].Measured = 20;
    input.scale = MakeGraphScale(input.record);
    draw();
    curve = LinesInColour(surface, input.colours[kDifferential]);
    ASSERT_FALSE(curve.empty());
    EXPECT_NEAR(curve[0].y2, T + 3000 + 6000 / 2.2, 1e-6);
}

TEST_F(SingleGraphFixture, SampleCurvesAcrossTheFrame)
{
    input.flags[kRawVT] = input.flags[kRawIT] = true;
    draw();
    const auto vt = LinesInColour(surface, input.colours[kRawVT]);
    ASSERT_EQ(vt.size(), 399u);
    EXPECT_EQ(vt.back().x2, L + 5985);
    EXPECT_NEAR(vt.back().y2, B - 6000.0 / 22 * input.record.RawCurve[399].Voltage, 1e-6);
    const auto it = LinesInColour(surface, input.colours[kRawIT]);
    ASSERT_EQ(it.size(), 399u);
    EXPECT_NEAR(it.front().y1, B - 1000 * 5.3, 1e-6);
}

TEST_F(SingleGraphFixture, EveryKindInItsColour)
{
    input.flags = CurveFlags{true, true, true, true, true, true, true};
    draw();
    for (int k = 0; k < kCurveKindCount; ++k)
        EXPECT_FALSE(LinesInColour(surface, input.colours[k]).empty()) << "kind " << k;
}

}  // namespace

namespace {

TEST(ManualBoxes, LimitedAsTheBoxesDo)
{
    struct Case { double value; int voltage; int current; };
    const Case cases[] = {
        {0, 1, 1}, {-4, 1, 1}, {12.5, 12, 12}, {13.5, 14, 14}, {0.4, 1, 1}, {150, 150, 99},
        {99.5, 100, 99}, {10000, 9999, 99}, {9999.4, 9999, 99}, {std::nan(""), 1, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LimitManualVoltage(c.value), c.voltage) << c.value;
        EXPECT_EQ(LimitManualCurrent(c.value), c.current) << c.value;
    }
    // A text that is not a number reads as 0 and becomes 1.
    EXPECT_EQ(LimitManualVoltage(NumericValue(u"abc")), 1);
}

}  // namespace
