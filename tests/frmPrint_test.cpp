// The print settings dialog and the print command of the graph windows: what
// the dialog shows and hands back, Cancel and the close box printing nothing,
// the page sent through the printer path as a PDF file (one landscape page,
// the graph at the margins, colour or monochrome), and failures reported.
// With VT27_SCREENSHOT_DIR set, a printed page is saved there as PNG.

#include "ui/Dialogs.h"
#include "graph/GraphScale.h"
#include "graph/SingleGraph.h"
#include "ui/frmPrint.h"
#include "common/UiText.h"
#include "support/GraphFixtures.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "support/WindowChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPrinterInfo>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <optional>

using namespace vt27;
using namespace vt27::test;

namespace {

// Answers the dialog with `answer` and restores every seam afterwards.
struct PrintSeams {
    // Called inside the modal handler each time a frmPrint is shown; while empty, the handler
    // leaves the dialog alone.
    std::function<void(frmPrint &)> answer;
    // Texts of every message the command shows, in order; titles are kept in the list below. Tests
    // use them to check that nothing, or exactly one failure, was reported.
    QStringList messages;
    QStringList titles;
    // Only the page openers that tests install increase this, so it stays 0 unless a test's opener
    // runs.
    int pagesOpened = 0;

    PrintSeams()
    {
        // Every modal dialog goes through this handler; a dialog that is not a frmPrint fails the
        // test at once.
        SetModalHandler([this](QDialog &dialog) {
            auto *print = qobject_cast<frmPrint *>(&dialog);
            ASSERT_NE(print, nullptr);
            if (answer)
                answer(*print);
        });
        SetMessageHandler([this](const MessageRequest &request) {
            messages << request.text;
            titles << request.title;
            // Every message request gets false, after its text and title are recorded.
            return false;
        });
    }
    // Clears all three seams and puts the language back to English, so an opener or a Japanese
    // setting does not carry into the next test or loop iteration.
    ~PrintSeams()
    {
        SetModalHandler({});
        SetMessageHandler({});
        SetPageOpener({});
        SetLanguageOffset(kEnglishOffset);
    }
};

// A page that records what the command did with it.
struct FakePage final : PrintedPage {
    // Records the drawing calls on a 16000 by 11000 surface with fixed text metrics, wider than it
    // is tall like a landscape page.
    RecordingSurface recording{TextMetrics::Fixed, 16000, 11000};
    // When false, finish fills the error with number 482, source VT27 and description paper jam,
    // and returns false.
    bool finishResult = true;
    // Flags owned by the test; while null they are not touched.
    bool *finished = nullptr;
    bool *discarded = nullptr;
    Surface &surface() override { return recording; }
    bool finish(PrintError &error) override
    {
        if (finished)
            *finished = true;
        if (!finishResult)
            error = {482, QStringLiteral("VT27"), QStringLiteral("paper jam")};
        return finishResult;
    }
    void discard() override
    {
        if (discarded)
            *discarded = true;
    }
};

// Both start at -1 so a test can tell whether the draw callback ran at all.
struct Offsets {
    int left = -1;
    int top = -1;
};

DrawOnPage RecordOffsets(Offsets &offsets)
{
    // Captures offsets by reference, so the Offsets must outlive the returned callback; the
    // command passes the offsets it draws at, which the tests compare with twip values.
    return [&offsets](Surface &, std::int16_t left, std::int16_t top) {
        offsets.left = left;
        offsets.top = top;
    };
}

// Top margin is box 0 and left is box 1; Command3 is the button these tests use as Print.
void PressPrint(frmPrint &d, const QString &top, const QString &left, bool colour)
{
    d.TextMARGIN[0]->setText(top);
    d.TextMARGIN[1]->setText(left);
    d.Check1->setChecked(colour);
    d.Command3->click();
}

}  // namespace

TEST(PrintDialog, ShowsTheWindowsMarginsInTheLanguagesUnit)
{
    struct Case {
        int language;
        const char *margin;
        const char *unit;
        const char *caption;
    };
    // English shows inches and Japanese millimetres; 0.196875 inch and 5 mm are the same default,
    // since 0.196875 × 1440 = 5 × 56.7 = 283.5 twips.
    for (const Case c : {Case{kEnglishOffset, "0.196875", "inch", "Print Settings"},
                         Case{kJapaneseOffset, "5", "mm", "印刷設定"}}) {
        PrintSeams seams;
        SetLanguageOffset(c.language);
        // The argument is true in the Japanese case; the command writes its results back into this
        // copy.
        PrintSettings copy = DefaultPrintSettings(c.language != kEnglishOffset);
        copy.PrintInColour = 1;
        // Set beforehand so the check after the call shows that Cancel clears it.
        copy.PrintRequested = true;
        QWidget owner;
        QStringList seen;
        // Reads what the dialog shows before Command4, used here as Cancel, closes it; both margin
        // boxes hold the same default.
        seams.answer = [&](frmPrint &d) {
            seen << d.TextMARGIN[0]->text() << d.TextMARGIN[1]->text() << d.Label[2]->text() << d.Label[3]->text()
                 << d.windowTitle() << (d.Check1->isChecked() ? "colour" : "mono");
            EXPECT_TRUE(d.TextMARGIN[0]->isEnabled());
            d.Command4->click();
        };
        // Cancel makes the command return false.
        EXPECT_FALSE(PrintGraphPage(&owner, copy, true, [](Surface &, std::int16_t, std::int16_t) {}));
        EXPECT_EQ(seen, QStringList({c.margin, c.margin, c.unit, c.unit, c.caption, "colour"}));
        EXPECT_FALSE(copy.PrintRequested);
    }
}

TEST(PrintDialog, CancelAndTheCloseBoxPrintNothing)
{
    // Cancel, the close box, and the close box after a margin was edited must all open no page,
    // draw nothing and show no message.
    const std::function<void(frmPrint &)> ways[] = {
        [](frmPrint &d) { d.Command4->click(); },
        [](frmPrint &d) { d.close(); },
        // Print is not remembered once the dialog is closed by its box.
        [](frmPrint &d) {
            d.TextMARGIN[0]->setText(QStringLiteral("1"));
            d.close();
        },
    };
    for (const auto &way : ways) {
        PrintSeams seams;
        // Any open here would mean the command went on to print.
        SetPageOpener([&seams](bool, PrintError &) {
            ++seams.pagesOpened;
            return std::unique_ptr<PrintedPage>(std::make_unique<FakePage>());
        });
        seams.answer = way;
        PrintSettings copy = DefaultPrintSettings(false);
        bool drawn = false;
        QWidget owner;
        EXPECT_FALSE(PrintGraphPage(&owner, copy, true, [&](Surface &, std::int16_t, std::int16_t) { drawn = true; }));
        EXPECT_FALSE(copy.PrintRequested);
        EXPECT_FALSE(drawn);
        EXPECT_EQ(seams.pagesOpened, 0);
        // Closing without printing is not a failure, so no message is shown.
        EXPECT_TRUE(seams.messages.isEmpty());
    }
}

TEST(PrintDialog, PrintLimitsTheTypedMarginsAndDrawsAtTheirOffsets)
{
    struct Case {
        bool japanese;
        const char *top, *left;
        double topRead, leftRead;
        int topTwips, leftTwips;
    };
    // Typed values are held to 5–100 mm or 0.196875–3.9375 inch (283.5–5670 twips). 200 mm becomes
    // 100 mm, 5670 twips; 3 mm is raised to 5 mm, 284 twips; abc is read as 5 mm; 4 inch becomes
    // 3.9375; 0.1 inch becomes 0.196875; 2.5 inch stays, giving 3600 twips.
    const Case cases[] = {
        {true, "200", "20", 100, 20, 5670, 1134},
        {true, "3", "abc", 5, 5, 284, 284},
        {false, "4", "0.1", 3.9375, 0.196875, 5670, 284},
        {false, "1", "2.5", 1, 2.5, 1440, 3600},
    };
    for (const Case &c : cases) {
        PrintSeams seams;
        SetLanguageOffset(c.japanese ? kJapaneseOffset : kEnglishOffset);
        bool colourAsked = false;
        // Records the colour flag passed to the opener; it must follow the checked Check1.
        SetPageOpener([&](bool colour, PrintError &) {
            ++seams.pagesOpened;
            colourAsked = colour;
            return std::unique_ptr<PrintedPage>(std::make_unique<FakePage>());
        });
        seams.answer = [&](frmPrint &d) {
            // The left margin typed and left for the top box; the top one
            // typed and Print pressed at once, its box still focused.
            QApplication::setActiveWindow(&d);
            d.TextMARGIN[1]->setFocus();
            d.TextMARGIN[1]->setText(QString::fromLatin1(c.left));
            d.TextMARGIN[0]->setFocus();
            d.TextMARGIN[0]->setText(QString::fromLatin1(c.top));
            d.Check1->setChecked(true);
            d.Command3->click();
        };
        PrintSettings copy = DefaultPrintSettings(c.japanese);
        Offsets offsets;
        QWidget owner;
        // The offsets handed to the callback are the read margins in whole twips, with 283.5
        // rounded to 284.
        EXPECT_TRUE(PrintGraphPage(&owner, copy, true, RecordOffsets(offsets))) << c.top;
        EXPECT_EQ(seams.pagesOpened, 1);
        EXPECT_TRUE(colourAsked);
        EXPECT_TRUE(copy.PrintRequested);
        EXPECT_EQ(copy.PrintInColour, 1);
        EXPECT_DOUBLE_EQ(copy.PrintMarginTop, c.topRead) << c.top;
        EXPECT_DOUBLE_EQ(copy.PrintMarginLeft, c.leftRead) << c.left;
        EXPECT_EQ(offsets.top, c.topTwips) << c.top;
        EXPECT_EQ(offsets.left, c.leftTwips) << c.left;
    }
}

namespace {
// The bounding box of the dark pixels of an image.
QRect InkBox(const QImage &image, int threshold = 160)
{
    // QRect's |= takes the union, and a null box takes the first dark pixel as it is, so an image
    // without dark pixels gives an empty rect.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < threshold)
                box |= QRect(x, y, 1, 1);
    return box;
}
}  // namespace

// On a dark theme the preview's rectangle is drawn light, in the window-text
// colour; black would vanish on the dark window colour.
TEST(PrintDialog, PreviewRectangleVisibleOnADarkTheme)
{
    // A dark palette is in force for as long as this object lives.
    DarkTheme dark;
    // Built directly, without an owner, outside the print command.
    frmPrint d(nullptr, 56.7);
    d.TextMARGIN[0]->setText(QStringLiteral("20"));
    d.TextMARGIN[1]->setText(QStringLiteral("20"));
    d.DrawMarginPreview();
    const QImage preview = d.Preview();
    // Counts pixels lighter than grey 160; more than 100 means the outline shows against the dark
    // window colour.
    int light = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            light += qGray(preview.pixel(x, y)) > 160;
    EXPECT_GT(light, 100);
}

TEST(PrintDialog, PreviewShowsTheMarginsOrFillsThePageWhenTheyCannotBeSet)
{
    PrintSeams seams;
    // Japanese, so the margins are read in millimetres.
    SetLanguageOffset(kJapaneseOffset);
    PrintSettings copy = DefaultPrintSettings(true);
    copy.PrintMarginTop = 50;
    copy.PrintMarginLeft = 20;
    QWidget owner;
    std::optional<QRect> shown, fixed;
    QSize inner;
    seams.answer = [&](frmPrint &d) {
        // The picture's inner size, for the proportional width and height checks below.
        inner = d.Picture1->contentsRect().size();
        shown = InkBox(d.Preview());
        // From here the margins cannot be set: both boxes and every label go disabled while the
        // colour box stays enabled.
        d.AllowSetMargin(false);
        EXPECT_FALSE(d.TextMARGIN[0]->isEnabled());
        EXPECT_FALSE(d.TextMARGIN[1]->isEnabled());
        for (QLabel *label : d.Label)
            EXPECT_FALSE(label->isEnabled());
        EXPECT_TRUE(d.Check1->isEnabled());
        d.TextMARGIN[0]->setText(QStringLiteral("5"));
        d.TextMARGIN[1]->setText(QStringLiteral("5"));
        d.DrawMarginPreview();
        fixed = InkBox(d.Preview());
        d.Command4->click();
    };
    // No draw callback is needed because Cancel is pressed; the return value is not checked here.
    PrintGraphPage(&owner, copy, true, {});
    ASSERT_TRUE(shown && fixed);
    // A tenth of 20 mm and 50 mm, in 15-twip pixels: 7.6 and 18.9; the
    // outline's pen adds up to a pixel on each side.
    EXPECT_NEAR(shown->left(), 7.6, 1.0);
    EXPECT_NEAR(shown->top(), 18.9, 1.0);
    EXPECT_NEAR(shown->width(), 0.7 * inner.width(), 2.5);
    EXPECT_NEAR(shown->height(), 0.7 * inner.height(), 2.5);
    // 5 mm is 1.9 pixels.
    EXPECT_NEAR(fixed->left(), 1.9, 1.0);
    // The left edge follows the 5 mm margin while the right edge stays near the picture's border,
    // so the width loses about the 1.9 pixel offset.
    EXPECT_NEAR(fixed->width(), 0.99 * inner.width() - 1.9, 2.5) << "clipped at the picture's edge";
}

TEST(PrintDialog, MarginsThatCannotBeSetAreReadBackAsTheOwnerPutThem)
{
    PrintSeams seams;
    Offsets offsets;
    SetPageOpener([](bool, PrintError &) { return std::unique_ptr<PrintedPage>(std::make_unique<FakePage>()); });
    // Print is pressed without touching the boxes, so the margins come from the settings the owner
    // passed.
    seams.answer = [](frmPrint &d) { d.Command3->click(); };
    PrintSettings copy = DefaultPrintSettings(false);
    copy.PrintMarginLeft = 1;
    QWidget owner;
    // With false the margins cannot be set: the owner's 1 inch left gives 1440 twips, and the
    // default top of 0.196875 inch gives 284.
    EXPECT_TRUE(PrintGraphPage(&owner, copy, false, RecordOffsets(offsets)));
    EXPECT_EQ(offsets.left, 1440);
    EXPECT_EQ(offsets.top, 284);
}

TEST(PrintCommand, FailuresAreShownAsSystemErrorsAndTheHalfPageIsDropped)
{
    // No page at all (no printer).
    {
        PrintSeams seams;
        // No page and a filled error, which the command must turn into one message.
        SetPageOpener([](bool, PrintError &error) {
            error = {482, QStringLiteral("VT27"), QStringLiteral("No default printer is installed")};
            return std::unique_ptr<PrintedPage>();
        });
        seams.answer = [](frmPrint &d) { d.Command3->click(); };
        PrintSettings copy = DefaultPrintSettings(false);
        bool drawn = false;
        QWidget owner;
        EXPECT_FALSE(PrintGraphPage(&owner, copy, true, [&](Surface &, std::int16_t, std::int16_t) { drawn = true; }));
        EXPECT_FALSE(drawn);
        EXPECT_EQ(seams.titles, QStringList({"システムエラー"}));
        // Number, source and description each go on their own line.
        EXPECT_EQ(seams.messages,
                  QStringList({"Number : 482\nSource : VT27\nDescription : No default printer is installed"}));
        // The Print choice is kept even though no page could be opened.
        EXPECT_TRUE(copy.PrintRequested);
    }
    // The page could not be sent.
    {
        PrintSeams seams;
        bool finished = false, discarded = false;
        // finish fails on this page, and the test then requires that both finish and discard were
        // called.
        SetPageOpener([&](bool, PrintError &) {
            auto page = std::make_unique<FakePage>();
            page->finishResult = false;
            page->finished = &finished;
            page->discarded = &discarded;
            return std::unique_ptr<PrintedPage>(std::move(page));
        });
        seams.answer = [](frmPrint &d) { d.Command3->click(); };
        PrintSettings copy = DefaultPrintSettings(true);
        QWidget owner;
        EXPECT_FALSE(PrintGraphPage(&owner, copy, true, [](Surface &, std::int16_t, std::int16_t) {}));
        EXPECT_TRUE(finished);
        EXPECT_TRUE(discarded);
        EXPECT_EQ(seams.messages, QStringList({"Number : 482\nSource : VT27\nDescription : paper jam"}));
    }
}

TEST(PrintCommand, APageThatCannotBeWrittenIsAFailureNotASilentSuccess)
{
    PrintSeams seams;
    TempDir dir;
    // The missing folder is never created, so the PDF cannot be written there.
    const QString path = dir.file(QStringLiteral("missing/page.pdf"));
    SetPageOpener([path](bool colour, PrintError &error) { return OpenPdfPage(path, colour, error); });
    seams.answer = [](frmPrint &d) { d.Command3->click(); };
    PrintSettings copy = DefaultPrintSettings(false);
    bool drawn = false;
    QWidget owner;
    EXPECT_FALSE(PrintGraphPage(&owner, copy, true, [&](Surface &, std::int16_t, std::int16_t) { drawn = true; }));
    // The callback not running shows that the command stops before drawing when no page is opened.
    EXPECT_FALSE(drawn);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].startsWith("Number : 482\nSource : VT27\nDescription : ")) << seams.messages[0].toStdString();
    // No file is left at the path after the failure.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PrintCommand, PrintPdfVariableSendsThePrinterPageToAFile)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("page.pdf"));
    // Saved so the variable can be put back; it is restored before any assertion, so a failed
    // check cannot leave it set for later tests.
    const QByteArray before = qgetenv("VT27_PRINT_PDF");
    qputenv("VT27_PRINT_PDF", path.toLocal8Bit());
    PrintError error;
    std::unique_ptr<PrintedPage> page = OpenPrinterPage(false, error);
    if (before.isEmpty())
        qunsetenv("VT27_PRINT_PDF");
    else
        qputenv("VT27_PRINT_PDF", before);
    ASSERT_NE(page, nullptr);
    EXPECT_GT(page->surface().width(), page->surface().height()) << "landscape";
    // A diagonal from the corner to 1440,1440 gives the page some content.
    page->surface().line(0, 0, 1440, 1440, 0);
    EXPECT_TRUE(page->finish(error));
    // A PDF file begins with the %PDF header.
    EXPECT_TRUE(dir.read(QStringLiteral("page.pdf")).startsWith("%PDF"));
}

TEST(PrintCommand, WithoutADefaultPrinterTheUserIsToldAndNothingIsWritten)
{
    // With the variable set, OpenPrinterPage writes a PDF file, as the test above shows, so the
    // no-printer case cannot be seen.
    if (!qEnvironmentVariableIsEmpty("VT27_PRINT_PDF"))
        GTEST_SKIP() << "pages go to a PDF file here";
    PrintError error;
    // Only where no printer is set up: elsewhere this would print a page.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a default printer is installed";
    EXPECT_EQ(OpenPrinterPage(true, error), nullptr);
    EXPECT_EQ(error.number, 482);
    EXPECT_FALSE(error.description.isEmpty());
}

namespace {

// The first page of a PDF file as an image, or a null image without pdftoppm.
QImage Rasterize(const QString &pdf, int dpi)
{
    QProcess p;
    // -singlefile converts only the first page and writes it to the output root plus .png, hence
    // the name pdf + .r.png below.
    p.start(QStringLiteral("pdftoppm"), {"-r", QString::number(dpi), "-png", "-singlefile", pdf, pdf + ".r"});
    // If pdftoppm cannot be started, waitForFinished returns false, so the caller gets a null
    // image and skips.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(pdf + ".r.png");
}

QString PdfInfo(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    // Empty output when pdfinfo does not finish; callers take that as poppler-utils being absent.
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int ColouredPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as coloured when its largest and smallest channels differ by more
            // than 60; black, white and greys have nearly equal channels.
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60)
                ++n;
        }
    return n;
}

// Prints the graph of a record through the printer path into a PDF file.
void PrintRecordToPdf(const QString &path, const char *top, const char *left, bool colour)
{
    PrintSeams seams;
    // Pages go through OpenPdfPage into path, with whatever colour flag the command passes.
    SetPageOpener([path](bool c, PrintError &error) { return OpenPdfPage(path, c, error); });
    seams.answer = [&](frmPrint &d) { PressPrint(d, top, left, colour); };
    SingleGraphInput input;
    input.record = MakeCurveRecord(21.7, 5.3);
    input.scale = MakeGraphScale(input.record);
    PrintSettings copy = DefaultPrintSettings(true);
    QWidget owner;
    // The graph is drawn at the offsets the command passes, so the typed margins show as its
    // position on the page.
    ASSERT_TRUE(PrintGraphPage(&owner, copy, true, [&](Surface &s, std::int16_t l, std::int16_t t) {
        DrawGraph(s, input, false, l, t);
    }));
    // Any message here means the print failed.
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.messages.join(" | ").toStdString();
}

}  // namespace

TEST(PrintCommand, OneLandscapePageWithTheGraphAtTheMargins)
{
    TempDir dir;
    // Near uses 10 mm for both margins; far uses 40 mm top and 60 mm left.
    PrintRecordToPdf(dir.file("near.pdf"), "10", "10", true);
    PrintRecordToPdf(dir.file("far.pdf"), "40", "60", true);
    const QString info = PdfInfo(dir.file("near.pdf"));
    if (info.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    // Exactly one page in the file.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)").match(info);
    ASSERT_TRUE(size.hasMatch());
    // Width greater than height, in points.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";

    // At 72 dots an inch a millimetre is 2.835 dots.
    const QImage near = Rasterize(dir.file("near.pdf"), 72);
    const QImage far = Rasterize(dir.file("far.pdf"), 72);
    ASSERT_FALSE(near.isNull());
    if (const QString shots = qEnvironmentVariable("VT27_SCREENSHOT_DIR"); !shots.isEmpty())
        Rasterize(dir.file("near.pdf"), 100).save(shots + "/printed-page.png");
    const QRect a = InkBox(near), b = InkBox(far);
    ASSERT_FALSE(a.isEmpty());
    // Nothing lies above or left of the margins, and the graph moves with them.
    EXPECT_GE(a.left(), 10 * 2.835 - 1);
    EXPECT_GE(a.top(), 10 * 2.835 - 1);
    // Left grows by 60 − 10 = 50 mm, or 141.75 dots, and top by 40 − 10 = 30 mm, or 85.05 dots.
    // Equal widths show the graph was moved, not scaled.
    EXPECT_NEAR(b.left() - a.left(), 50 * 2.835, 2);
    EXPECT_NEAR(b.top() - a.top(), 30 * 2.835, 2);
    EXPECT_NEAR(b.width(), a.width(), 2);
}

TEST(PrintCommand, ColourOrMonochromeAsTheBoxSays)
{
    TempDir dir;
    PrintRecordToPdf(dir.file("colour.pdf"), "5", "5", true);
    // Same margins; only the colour box differs.
    PrintRecordToPdf(dir.file("mono.pdf"), "5", "5", false);
    const QImage colour = Rasterize(dir.file("colour.pdf"), 72);
    const QImage mono = Rasterize(dir.file("mono.pdf"), 72);
    if (colour.isNull())
        GTEST_SKIP() << "poppler-utils not installed";
    EXPECT_GT(ColouredPixels(colour), 50) << "the P-V curve is green";
    // Monochrome must leave no pixel whose channels differ by more than 60.
    EXPECT_EQ(ColouredPixels(mono), 0);
}
