// The superimposed graph and the report graph, drawn by the graph engine on
// the recording surface with fixed text metrics (line height 180).

#include "common/Conventions.h"
#include "graph/MultiGraph.h"
#include "graph/ReportGraph.h"
#include "surface/ImageSurface.h"
#include "support/GraphFixtures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <set>

using namespace vt27;
using namespace vt27::test;

namespace {

// Plot area 4 line heights from the corner: 720..5720.
constexpr int kLeft = 720, kRight = 5720, kBottom = 5720;

std::vector<MeasurementRecord> Records(int count)
{
    std::vector<MeasurementRecord> records;
    for (int i = 0; i < count; ++i) {
        MeasurementRecord r = MakeCurveRecord(20 + i, 5 + 0.1 * i);
        r.DeviceName = QStringLiteral("Device %1").arg(i);
        r.MeasureTime = QTime(10, i, 0);
        records.push_back(r);
    }
    return records;
}

struct MultiFixture : ::testing::Test {
    RecordingSurface surface{TextMetrics::Fixed, 12000, 7500};
    QSizeF draw(const std::vector<MeasurementRecord> &records, CurveFlags flags = kDefaultCurveFlags,
                ManualScale scale = {})
    {
        return DrawMultiGraphCanvas(surface, records, flags, scale);
    }
};

TEST_F(MultiFixture, AutomaticScaleIsLargestOverRecords)
{
    auto records = Records(2);
    records[0].Characteristics[Voc].Measured = 21.37;
    records[0].Characteristics[Isc].Measured = 5.2;
    records[1].Characteristics[Voc].Measured = 18.0;
    records[1].Characteristics[Isc].Measured = 8.9;
    draw(records);
    const auto v = FirstText(surface, QStringLiteral("22.0"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->x + v->width / 2, kRight);   // last voltage label under the right edge
    EXPECT_TRUE(FirstText(surface, QStringLiteral("9.0")));
    EXPECT_EQ(TextsAt(surface, kRight + 50).last(), QStringLiteral("198.0"));
}

TEST_F(MultiFixture, ManualScaleOverridesRecords)
{
    ManualScale manual;
    manual.Manual = 1;
    manual.ManualVoltageMax = 50;
    manual.ManualCurrentMax = 10;
    draw(Records(2), kDefaultCurveFlags, manual);
    EXPECT_TRUE(FirstText(surface, QStringLiteral("50.0")));
    EXPECT_EQ(TextsAt(surface, kRight + 50).last(), QStringLiteral("500.0"));
}

TEST_F(MultiFixture, ElevenRecordsFillTenSlotsInSlotColours)
{
    const auto records = Records(11);
    draw(records, CurveFlags{true, false, false, false, false, false, false});
    const Colour expected[] = {Rgb(0, 0, 0),     Rgb(255, 0, 0),     Rgb(0, 255, 0), Rgb(0, 255, 255),
                               Rgb(0, 0, 255),   Rgb(255, 0, 255),   Rgb(128, 128, 128), Rgb(128, 0, 0),
                               Rgb(0, 128, 0),   Rgb(128, 0, 128)};
    // Colour keys: 300-twip strokes 400 left of the frame, one a row from the
    // middle of the first record row.
    std::vector<LineOp> keys;
    for (const LineOp &l : surface.lines())
        if (l.x1 == kLeft - 400 && l.x2 == kLeft - 100)
            keys.push_back(l);
    ASSERT_EQ(keys.size(), 10u);
    const int y1 = kBottom + 6 * 180 + 2 * 180;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(keys[i].colour, expected[i]) << i;
        EXPECT_EQ(keys[i].y1, y1 + 90 + 180 * i);
        EXPECT_EQ(keys[i].width, 2);
        // Each slot's curve and marks in its colour.
        EXPECT_FALSE(LinesInColour(surface, expected[i]).empty()) << i;
    }
    EXPECT_TRUE(TextsEqual(surface, QStringLiteral("Device 10")).empty());
    EXPECT_EQ(TextsEqual(surface, QStringLiteral("Device 9")).size(), 1u);
    std::set<Colour> marks;
    for (const auto &c : surface.circles())
        marks.insert(c.colour);
    EXPECT_EQ(marks.size(), 10u);
}

TEST_F(MultiFixture, NoCurveTickedStillDrawsFrameAxesPanelAndTable)
{
    draw(Records(2), CurveFlags{});
    EXPECT_TRUE(FirstText(surface, QStringLiteral("Power[W]")));
    EXPECT_TRUE(FirstText(surface, QStringLiteral("--- STC Conversion ---")));
    EXPECT_EQ(TextsEqual(surface, QStringLiteral("Device 1")).size(), 1u);
    EXPECT_TRUE(surface.circles().empty());
    // Four frame lines, 18 ticks and two keys.
    EXPECT_EQ(surface.lines().size(), 4u + 18u + 2u);
}

TEST_F(MultiFixture, PanelColumnsBesideTheGraph)
{
    const auto records = Records(1);
    draw(records);
    const int x1 = kRight + 1080;
    EXPECT_EQ(TextsAt(surface, x1).mid(0, 5),
              (QStringList{"Date", "Time", "PV Device", "Site Name", "--- Measurement ---"}));
    const auto heading = FirstText(surface, QStringLiteral("--- Measurement ---"));
    EXPECT_EQ(heading->y, 720 + 5 * 180);   // after the four rows and an empty one
    EXPECT_EQ(FirstText(surface, QStringLiteral(": Device 0"))->x, x1 + 900);
    const int unitX = x1 + 2100;   // widest name, headings not counted
    const QStringList units = TextsAt(surface, unitX);
    ASSERT_EQ(units.size(), 18);
    EXPECT_EQ(units.first(), QStringLiteral("[degC]"));
    const QStringList values = TextsAt(surface, unitX + 700);
    ASSERT_EQ(values.size(), 18);
    EXPECT_EQ(values[1], QStringLiteral(": 800.000"));   // irradiance, row 1
    EXPECT_EQ(values[3], QStringLiteral(": 20.000"));   // Voc, row 3
    // STC values stand on the rows of the second name block, after its heading.
    std::vector<double> ys;
    for (const TextOp &t : surface.texts())
        if (t.x == unitX + 700)
            ys.push_back(t.y);
    const auto names = TextsEqual(surface, QStringLiteral("Module Temperature"));
    ASSERT_EQ(names.size(), 3u);   // twice in the panel, once in the table
    EXPECT_EQ(ys[0], names[0].y);
    EXPECT_EQ(ys[9], names[1].y);
    EXPECT_EQ(FirstText(surface, QStringLiteral("--- STC Conversion ---"))->y, names[1].y - 180);
}

TEST_F(MultiFixture, RecordTableColumnsAndCanvasSize)
{
    const auto records = Records(3);
    const QSizeF size = draw(records);
    const int y0 = kBottom + 6 * 180;
    // The table's "Date" is the second one (the panel's comes first).
    const auto dates = TextsEqual(surface, QStringLiteral("Date"));
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[1].x, kLeft);
    EXPECT_EQ(dates[1].y, y0);
    const QString firstDate = FormatShortDate(records[0].MeasureDate);
    const auto dateValues = TextsEqual(surface, firstDate);
    ASSERT_EQ(dateValues.size(), 3u);
    EXPECT_EQ(dateValues[0].y, y0 + 360);
    // Next column: widest of the date column + 100.
    const double dateWidth = std::max(400.0, firstDate.size() * 100.0);
    const auto times = TextsEqual(surface, QStringLiteral("Time"));
    EXPECT_EQ(times[1].x, kLeft + dateWidth + 100);
    // Parameter columns: name, unit on the second line, measured values.
    const auto unit = TextsEqual(surface, QStringLiteral("[W/m^2]"));
    ASSERT_EQ(unit.size(), 3u);   // panel twice, table once
    EXPECT_EQ(unit[2].y, y0 + 180);
    // Canvas: 2 line heights beyond the table, at least the viewport.
    const auto &last = surface.texts().back();
    EXPECT_EQ(size.height(), std::max(8055.0, 360 + last.y + 180));
    // The last column is as wide as its name, "Conversion Efficiency".
    EXPECT_EQ(last.text, FormatFixed(14.2, 3));
    EXPECT_EQ(size.width(), std::max(12600.0, 360 + last.x + 2100));
}

TEST_F(MultiFixture, ColourKeysGrowTheCanvasDownward)
{
    RecordingSurface small(TextMetrics::Fixed, 12000, 7500);
    const GraphFont font = SetupGraphFont(small, QStringLiteral("MS UI Gothic"), 12);
    cmGraphBaseInfo base;
    base.Init(720, 720, 5000, 5000, 5);
    DrawRecordTable(small, font, base, Records(10));
    // The last key lies at 7250 + 9 x 180 = 8870; the canvas grew with the keys.
    std::vector<LineOp> keys;
    for (const LineOp &l : small.lines())
        keys.push_back(l);
    ASSERT_EQ(keys.size(), 10u);
    EXPECT_EQ(keys.back().y1, 8870);
    EXPECT_GE(small.height(), 8870 + 180);
}

// A tall font puts the table's first row below the canvas: the canvas must
// grow until each key fits, or the keys are drawn outside the picture.
TEST_F(MultiFixture, ColourKeysBelowTheCanvasStillLandOnIt)
{
    ImageSurface picture(12000, 6000);
    const GraphFont font = SetupGraphFont(picture, QStringLiteral("MS UI Gothic"), 12);
    cmGraphBaseInfo base;
    base.Init(720, 720, 5000, 5000, 5);
    DrawRecordTable(picture, font, base, Records(3));
    const QImage image = picture.image();
    for (int slot = 0; slot < 3; ++slot) {
        const QColor key(RedOf(RecordColor(slot)), GreenOf(RecordColor(slot)), BlueOf(RecordColor(slot)));
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < 44 && !found; ++x)   // left of the table's text
                found = image.pixelColor(x, y) == key;
        EXPECT_TRUE(found) << "key of slot " << slot;
    }
    // A page keeps its size: the keys are drawn without growing it, and
    // drawing ends.
    struct Page : RecordingSurface {
        using RecordingSurface::RecordingSurface;
        void setSize(double, double) override {}
    } fixed(TextMetrics::Fixed, 12000, 6000);
    DrawRecordTable(fixed, font, base, Records(3));
    EXPECT_EQ(fixed.height(), 6000);
    EXPECT_EQ(fixed.lines().size(), 3u);
}

TEST_F(MultiFixture, NoRecordDrawsGraphWithoutPanel)
{
    draw({});
    EXPECT_TRUE(FirstText(surface, QStringLiteral("Voltage[V]")));
    EXPECT_FALSE(FirstText(surface, QStringLiteral("--- Measurement ---")));
}

struct ReportFixture : ::testing::Test {
    RecordingSurface surface{TextMetrics::Fixed, kReportPictureTwips, kReportPictureTwips};
    CurveColourTable colours = kDefaultCurveColors;
    void SetUp() override
    {
        for (int k = 0; k < kCurveSlots; ++k)
            colours[k] = Rgb(50 + k, 60, 70);
    }
};

TEST_F(ReportFixture, AutomaticScaleAndPlacement)
{
    MeasurementRecord r = MakeCurveRecord(21.37, 5.2);
    DrawReportGraph(surface, r, CurveFlags{true, true, false, false, false, false, false}, colours, {});
    // Frame of 6000 at five line heights.
    EXPECT_EQ(surface.operations().filter("line ").first(), QStringLiteral("line 900 900 900 6900 0"));
    EXPECT_EQ(FirstText(surface, QStringLiteral("22.0"))->x + FirstText(surface, QStringLiteral("22.0"))->width / 2, 6900);
    EXPECT_EQ(FirstText(surface, QStringLiteral("6.0"))->x + 300, 900);
    EXPECT_EQ(TextsAt(surface, 6950).last(), QStringLiteral("132.0"));
    EXPECT_FALSE(LinesInColour(surface, colours[kRawIV]).empty());
    EXPECT_FALSE(LinesInColour(surface, colours[kRawPV]).empty());
    EXPECT_TRUE(LinesInColour(surface, colours[kStcIV]).empty());
    // Marks in red whatever the curve colour.
    ASSERT_EQ(surface.circles().size(), 3u);
    EXPECT_EQ(surface.circles()[0].colour, 255);
    // Everything fits the report picture.
    for (const TextOp &t : surface.texts()) {
        EXPECT_LE(t.x + (t.angle ? t.height : t.width), kReportPictureTwips) << t.text.toStdString();
        EXPECT_LE(t.y + (t.angle ? 0 : t.height), kReportPictureTwips) << t.text.toStdString();
    }
}

TEST_F(ReportFixture, ManualScaleAndSlopeCurveOnTheFrame)
{
    ManualScale manual;
    manual.Manual = 1;
    manual.ManualVoltageMax = 40;
    manual.ManualCurrentMax = 8;
    MeasurementRecord r = MakeCurveRecord(21.37, 5.2);
    DrawReportGraph(surface, r, CurveFlags{false, false, false, false, false, false, true}, colours, manual);
    EXPECT_TRUE(FirstText(surface, QStringLiteral("40.0")));
    EXPECT_EQ(TextsAt(surface, 6950).last(), QStringLiteral("320.0"));
    const auto slope = LinesInColour(surface, colours[kDifferential]);
    ASSERT_FALSE(slope.empty());
    for (const LineOp &l : slope) {
        EXPECT_GE(std::min(l.y1, l.y2), 900);
        EXPECT_LE(std::max(l.y1, l.y2), 6900);
    }
}

}  // namespace
