// The superimposed window's rules without widgets: the records it takes from
// the selection, the scale it reads from the Graph tab, its layout and
// scroll ranges, and what a print leaves in the shared print settings.

#include "graph/MultiGraph.h"
#include "graph/MultiGraphView.h"
#include "surface/ScaledSurface.h"
#include "surface/RecordingSurface.h"
#include "common/UiText.h"
#include "support/DataFileFixture.h"
#include "support/GraphFixtures.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// n records of one day, a minute apart, each with its own Voc; indexed.
struct SelectionFixture {
    explicit SelectionFixture(int n)
    {
        for (int i = 0; i < n; ++i) {
            RecordValues v;
            v.DataNumber = i + 1;
            v.Time = QStringLiteral("10:%1:00").arg(i, 2, 10, QChar(u'0'));
            v.Measured[1] = 20.0 + i;   // Voc tells the records apart
            names << QFileInfo(WriteDataFileFixture(dir.path(), v)).fileName();
        }
        ScanDataFolder(dir.path(), index, flags);
    }
    void select(std::initializer_list<int> positions)
    {
        for (int p : positions)
            flags.set(p, true);
    }
    TempDir dir;
    QStringList names;
    DataIndex index;
    SelectionFlags flags;
};

QStringList NamesOf(const std::vector<MeasurementRecord> &records)
{
    QStringList names;
    for (const MeasurementRecord &r : records)
        names << r.FileName;
    return names;
}

}  // namespace

TEST(MultiRecordLoading, SelectedRecordsInListOrderUpToTen)
{
    SelectionFixture f(12);
    ASSERT_EQ(f.index.size(), 12);
    f.select({11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    MeasurementRecord current;
    const MultiRecordLoad load = LoadMultiRecords(f.index, f.flags, f.dir.path(), current);
    EXPECT_EQ(NamesOf(load.records), f.names.mid(0, 10)) << "the first ten in list order, not in selection order";
    EXPECT_TRUE(load.unreadable.isEmpty());
    EXPECT_DOUBLE_EQ(load.records[3].Characteristics[Voc].Measured, 23.0) << "each slot holds its own record";
    EXPECT_EQ(current.FileName, f.names[9]) << "the last record loaded is the current one";
}

TEST(MultiRecordLoading, UnselectedEntriesAreLeftOut)
{
    SelectionFixture f(5);
    f.select({1, 3});
    MeasurementRecord current;
    const MultiRecordLoad load = LoadMultiRecords(f.index, f.flags, f.dir.path(), current);
    EXPECT_EQ(NamesOf(load.records), (QStringList{f.names[1], f.names[3]}));
}

// A file that cannot be loaded must not show up as a copy of the record
// loaded before it; it is named instead and does not take one of the ten.
TEST(MultiRecordLoading, UnreadableFilesAreNamedAndDoNotTakeASlot)
{
    SelectionFixture f(11);
    f.select({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // One file gone since the scan, one cut short after its header.
    ASSERT_TRUE(QFile::remove(f.dir.file(f.names[2])));
    const QByteArray whole = f.dir.read(f.names[5]);
    f.dir.write(f.names[5], whole.left(whole.indexOf("\r\n", 400)));

    MeasurementRecord current;
    current.DeviceName = QStringLiteral("kept");
    const MultiRecordLoad load = LoadMultiRecords(f.index, f.flags, f.dir.path(), current);
    EXPECT_EQ(load.unreadable, (QStringList{f.names[2], f.names[5]}));
    QStringList expected = f.names;
    expected.removeAt(5);
    expected.removeAt(2);
    EXPECT_EQ(NamesOf(load.records), expected) << "nine readable records, all shown";
    for (const MeasurementRecord &r : load.records)
        EXPECT_EQ(r.DataNumber, f.names.indexOf(r.FileName) + 1) << r.FileName.toStdString();

    const QString text = UnreadableRecordsText(load.unreadable);
    EXPECT_TRUE(text.startsWith(UiText(6300)));
    EXPECT_TRUE(text.endsWith(f.names[2] + QStringLiteral("\r\n") + f.names[5]));
}

// Hundreds of damaged files selected over a run of days must not give a
// message box taller than the screen: twenty names, then the count.
TEST(MultiRecordLoading, LongListOfUnreadableFilesIsCutToTwentyNames)
{
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("20130521%1.VDF").arg(i, 9, 10, QChar(u'0'));
    const QStringList lines = UnreadableRecordsText(names).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines.front(), UiText(6300));
    EXPECT_EQ(lines.mid(1, 20), names.mid(0, 20));
    EXPECT_EQ(lines.back(), QStringLiteral("... (300)"));

    const QStringList twenty = names.mid(0, 20);
    EXPECT_EQ(UnreadableRecordsText(twenty).split(QStringLiteral("\r\n")).mid(1), twenty) << "all named, no count";
}

TEST(MultiRecordLoading, NothingReadableLeavesTheCurrentRecordAlone)
{
    SelectionFixture f(2);
    f.select({0, 1});
    // Cut inside the curve: the header's values are read before the load fails.
    for (const QString &name : f.names) {
        const QByteArray whole = f.dir.read(name);
        f.dir.write(name, whole.left(whole.indexOf("\r\n", 1000)));
    }
    MeasurementRecord current;
    current.DeviceName = QStringLiteral("kept");
    const MultiRecordLoad load = LoadMultiRecords(f.index, f.flags, f.dir.path(), current);
    EXPECT_TRUE(load.records.empty());
    EXPECT_EQ(load.unreadable, f.names);
    EXPECT_EQ(current.DeviceName, QStringLiteral("kept")) << "a half-read file does not reach the current record";
}

TEST(MultiGraphControls, ManualScaleFromTheTabFields)
{
    struct Case {
        bool ticked;
        const char *voltage;
        const char *current;
        int manual, vmax, imax;
    };
    const Case cases[] = {
        {true, "500", "20", 1, 500, 20},
        {false, "500", "20", 0, 500, 20},
        {true, "22.5", "8.5", 1, 22, 8},          // halves to even
        {true, "23.5", "9.5", 1, 24, 10},
        {true, "0", "0", 1, 1, 1},                // never an axis of 0
        {true, "", "abc", 1, 1, 1},
        {true, "-5", "-1", 1, 1, 1},
        {true, "20000", "150", 1, 9999, 99},
        {true, "12V", "3A", 1, 12, 3},            // leading number
    };
    for (const Case &c : cases) {
        const ManualScale s = ManualScaleFromFields(c.ticked, QString::fromLatin1(c.voltage),
                                                    QString::fromLatin1(c.current));
        EXPECT_EQ(s.Manual, c.manual) << c.voltage;
        EXPECT_EQ(s.ManualVoltageMax, c.vmax) << c.voltage;
        EXPECT_EQ(s.ManualCurrentMax, c.imax) << c.current;
    }
}

TEST(MultiGraphLayout, DesignedClientPutsControlsAtTheirPlaces)
{
    const MultiGraphLayout l = LayOutMultiGraph(12855, 8985);
    ASSERT_FALSE(l.grow);
    EXPECT_EQ(l.viewport, QRectF(0, 0, 12600, 8055));
    EXPECT_EQ(l.hScroll, QRectF(0, 8055, 12600, 255));
    EXPECT_EQ(l.vScroll, QRectF(12600, 0, 255, 8055));
    EXPECT_EQ(l.print, QRectF(90, 8400, 1455, 495));
    EXPECT_EQ(l.close, QRectF(11310, 8400, 1455, 495));
}

TEST(MultiGraphLayout, TooSmallClientGrowsWidthFirstThenHeight)
{
    EXPECT_EQ(MinimumMultiGraphClient(), QSizeF(3180, 1665));
    struct Case {
        double w, h;
        bool grow;
        QSizeF to;
    };
    const Case cases[] = {
        {3179, 1000, true, {3180, 1000}},   // width first, height on the next resize
        {3180, 1664, true, {3180, 1665}},
        {500, 5000, true, {3180, 5000}},
        {3180, 1665, false, {}},
    };
    for (const Case &c : cases) {
        const MultiGraphLayout l = LayOutMultiGraph(c.w, c.h);
        EXPECT_EQ(l.grow, c.grow) << c.w << "x" << c.h;
        if (c.grow)
            EXPECT_EQ(l.growTo, c.to) << c.w << "x" << c.h;
    }
    // At the smallest size the buttons sit side by side above a viewport.
    const MultiGraphLayout least = LayOutMultiGraph(3180, 1665);
    EXPECT_LT(least.print.right(), least.close.left());
    EXPECT_GT(least.viewport.height(), 0);
}

TEST(MultiGraphLayout, ScrollRangeOfCanvasOverViewport)
{
    struct Case {
        double canvas, viewport;
        bool enabled;
        int maximum;
    };
    const Case cases[] = {
        {12600, 12600, false, 0},    // the canvas took the viewport's size
        {12000, 12600, false, 0},
        {12601, 12600, false, 0},    // d = 0
        {13601, 12600, true, 1000},
        {13601.5, 12600, true, 1000},  // halves to even
        {13602.5, 12600, true, 1002},
    };
    for (const Case &c : cases) {
        const ScrollRange r = ScrollRangeFor(c.canvas, c.viewport);
        EXPECT_EQ(r.enabled, c.enabled) << c.canvas;
        EXPECT_EQ(r.maximum, c.maximum) << c.canvas;
    }
}

// The margins of the single-record windows come from the shared settings;
// the superimposed print, whose margins are locked at 0, must not reset them.
TEST(MultiGraphPrinting, OnlyTheColourChoiceGoesBack)
{
    PrintSettings shared = DefaultPrintSettings(true);
    shared.PrintMarginTop = 12;
    shared.PrintMarginLeft = 7;
    shared.PrintInColour = 1;

    PrintSettings dialog = MultiGraphPrintPreset(shared);
    EXPECT_EQ(dialog.PrintMarginTop, 0);
    EXPECT_EQ(dialog.PrintMarginLeft, 0);
    EXPECT_EQ(dialog.PrintInColour, 1);
    EXPECT_FALSE(dialog.PrintRequested);
    EXPECT_EQ(dialog.TwipsPerUnit, shared.TwipsPerUnit);

    for (const bool printed : {false, true}) {
        PrintSettings s = shared;
        PrintSettings result = MultiGraphPrintPreset(s);
        result.PrintInColour = 0;
        result.PrintRequested = printed;
        StoreMultiGraphPrintChoice(s, result);
        EXPECT_EQ(s.PrintInColour, 0) << "stored even when cancelled";
        EXPECT_EQ(s.PrintMarginTop, 12);
        EXPECT_EQ(s.PrintMarginLeft, 7);
    }
}

TEST(MultiGraphPrinting, FitScaleOfDrawingOnPage)
{
    struct Case {
        QSizeF drawing, page;
        double k;
    };
    const Case cases[] = {
        {{10000, 8000}, {16000, 11000}, 1.0},
        {{16000, 11000}, {16000, 11000}, 1.0},
        {{20000, 8000}, {16000, 11000}, 0.8},
        {{10000, 22000}, {16000, 11000}, 0.5},
        {{32000, 22000}, {16000, 11000}, 0.5},
        {{20000, 8000}, {0, 0}, 1.0},   // a page of unknown size
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(FitScale(c.drawing, c.page), c.k) << c.drawing.width() << "x" << c.drawing.height();
}

// Text is realised a whole cell size smaller, never larger, than the scale
// asks, and measured back in the drawing's twips.
TEST(MultiGraphPrinting, ScaledSurfaceMapsPositionsAndFonts)
{
    RecordingSurface page(TextMetrics::Real, 8000, 6000);
    ScaledSurface s(page, 0.8);
    EXPECT_DOUBLE_EQ(s.width(), 10000);
    s.selectFont(QStringLiteral("MS UI Gothic"), 12, 0);
    EXPECT_TRUE(page.operations().back().startsWith(QStringLiteral("font MS UI Gothic|135|0"))) << "9 px, not 9.6";
    const QString text = QStringLiteral("Conversion Efficiency");
    EXPECT_DOUBLE_EQ(s.textWidth(text), page.textWidth(text) / 0.8);
    s.printText(1000, 500, text);
    s.line(0, 0, 10000, 7500, 0);
    s.circle(5000, 5000, 100, 0);
    ASSERT_EQ(page.texts().size(), 1u);
    EXPECT_DOUBLE_EQ(page.texts()[0].x, 800);
    EXPECT_DOUBLE_EQ(page.texts()[0].y, 400);
    EXPECT_DOUBLE_EQ(page.lines()[0].x2, 8000);
    EXPECT_DOUBLE_EQ(page.lines()[0].y2, 6000);
    EXPECT_DOUBLE_EQ(page.circles()[0].r, 80);
}

namespace {
std::vector<MeasurementRecord> TenRecords()
{
    std::vector<MeasurementRecord> records;
    for (int i = 0; i < 10; ++i) {
        MeasurementRecord r = MakeCurveRecord(20 + i, 3 + 0.5 * i);
        r.DeviceName = QStringLiteral("Module with a long name %1").arg(i);
        r.Location = QStringLiteral("Roof test field");
        records.push_back(r);
    }
    return records;
}

// Whether every text and line lies within the page.
QStringList OutsideOf(const RecordingSurface &page, double width, double height)
{
    QStringList outside;
    for (const auto &t : page.texts())
        if (t.angle == 0 && (t.x < 0 || t.y < 0 || t.x + t.width > width + 0.5 || t.y + t.height > height + 0.5))
            outside << t.text;
    for (const auto &l : page.lines())
        if (std::max(l.x1, l.x2) > width + 0.5 || std::max(l.y1, l.y2) > height + 0.5)
            outside << QStringLiteral("line");
    return outside;
}
}  // namespace

TEST(MultiGraphPrinting, WideTableIsDrawnSmallerToFitThePage)
{
    const std::vector<MeasurementRecord> records = TenRecords();
    MultiGraphControls controls;
    RecordingSurface natural(TextMetrics::Real, 0, 0);
    const QSizeF size = DrawMultiGraphCanvas(natural, records, controls.flags, controls.scale, 0, 0);

    // A page two thirds of the drawing's width: everything drawn, inside it.
    const double w = size.width() * 2 / 3, h = size.height();
    RecordingSurface page(TextMetrics::Real, w, h);
    const double k = DrawMultiGraphPage(page, records, controls);
    EXPECT_NEAR(k, 2.0 / 3, 1e-9);
    EXPECT_EQ(OutsideOf(page, w, h), QStringList());
    QStringList drawnTexts, naturalTexts;
    for (const auto &t : page.texts())
        drawnTexts << t.text;
    for (const auto &t : natural.texts())
        naturalTexts << t.text;
    EXPECT_EQ(drawnTexts, naturalTexts) << "no text is left out";

    // A page that holds the drawing: drawn exactly as on the canvas.
    RecordingSurface roomy(TextMetrics::Real, size.width() + 10, size.height() + 10);
    EXPECT_EQ(DrawMultiGraphPage(roomy, records, controls), 1.0);
    RecordingSurface same(TextMetrics::Real, size.width() + 10, size.height() + 10);
    DrawMultiGraphCanvas(same, records, controls.flags, controls.scale, 0, 0);
    EXPECT_EQ(roomy.operations(), same.operations());
}
