// The graph windows of one record and of irradiance: how the main window's
// View Graph buttons open them, what they draw, and their Print and Close.
// Every window and the print dialog in English and Japanese: captions fit and
// no controls overlap (with VT27_SCREENSHOT_DIR set, each is saved as PNG).

#include "common/Conventions.h"
#include "graph/GraphRoutines.h"
#include "graph/PrintMargins.h"
#include "ui/frmGraph.h"
#include "ui/frmIrrGraph.h"
#include "ui/frmPrint.h"
#include "ui/frmMainListTabs.h"
#include "ui/frmMainMeasureTab.h"
#include "support/AppFixture.h"
#include "support/GraphFixtures.h"
#include "support/QtPrinters.h"
#include "support/WindowChecks.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace vt27;
using namespace vt27::test;

namespace {

constexpr int kIrrTab = 3;

void CopyTestRecords(const TempDir &data)
{
    const QString source = QStringLiteral(VT27_SOURCE_DIR "/tests/data/");
    for (const QString &name : QDir(source).entryList({"*.VDF"}))
        QFile::copy(source + name, data.file(name));
}

// The irradiance tab showing the records of one day.
DayListGrid &ShowIrrDay(AppFixture &app, QDate day)
{
    app.window->irrTab->list.picker->setDate(day);
    app.window->SSTab1->setCurrentIndex(kIrrTab);
    return *app.window->irrTab->list.grid;
}

// A closed window goes at the next deferred deletion.
template <typename T>
bool DeletedSoon(const QPointer<T> &window)
{
    for (int pass = 0; pass < 100 && window; ++pass) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return window.isNull();
}

frmIrrGraph *IrrWindow(AppFixture &app)
{
    const auto shown = app.window->findChildren<frmIrrGraph *>();
    return shown.isEmpty() ? nullptr : shown.constFirst();
}

int PositionOf(const AppFixture &app, const QString &time)
{
    for (int i = 0; i < app.globals.index.size(); ++i)
        if (app.globals.index.Entries[std::size_t(i)].Time == time)
            return i;
    return -1;
}

// Pages land on a recording surface; the print dialog is answered with
// Print and the given margins.
struct RecordedPrint {
    struct Page final : PrintedPage {
        std::shared_ptr<RecordingSurface> recording;
        Surface &surface() override { return *recording; }
        bool finish(PrintError &) override { return true; }
        void discard() override {}
    };
    std::shared_ptr<RecordingSurface> page;
    int pages = 0;

    RecordedPrint(AppFixture &app, const QString &top, const QString &left, QSizeF size = QSizeF(16000, 11000),
                  TextMetrics metrics = TextMetrics::Fixed)
    {
        SetPageOpener([this, size, metrics](bool, PrintError &) {
            ++pages;
            page = std::make_shared<RecordingSurface>(metrics, size.width(), size.height());
            auto opened = std::make_unique<Page>();
            opened->recording = page;
            return std::unique_ptr<PrintedPage>(std::move(opened));
        });
        app.onModal = [top, left](QDialog &dialog) {
            auto *print = qobject_cast<frmPrint *>(&dialog);
            ASSERT_NE(print, nullptr);
            print->TextMARGIN[0]->setText(top);
            print->TextMARGIN[1]->setText(left);
            print->Command3->click();
        };
    }
    ~RecordedPrint() { SetPageOpener({}); }
};

}  // namespace

TEST(RecordGraphWindow, ViewGraphButtonsOpenOnlyWhatTheyShould)
{
    AppFixture app;
    CopyTestRecords(app.data);
    frmMain &w = *app.window;

    // Measure tab: no download yet, nothing to show.
    w.measureTab->btnGRAPH0->click();
    EXPECT_EQ(w.GraphWindow(), nullptr);

    frmMainGraphTab &g = *w.graphTab;
    g.list.picker->setDate(QDate(2013, 5, 21));
    w.SSTab1->setCurrentIndex(1);
    g.list.grid->setCheckState(0, Qt::Checked);
    // Superimposing: the single graph stays closed.
    g.CheckPaintOver->setChecked(true);
    g.btnGRAPH1->click();
    EXPECT_EQ(w.GraphWindow(), nullptr);
    g.CheckPaintOver->setChecked(false);
    g.btnGRAPH1->click();
    QPointer<frmGraph> first = w.GraphWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());

    // A file that does not load opens nothing and leaves the shown graph.
    app.data.write(QStringLiteral("broken.VDF"), "not a data file\r\n");
    EXPECT_FALSE(w.OpenRecordGraph(1, app.data.file(QStringLiteral("broken.VDF"))));
    EXPECT_EQ(w.GraphWindow(), first.data());
    EXPECT_TRUE(first->isVisible());

    // Opening again replaces the shown window.
    g.btnGRAPH1->click();
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(w.GraphWindow(), nullptr);

    // Close ends the window.
    QPointer<frmGraph> second = w.GraphWindow();
    second->Command2->click();
    EXPECT_TRUE(DeletedSoon(second));
    EXPECT_EQ(w.GraphWindow(), nullptr);
}

// Each View Graph takes the curve boxes of the list tab and the manual scale
// of its own tab; the other tab's scale boxes must not leak in.
TEST(RecordGraphWindow, EachSourceTakesTheCurveBoxesAndItsOwnTabsScale)
{
    AppFixture app;
    CopyTestRecords(app.data);
    frmMain &w = *app.window;
    const QString path = app.data.file(QStringLiteral("20130521143005007.VDF"));
    frmMainGraphTab &g = *w.graphTab;
    const CurveFlags ticked{false, true, false, true, false, false, true};
    for (int i = 0; i < kCurveKindCount; ++i)
        g.chkCURVE[std::size_t(i)]->setChecked(ticked[std::size_t(i)]);
    w.measureTab->chkGRAPH0->setChecked(true);
    w.measureTab->TextB[0]->setText(QStringLiteral("30"));
    w.measureTab->TextB[1]->setText(QStringLiteral("8"));
    g.chkGRAPH1->setChecked(true);
    g.TextB[0]->setText(QStringLiteral("50"));
    g.TextB[1]->setText(QStringLiteral("12"));

    struct Case {
        int source;
        bool manual;
        double voltage, current;
    };
    ASSERT_TRUE(w.OpenRecordGraph(0, path));
    const MeasurementRecord record = w.GraphWindow()->Input().record;
    const double autoV = RoundUpScale(record.Characteristics[Voc].Measured);
    const double autoI = RoundUpScale(record.Characteristics[Isc].Measured);
    for (const Case c : {Case{0, true, 30, 8}, Case{1, true, 50, 12}, Case{0, false, autoV, autoI},
                         Case{1, false, autoV, autoI}}) {
        (c.source == 0 ? w.measureTab->chkGRAPH0 : g.chkGRAPH1)->setChecked(c.manual);
        ASSERT_TRUE(w.OpenRecordGraph(c.source, path));
        const SingleGraphInput &in = w.GraphWindow()->Input();
        EXPECT_EQ(in.flags, ticked) << c.source;
        EXPECT_DOUBLE_EQ(in.scale.VoltageMax, c.voltage) << c.source << c.manual;
        EXPECT_DOUBLE_EQ(in.scale.CurrentMax, c.current) << c.source << c.manual;
        EXPECT_DOUBLE_EQ(in.scale.PowerMax, c.voltage * c.current);
    }
}

TEST(RecordGraphWindow, PrintDrawsThePrinterGraphAtTheMarginsIntoTheWindowsOwnCopy)
{
    AppFixture app(kJapaneseOffset);
    CopyTestRecords(app.data);
    ASSERT_TRUE(app.window->OpenRecordGraph(1, app.data.file(QStringLiteral("20130521143005007.VDF"))));
    frmGraph &graph = *app.window->GraphWindow();
    RecordedPrint print(app, QStringLiteral("10"), QStringLiteral("20"));
    graph.Command1->click();
    ASSERT_EQ(print.pages, 1);

    // Fixed metrics: line height 180; left 20 mm = 1134 twips, top 10 mm =
    // 567 twips.
    const int L = 10 * 180 + 1134, T = 7 * 180 + 567;
    ASSERT_FALSE(print.page->lines().empty());
    const auto &frame = print.page->lines().front();
    EXPECT_EQ(frame.x1, L);
    EXPECT_EQ(frame.y1, T);
    EXPECT_EQ(frame.y2, T + 6000);
    // The printer's anchor of the power title: half a space right of the frame.
    const auto power = FirstText(*print.page, UiText(50));
    ASSERT_TRUE(power);
    EXPECT_EQ(power->x, L + 6000 + 50);

    EXPECT_DOUBLE_EQ(graph.PrintCopy().PrintMarginLeft, 20);
    EXPECT_DOUBLE_EQ(graph.PrintCopy().PrintMarginTop, 10);
    EXPECT_DOUBLE_EQ(app.globals.print.PrintMarginLeft, DefaultPrintSettings(true).PrintMarginLeft)
        << "the program's margins are not changed";
}

// The largest margins on A4 landscape: the graph is made smaller to fit the
// room beyond them instead of running off the page.
TEST(RecordGraphWindow, LargeMarginsScaleThePrintedGraphIntoThePage)
{
    const QSizeF a4(11.69 * 1440, 8.27 * 1440);
    for (const int language : {kJapaneseOffset, kEnglishOffset}) {
        AppFixture app(language);
        CopyTestRecords(app.data);
        ASSERT_TRUE(app.window->OpenRecordGraph(1, app.data.file(QStringLiteral("20130521143005007.VDF"))));
        frmGraph &graph = *app.window->GraphWindow();
        const QString largest = language ? QStringLiteral("100") : QStringLiteral("3.9375");
        // Text measured as on paper: it shrinks with the drawing.
        RecordedPrint print(app, largest, largest, a4, TextMetrics::Real);
        graph.Command1->click();
        ASSERT_EQ(print.pages, 1);
        const RecordingSurface &page = *print.page;
        ASSERT_FALSE(page.lines().empty());
        EXPECT_GT(page.lines().front().x1, 5670) << "the margins stay, the drawing beyond them shrinks";
        EXPECT_GT(page.lines().front().y1, 5670);
        double right = 0, bottom = 0;
        for (const auto &line : page.lines()) {
            right = std::max({right, line.x1, line.x2});
            bottom = std::max({bottom, line.y1, line.y2});
        }
        for (const auto &text : page.texts()) {
            right = std::max(right, text.x + text.width);
            bottom = std::max(bottom, text.y + text.height);
        }
        EXPECT_LE(right, a4.width());
        EXPECT_LE(bottom, a4.height()) << "the voltage axis and its labels are on the page";
        EXPECT_GT(bottom, a4.height() - 600) << "and the drawing is no smaller than it must be";
    }
}

TEST(IrrGraphWindow, OpensFromTheTabWithTheSelectedRecordsAndTheFirstRowsDate)
{
    AppFixture app;
    CopyTestRecords(app.data);
    frmMain &w = *app.window;
    frmMainIrrTab &tab = *w.irrTab;

    // A day without records: an empty grid does nothing, selected or not.
    DayListGrid &empty = ShowIrrDay(app, QDate(2013, 6, 1));
    ASSERT_EQ(empty.rowCount(), 0);
    app.globals.selection.set(0, true);
    tab.btnGRAPH2->click();
    EXPECT_EQ(IrrWindow(app), nullptr);

    // Rows but nothing selected: nothing.
    DayListGrid &grid = ShowIrrDay(app, QDate(2013, 5, 21));
    ASSERT_EQ(grid.rowCount(), 2);
    tab.btnGRAPH2->click();
    EXPECT_EQ(IrrWindow(app), nullptr);

    // One record ticked in the grid and one of another day selected behind it:
    // both are plotted; the date is that of the grid's first row.
    const int day2 = PositionOf(app, QStringLiteral("10:00:00"));
    const int low = PositionOf(app, QStringLiteral("15:10:00"));
    ASSERT_GE(day2, 0);
    grid.setCheckState(1, Qt::Checked);
    app.globals.selection.set(day2, true);
    tab.optIrrCurve[3]->setChecked(true);
    tab.btnGRAPH2->click();
    QPointer<frmIrrGraph> first = IrrWindow(app);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    const IrrGraphInput &in = first->Input();
    const int firstRow = grid.text(0, 0).toInt() - 1;
    EXPECT_EQ(in.dateText, app.globals.index.Entries[std::size_t(firstRow)].Date);
    EXPECT_EQ(in.kind, kIrrFF);
    EXPECT_EQ(in.colours, app.globals.settings.CurveColors);
    std::vector<double> irradiances;
    for (const IrrPoint &p : in.points.points)
        irradiances.push_back(p.Irradiance);
    const int ticked = grid.text(1, 0).toInt() - 1;
    const double tickedEr = NumericValue(app.globals.index.Entries[std::size_t(ticked)].Er);
    std::vector<double> expected{tickedEr, 950};
    if (ticked > day2)
        std::swap(expected[0], expected[1]);
    EXPECT_EQ(irradiances, expected);
    EXPECT_FALSE(first->Picture().isNull());

    // Opening again replaces the window; low irradiance left out at the
    // threshold (the 150 W/m^2 record equals it).
    app.globals.parameters.IrradianceThreshold = 150;
    tab.list.includeLow->setChecked(false);   // no refill: the selection stays
    app.globals.selection.set(low, true);
    tab.btnGRAPH2->click();
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(IrrWindow(app), nullptr);
    for (const IrrPoint &p : IrrWindow(app)->Input().points.points)
        EXPECT_GT(p.Irradiance, 150);
    EXPECT_EQ(app.window->findChildren<frmIrrGraph *>().size(), 1);
}

TEST(IrrGraphWindow, PrintAndClose)
{
    AppFixture app;
    CopyTestRecords(app.data);
    DayListGrid &grid = ShowIrrDay(app, QDate(2013, 5, 21));
    grid.setCheckState(0, Qt::Checked);
    app.window->irrTab->btnGRAPH2->click();
    QPointer<frmIrrGraph> window = IrrWindow(app);
    ASSERT_NE(window, nullptr);

    RecordedPrint print(app, QStringLiteral("1"), QStringLiteral("2"));
    window->Command1->click();
    ASSERT_EQ(print.pages, 1);
    // Fixed metrics: frame from (6 x 180 + 2 inch, 4 x 180 + 1 inch).
    const int L = 6 * 180 + 2880, T = 4 * 180 + 1440;
    bool frameFound = false;
    for (const auto &line : print.page->lines())
        frameFound = frameFound || (line.x1 == L && line.y1 == T);
    EXPECT_TRUE(frameFound);
    ASSERT_EQ(print.page->dots().size(), 1u);
    EXPECT_EQ(print.page->dots().front().width, 10) << "printer dots";

    window->Command2->click();
    EXPECT_TRUE(DeletedSoon(window));
}

// On a dark theme the graph windows draw their text in the window-text
// colour, as the superimposed window does: black text would be unreadable.
TEST(GraphWindowsTheme, TextInTheWindowTextColourOnADarkTheme)
{
    DarkTheme dark;
    AppFixture app;
    CopyTestRecords(app.data);
    // Light pixels: the curves' colours are no lighter than pure green.
    const auto inkOfText = [](const QImage &picture) {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += picture.pixelColor(x, y).lightness() > 160;
        return count;
    };
    ASSERT_TRUE(app.window->OpenRecordGraph(1, app.data.file(QStringLiteral("20130521143005007.VDF"))));
    EXPECT_GT(inkOfText(app.window->GraphWindow()->Picture()), 500) << "record graph";

    DayListGrid &grid = ShowIrrDay(app, QDate(2013, 5, 21));
    grid.setCheckState(0, Qt::Checked);
    app.window->irrTab->btnGRAPH2->click();
    ASSERT_NE(IrrWindow(app), nullptr);
    EXPECT_GT(inkOfText(IrrWindow(app)->Picture()), 200) << "irradiance graph";
}

using GraphWindowsLook = WindowLookTest;

TEST_P(GraphWindowsLook, IrrGraphAndPrintDialog)
{
    AppFixture app(GetParam().offset);
    CopyTestRecords(app.data);
    DayListGrid &grid = ShowIrrDay(app, QDate(2013, 5, 21));
    for (int r = 0; r < grid.rowCount(); ++r)
        grid.setCheckState(r, Qt::Checked);
    app.window->irrTab->optIrrCurve[2]->setChecked(true);
    app.window->irrTab->btnGRAPH2->click();
    ASSERT_NE(IrrWindow(app), nullptr);
    check(*IrrWindow(app), QStringLiteral("irrgraph"));

    frmPrint dialog(IrrWindow(app), app.globals.print.TwipsPerUnit);
    // The start values (0.196875 inch is the longest) and the limits.
    for (const double margin : {5670 / app.globals.print.TwipsPerUnit, app.globals.print.PrintMarginTop}) {
        dialog.TextMARGIN[0]->setText(MarginText(margin));
        dialog.TextMARGIN[1]->setText(MarginText(margin));
        check(dialog, QStringLiteral("print"));
    }
    dialog.AllowSetMargin(false);
    check(dialog, QStringLiteral("print-fixed"));
    EXPECT_EQ(dialog.Label[2]->text(), GetParam().offset ? "mm" : "inch");
}

INSTANTIATE_TEST_SUITE_P(BothLanguagesBothThemes, GraphWindowsLook,
                         EnglishAndJapanese(), LanguageName);
