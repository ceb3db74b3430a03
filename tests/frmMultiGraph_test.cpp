// The superimposed graph window opened from the Graph tab: the records it
// shows, its canvas, scrolling and resizing, Print and Close.

#include "ui/Dialogs.h"
#include "ui/Twips.h"
#include "data/DataFile.h"
#include "graph/MultiGraph.h"
#include "ui/frmMultiGraph.h"
#include "surface/ImageSurface.h"
#include "surface/RecordingSurface.h"
#include "ui/frmPrint.h"
#include "common/ProgramFolder.h"
#include "ui/frmMainListTabs.h"
#include "support/AppFixture.h"
#include "support/DataFileFixture.h"
#include "support/QtPrinters.h"
#include "support/WindowChecks.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QWheelEvent>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace vt27;
using namespace vt27::test;

namespace {

// Four records on 2013/05/21 and one on the day after, listed on the Graph
// tab with Superimpose ticked.
struct GraphTabFixture {
    // Writes four records that differ in number, hour, device name and measured values, so that
    // each one draws its own curve; then a fifth record with only its Date set. Picking 2013/05/21
    // below is what keeps the fifth record off the grid.
    explicit GraphTabFixture(int languageOffset = kEnglishOffset) : app(languageOffset)
    {
        // The two arrays are paired by index: record i gets vocs[i] in Measured[1] and iscs[i] in
        // Measured[0].
        const double vocs[] = {21.37, 18.0, 30.2, 25.0};
        const double iscs[] = {5.2, 8.9, 3.1, 4.0};
        for (int i = 0; i < 4; ++i) {
            RecordValues v;
            v.DataNumber = i + 1;
            // The hour is "1" followed by i, so i = 2 gives "12:00:00" and the four records run
            // from 10:00 to 13:00.
            v.Time = QStringLiteral("1%1:00:00").arg(i);
            v.DeviceName = QStringLiteral("Module %1").arg(i + 1);
            v.Measured[0] = iscs[i];
            v.Measured[1] = vocs[i];
            // Only the base name of each written file is kept, in write order.
            names << QFileInfo(WriteDataFileFixture(app.data.path(), v)).fileName();
        }
        RecordValues later;
        later.Date = QStringLiteral("2013/05/22");
        WriteDataFileFixture(app.data.path(), later);

        // The date is set before the Graph tab (index 1) is shown and Superimpose is ticked, so
        // the grid already lists the day's records when the tab opens.
        tab().list.picker->setDate(QDate(2013, 5, 21));
        app.window->SSTab1->setCurrentIndex(1);
        tab().CheckPaintOver->setChecked(true);
    }
    frmMainGraphTab &tab() { return *app.window->graphTab; }
    DayListGrid *grid() { return tab().list.grid; }
    // Rows are only ever ticked, never unticked, so successive calls add up; ViewGraphAgain relies
    // on this to reach three records.
    void select(std::initializer_list<int> rows)
    {
        for (int r : rows)
            grid()->setCheckState(r, Qt::Checked);
    }
    // The file name of a grid row.
    QString nameOfRow(int row)
    {
        // Column 0 holds a 1-based position in the index: a cell reading "3" maps to Entries[2].
        const int position = grid()->text(row, 0).toInt() - 1;
        return app.globals.index.Entries[std::size_t(position)].FileName;
    }
    QList<frmMultiGraph *> windows()
    {
        // Only direct children of the main window are counted.
        return app.window->findChildren<frmMultiGraph *>(Qt::FindDirectChildrenOnly);
    }
    frmMultiGraph *viewGraph()
    {
        // processEvents lets work queued by the click run before the windows are counted. Anything
        // other than exactly one open window yields nullptr, so both "none" and "several" fail the
        // caller's ASSERT_NE.
        tab().btnGRAPH1->click();
        QCoreApplication::processEvents();
        const auto open = windows();
        return open.size() == 1 ? open.front() : nullptr;
    }

    AppFixture app;
    QStringList names;
};

// What a window shows for a caption id in the current language.
QString Caption(int id)
{
    // An id with no design caption is localized from an empty string.
    return LocalizedCaption(id, DesignCaption(id).value_or(QString()));
}

QStringList FileNames(const std::vector<MeasurementRecord> &records)
{
    QStringList names;
    for (const MeasurementRecord &r : records)
        names << r.FileName;
    return names;
}

int PixelsOf(const QImage &image, Colour colour)
{
    // The image is converted to RGB32 so each scan line can be read as QRgb. Masking with 0xFFFFFF
    // makes the comparison ignore alpha.
    const QRgb wanted = qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour));
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += (line[x] & 0xFFFFFF) == (wanted & 0xFFFFFF);
    }
    return n;
}

}  // namespace

TEST(MultiGraphWindow, SuperimposeShowsTheSelectedRecordsOfTheDay)
{
    GraphTabFixture f;
    // The fifth record is dated the next day, so only four rows may appear.
    ASSERT_EQ(f.grid()->rowCount(), 4) << "four records of 2013/05/21";
    f.select({0, 1, 3});
    frmMultiGraph *w = f.viewGraph();
    ASSERT_NE(w, nullptr);
    // With Superimpose ticked, View opens the multi-record window and not the single-record one.
    EXPECT_EQ(f.app.window->GraphWindow(), nullptr) << "the single-record window stays closed";
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w->windowTitle(), Caption(10));
    EXPECT_EQ(w->MultiRecordCount(), 3);
    EXPECT_EQ(FileNames(w->MultiRecords()), (QStringList{f.nameOfRow(0), f.nameOfRow(1), f.nameOfRow(3)}));
    // The records are read in row order, so the last row read (row 3) is left as the current
    // record.
    EXPECT_EQ(f.app.globals.record.FileName, f.nameOfRow(3)) << "the last record read is the current one";

    // The canvas is the drawing of exactly those records.
    std::vector<MeasurementRecord> records;
    // The expected drawing is rebuilt from the files on disk, independently of the window.
    for (int row : {0, 1, 3}) {
        MeasurementRecord r;
        ASSERT_TRUE(LoadDataFile(JoinPath(f.app.data.path(), f.nameOfRow(row)), r));
        // LoadDataFile is given the full path, so the base name is set by hand to match the
        // window's records.
        r.FileName = f.nameOfRow(row);
        records.push_back(r);
    }
    // The expected surface takes its background and text colours from the window's palette, so the
    // comparison holds in either theme.
    const QPalette p = w->palette();
    const QColor bg = p.color(QPalette::Window), fg = p.color(QPalette::WindowText);
    ImageSurface expected(kMultiCanvasWidth, kMultiCanvasHeight, 1.0, Rgb(bg.red(), bg.green(), bg.blue()));
    expected.setTextColour(Rgb(fg.red(), fg.green(), fg.blue()));
    const MultiGraphControls controls = ReadMultiGraphControls(f.tab());
    // DrawMultiGraphCanvas returns the canvas size in twips, and that size must equal what the
    // window reports.
    const QSizeF size = DrawMultiGraphCanvas(expected, records, controls.flags, controls.scale, kMultiViewportWidth,
                                             kMultiViewportHeight);
    EXPECT_EQ(w->CanvasTwips(), size);
    // This is a pixel-exact comparison of the whole canvas.
    EXPECT_TRUE(w->Picture() == expected.image()) << "the window's canvas differs from the drawing of its records";
    const QImage shown = w->PictureForMultiGraph->pixmap().toImage();
    EXPECT_EQ(shown.size(), w->Picture().size());

    // Three records: black, red and green; nothing in the fourth slot's cyan.
    EXPECT_GT(PixelsOf(w->Picture(), RecordColor(1)), 0);
    // RecordColor counts slots from zero here, so slots 1 and 2 belong to the second and third
    // records, and slot 3 must be absent with three records.
    EXPECT_GT(PixelsOf(w->Picture(), RecordColor(2)), 0);
    EXPECT_EQ(PixelsOf(w->Picture(), RecordColor(3)), 0);

    // Close discards the window.
    QPointer<frmMultiGraph> guard(w);
    // Close only schedules the deletion. Flushing DeferredDelete is what lets the QPointer become
    // null.
    w->CommandClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(f.windows().isEmpty());
}

TEST(MultiGraphWindow, ViewGraphAgainReplacesTheOpenWindow)
{
    GraphTabFixture f;
    f.select({0, 1});
    // A QPointer is used because the second View is expected to destroy this window.
    QPointer<frmMultiGraph> first(f.viewGraph());
    ASSERT_FALSE(first.isNull());
    // Row 2 joins the still-ticked rows 0 and 1, which is why the count is 3.
    f.select({2});
    frmMultiGraph *second = f.viewGraph();
    ASSERT_NE(second, nullptr) << "exactly one window stays open";
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second->MultiRecordCount(), 3);
}

TEST(MultiGraphWindow, NothingSelectedOpensNothing)
{
    GraphTabFixture f;
    // With nothing ticked, the click must neither open a window nor show any message.
    f.tab().btnGRAPH1->click();
    EXPECT_TRUE(f.windows().isEmpty());
    EXPECT_EQ(f.app.window->GraphWindow(), nullptr);
    EXPECT_TRUE(f.app.messages.isEmpty());
}

TEST(MultiGraphWindow, UnreadableRecordsAreNamedOnce)
{
    GraphTabFixture f;
    f.select({0, 1, 2});
    // The file is removed after the grid was filled, so the index still names it.
    const QString gone = f.nameOfRow(1);
    ASSERT_TRUE(QFile::remove(f.app.data.file(gone)));
    // As every message of the program: the main window's caption, the error icon.
    auto requests = std::make_shared<std::vector<MessageRequest>>();
    // The handler keeps the whole request, for its kind and title, and copies the text into
    // app.messages.
    SetMessageHandler([&f, requests](const MessageRequest &request) {
        requests->push_back(request);
        f.app.messages << request.text;
        return true;
    });
    frmMultiGraph *w = f.viewGraph();
    ASSERT_NE(w, nullptr);
    // The unreadable record is dropped while the others keep their order.
    EXPECT_EQ(FileNames(w->MultiRecords()), (QStringList{f.nameOfRow(0), f.nameOfRow(2)}));
    ASSERT_EQ(requests->size(), 1u);
    EXPECT_EQ(requests->front().kind, MessageKind::Error);
    EXPECT_EQ(requests->front().title, f.app.window->windowTitle());
    ASSERT_EQ(f.app.messages.size(), 1);
    EXPECT_TRUE(f.app.messages.front().contains(gone));
    // The single message starts with text 6300 and names the missing file.
    EXPECT_TRUE(f.app.messages.front().startsWith(UiText(6300)));

    // With none readable there is nothing to show: the message only.
    w->close();
    f.app.messages.clear();
    // Together with the earlier removal, all three ticked files are now missing.
    for (int row : {0, 2})
        QFile::remove(f.app.data.file(f.nameOfRow(row)));
    f.tab().btnGRAPH1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.windows().isEmpty());
    ASSERT_EQ(f.app.messages.size(), 1);
    // All three missing files are listed in one message rather than one message per file.
    EXPECT_EQ(f.app.messages.front().count(QStringLiteral(".VDF")), 3);
}

TEST(MultiGraphWindow, ScrollingMovesTheCanvasAndResizingKeepsTheButtons)
{
    GraphTabFixture f;
    f.select({0, 1, 2, 3});
    frmMultiGraph *w = f.viewGraph();
    ASSERT_NE(w, nullptr);
    const QSizeF canvas = w->CanvasTwips();
    // The canvas is never smaller than the viewport in either direction.
    EXPECT_GE(canvas.width(), kMultiViewportWidth) << "never narrower than the viewport";
    EXPECT_GE(canvas.height(), kMultiViewportHeight);

    // A small window: both bars scroll over the rest of the canvas.
    w->resize(TwipsToPixels(6000), TwipsToPixels(4000));
    QCoreApplication::processEvents();
    // The viewport size is converted to twips at 15 twips per pixel.
    const double viewW = w->PictureDummy->width() * 15.0, viewH = w->PictureDummy->height() * 15.0;
    ASSERT_TRUE(w->HScroll->isEnabled());
    ASSERT_TRUE(w->VScroll->isEnabled());
    // The range stops one twip short of canvas minus viewport. For example, a 20000-twip canvas
    // with a 6000-twip view gives a maximum of 13999. A tolerance of 1 absorbs rounding.
    EXPECT_NEAR(w->HScroll->maximum(), canvas.width() - viewW - 1, 1);
    EXPECT_NEAR(w->VScroll->maximum(), canvas.height() - viewH - 1, 1);
    EXPECT_EQ(w->HScroll->singleStep(), 1000);
    EXPECT_EQ(w->VScroll->pageStep(), 1000);
    // 1500 twips is 100 pixels, so the canvas moves to x = -100.
    w->HScroll->setValue(1500);
    w->VScroll->setValue(w->VScroll->maximum());
    EXPECT_EQ(w->PictureForMultiGraph->pos(), QPoint(-100, -TwipsToPixels(w->VScroll->maximum())));
    // Buttons in the bottom corners, the bars along the viewport.
    EXPECT_EQ(w->CommandClose->geometry().right() + 1, w->width() - TwipsToPixels(90));
    EXPECT_EQ(w->CommandPrint->x(), TwipsToPixels(90));
    // The bars sit directly above the buttons, with a 90-twip gap.
    EXPECT_EQ(w->HScroll->geometry().bottom() + 1 + TwipsToPixels(90), w->CommandClose->y());
    // The vertical bar sits right against the viewport placeholder.
    EXPECT_EQ(w->VScroll->x(), w->PictureDummy->width());

    // Larger than the canvas: nothing to scroll; the drawing is not redone.
    const QImage before = w->Picture();
    // The window is made 100 pixels larger than the canvas in each direction.
    w->resize(int(canvas.width() / 15) + 100, int(canvas.height() / 15) + 100);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->HScroll->isEnabled());
    EXPECT_FALSE(w->VScroll->isEnabled());
    EXPECT_EQ(w->PictureForMultiGraph->pos(), QPoint(0, 0));
    EXPECT_TRUE(w->Picture() == before);

    // Narrower than the two buttons: widened back.
    w->resize(50, 50);
    QCoreApplication::processEvents();
    EXPECT_GE(w->width(), TwipsToPixels(3180));
    EXPECT_GE(w->height(), TwipsToPixels(1665));
    EXPECT_LT(w->CommandPrint->geometry().right(), w->CommandClose->x());
}

// The wheel over the drawing moves it like the bars do: down and back up,
// sideways with Shift; past the ends it stays at the ends.
TEST(MultiGraphWindow, WheelOverTheDrawingScrollsIt)
{
    GraphTabFixture f;
    f.select({0, 1, 2, 3});
    frmMultiGraph *w = f.viewGraph();
    ASSERT_NE(w, nullptr);
    w->resize(TwipsToPixels(6000), TwipsToPixels(4000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->VScroll->isEnabled());
    ASSERT_TRUE(w->HScroll->isEnabled());

    // Each notch is an angleDelta of -120 on y, which counts as wheel-down. The event is sent
    // straight to the picture label, at a point inside it.
    const auto turn = [w](int notches, Qt::KeyboardModifiers modifiers) {
        QWheelEvent wheel(QPointF(20, 20), w->PictureForMultiGraph->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, -120 * notches), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w->PictureForMultiGraph, &wheel);
    };
    turn(1, Qt::NoModifier);
    // One notch down moves one 1000-twip step, and only on the vertical bar.
    EXPECT_EQ(w->VScroll->value(), 1000);
    EXPECT_EQ(w->HScroll->value(), 0);
    EXPECT_EQ(w->PictureForMultiGraph->pos(), QPoint(0, -TwipsToPixels(1000)));
    turn(-1, Qt::NoModifier);
    EXPECT_EQ(w->VScroll->value(), 0);
    // Three notches up from 0 stay clamped at the top.
    turn(-3, Qt::NoModifier);
    EXPECT_EQ(w->VScroll->value(), 0) << "not above the top";
    // A hundred notches, 100000 twips, go past any maximum, and the value clamps to it.
    turn(100, Qt::NoModifier);
    EXPECT_EQ(w->VScroll->value(), w->VScroll->maximum()) << "not below the bottom";
    // With Shift held, the vertical turn drives the horizontal bar: two notches give 2000 twips.
    turn(2, Qt::ShiftModifier);
    EXPECT_EQ(w->HScroll->value(), 2000);
    EXPECT_EQ(w->PictureForMultiGraph->pos().x(), -TwipsToPixels(2000));
}

namespace {

// Pages land on a recording surface of an A4 landscape printable area; the
// print dialog is looked at and answered by `answer`.
struct RecordedPages {
    // finish always succeeds and discard does nothing, so each printed page stays in its recording
    // for inspection.
    struct Page final : PrintedPage {
        std::shared_ptr<RecordingSurface> recording;
        Surface &surface() override { return *recording; }
        bool finish(PrintError &) override { return true; }
        void discard() override {}
    };
    std::vector<std::shared_ptr<RecordingSurface>> pages;
    // colours runs parallel to pages and holds the colour flag each page was opened with.
    std::vector<bool> colours;

    RecordedPages(AppFixture &app, std::function<void(frmPrint &)> answer)
    {
        // Each page opened appends a new 16000×11000 recording. The opener captures this, which is
        // why the destructor clears it.
        SetPageOpener([this](bool colour, PrintError &) {
            pages.push_back(std::make_shared<RecordingSurface>(TextMetrics::Real, 16000, 11000));
            colours.push_back(colour);
            auto opened = std::make_unique<Page>();
            opened->recording = pages.back();
            return std::unique_ptr<PrintedPage>(std::move(opened));
        });
        // onModal answers the print dialog. An ASSERT failure inside the lambda returns from the
        // lambda only.
        app.onModal = [answer](QDialog &dialog) {
            auto *print = qobject_cast<frmPrint *>(&dialog);
            ASSERT_NE(print, nullptr);
            answer(*print);
        };
    }
    ~RecordedPages() { SetPageOpener({}); }
};

// Counts recorded line calls whose colour equals the given one exactly.
int LinesIn(const RecordingSurface &page, Colour colour)
{
    return int(std::count_if(page.lines().begin(), page.lines().end(),
                             [colour](const auto &l) { return l.colour == colour; }));
}

}  // namespace

TEST(MultiGraphPrint, PrintDrawsTheRecordsAndKeepsTheSharedMargins)
{
    GraphTabFixture f;
    PrintSettings &shared = f.app.globals.print;
    shared.PrintMarginTop = 0.5;
    shared.PrintMarginLeft = 0.75;
    bool marginsLocked = false;
    QStringList boxes;
    // The answer records the two margin boxes and whether both are disabled, ticks colour with
    // Check1, then presses Command3, the button that prints here.
    RecordedPages printed(f.app, [&](frmPrint &d) {
        boxes = QStringList{d.TextMARGIN[0]->text(), d.TextMARGIN[1]->text()};
        marginsLocked = !d.TextMARGIN[0]->isEnabled() && !d.TextMARGIN[1]->isEnabled();
        d.Check1->setChecked(true);
        d.Command3->click();
    });
    f.select({0, 1, 2});
    frmMultiGraph *w = f.viewGraph();
    ASSERT_NE(w, nullptr);
    w->CommandPrint->click();

    // The boxes show "0" and are locked even though the shared settings hold 0.5 and 0.75.
    EXPECT_EQ(boxes, (QStringList{"0", "0"}));
    EXPECT_TRUE(marginsLocked);
    ASSERT_EQ(printed.pages.size(), 1u);
    // The colour tick reaches the page opener.
    EXPECT_TRUE(printed.colours[0]);
    const RecordingSurface &page = *printed.pages[0];
    // With curves ticked, each record colour appears in more than one line; slot 3 stays unused
    // with three records.
    EXPECT_GT(LinesIn(page, RecordColor(1)), 1);
    EXPECT_GT(LinesIn(page, RecordColor(2)), 1);
    EXPECT_EQ(LinesIn(page, RecordColor(3)), 0);
    EXPECT_EQ(f.app.messages, QStringList());
    // Only the colour choice is shared; the other windows keep their margins.
    EXPECT_EQ(shared.PrintInColour, 1);
    EXPECT_EQ(shared.PrintMarginTop, 0.5);
    EXPECT_EQ(shared.PrintMarginLeft, 0.75);

    // The curve choice is read again for each print: with no curve ticked
    // only the colour keys of the table are left in the records' colours.
    for (QCheckBox *box : f.tab().chkCURVE)
        box->setChecked(false);
    w->CommandPrint->click();
    ASSERT_EQ(printed.pages.size(), 2u);
    // Only one line per record colour is left, its key in the table.
    EXPECT_EQ(LinesIn(*printed.pages[1], RecordColor(1)), 1);
    EXPECT_EQ(LinesIn(*printed.pages[1], RecordColor(2)), 1);
    EXPECT_GT(printed.pages[1]->texts().size(), 40u) << "axes, panel and table are still drawn";
}

TEST(MultiGraphPrint, CancelPrintsNothingButKeepsTheColourChoice)
{
    GraphTabFixture f;
    PrintSettings &shared = f.app.globals.print;
    const PrintSettings before = shared;
    // Colour starts off, so the 1 below proves the choice was saved despite Cancel.
    ASSERT_EQ(before.PrintInColour, 0);
    RecordedPages printed(f.app, [](frmPrint &d) {
        d.Check1->setChecked(true);
        // Command4 is the button that cancels the dialog; no page is opened.
        d.Command4->click();
    });
    f.select({0});
    frmMultiGraph *w = f.viewGraph();
    ASSERT_NE(w, nullptr);
    w->CommandPrint->click();
    EXPECT_TRUE(printed.pages.empty());
    EXPECT_EQ(shared.PrintInColour, 1);
    EXPECT_EQ(shared.PrintMarginTop, before.PrintMarginTop);
    EXPECT_EQ(shared.PrintMarginLeft, before.PrintMarginLeft);
    EXPECT_EQ(f.app.messages, QStringList());
}

TEST(MultiGraphPrint, NoPrinterIsReportedAndTheWindowStays)
{
    GraphTabFixture f;
    // The opener fails: it fills the error and returns an empty page pointer.
    SetPageOpener([](bool, PrintError &error) {
        error = {482, QStringLiteral("VT27"), QStringLiteral("No default printer is installed")};
        return std::unique_ptr<PrintedPage>();
    });
    f.app.onModal = [](QDialog &dialog) {
        if (auto *print = qobject_cast<frmPrint *>(&dialog))
            print->Command3->click();
    };
    f.select({0, 1});
    QPointer<frmMultiGraph> w(f.viewGraph());
    ASSERT_FALSE(w.isNull());
    w->CommandPrint->click();
    // The opener is cleared right after the print, so later tests do not reuse it.
    SetPageOpener({});
    ASSERT_EQ(f.app.messages.size(), 1);
    // The message begins with "Number : " and the error number, and it carries the error text.
    EXPECT_TRUE(f.app.messages.front().startsWith(QStringLiteral("Number : 482")));
    EXPECT_TRUE(f.app.messages.front().contains(QStringLiteral("No default printer is installed")));
    // The failure leaves the window open with both of its records.
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w->MultiRecordCount(), 2);
}

TEST(MultiGraphPrint, PrintWritesOneLandscapePage)
{
    GraphTabFixture f;
    const QString pdf = f.app.home.file(QStringLiteral("multi.pdf"));
    // Pages go to a real PDF file through OpenPdfPage.
    SetPageOpener([pdf](bool colour, PrintError &error) { return OpenPdfPage(pdf, colour, error); });
    f.app.onModal = [](QDialog &dialog) {
        if (auto *print = qobject_cast<frmPrint *>(&dialog))
            print->Command3->click();
    };
    f.select({0, 1, 2, 3});
    frmMultiGraph *w = f.viewGraph();
    ASSERT_NE(w, nullptr);
    w->CommandPrint->click();
    SetPageOpener({});
    EXPECT_EQ(f.app.messages, QStringList());
    const QByteArray bytes = f.app.home.read(QStringLiteral("multi.pdf"));
    // The copy only happens when VT27_SCREENSHOT_DIR is set, and it does not affect the checks.
    const QString dir = qEnvironmentVariable("VT27_SCREENSHOT_DIR");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        QFile::copy(pdf, QDir(dir).filePath(QStringLiteral("multigraph-print-en.pdf")));
    ASSERT_FALSE(bytes.isEmpty());
    // The three separators catch "/Type /Page" followed by newline, CR or space, which excludes
    // "/Type /Pages".
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1)
        << "one page";
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")).match(QString::fromLatin1(bytes));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toDouble(), 842, 1) << "A4 landscape";
    EXPECT_NEAR(box.captured(2).toDouble(), 595, 1);
}

using MultiGraphLook = WindowLookTest;

TEST_P(MultiGraphLook, CaptionsFitAndNothingOverlaps)
{
    // GetParam selects the language offset, and the screenshots are named after the parameter.
    GraphTabFixture f(GetParam().offset);
    f.select({0, 1, 2});
    frmMultiGraph *w = f.viewGraph();
    ASSERT_NE(w, nullptr);
    SaveScreenshot(w->grab(), QStringLiteral("multigraph"), GetParam());
    SaveScreenshot(QPixmap::fromImage(w->Picture()), QStringLiteral("multigraph-canvas"), GetParam());
    // Captions must not be clipped, and no control may overlap or cover another.
    EXPECT_EQ(ClippedCaptions(w), QStringList());
    EXPECT_EQ(OverlappingControls(w), QStringList());
    EXPECT_EQ(CoveredControls(w), QStringList());
    EXPECT_EQ(w->CommandPrint->text(), Caption(143));
    EXPECT_EQ(w->CommandClose->text(), Caption(144));
    EXPECT_EQ(w->windowTitle(), Caption(10));
}

// Each look check runs for every language and theme pair in EnglishAndJapanese, named by
// LanguageName.
INSTANTIATE_TEST_SUITE_P(BothLanguagesBothThemes, MultiGraphLook,
                         EnglishAndJapanese(), LanguageName);
