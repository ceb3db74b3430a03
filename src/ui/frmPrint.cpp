/*
 * Builds the print settings dialog and runs the graph print command. The dialog holds two margin
 * boxes, a colour check and a preview picture. The preview is redrawn on show, when a margin box
 * loses focus and when margin editing is switched. PrintGraphPage fills the dialog from a window's
 * settings and runs it modally. It then copies the boxes back and, when Print was chosen, gets one
 * page from the test opener or from OpenPrinterPage. The graph is drawn on that page and the page
 * is finished; a failure discards the page and shows an error message. PrinterPage ties a QPrinter
 * to a PainterSurface in twips.
 */
#include "ui/frmPrint.h"

#include "ui/FullAreaButtons.h"
#include "ui/BoxBehaviour.h"
#include "ui/DialogFrame.h"
#include "ui/Dialogs.h"
#include "ui/LocalizeForm.h"
#include "ui/WindowColours.h"
#include "surface/ImageSurface.h"
#include "graph/PrintMargins.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>

namespace vt27 {

namespace {
// The preview's sunken border, in pixels on each side.
constexpr int kPreviewBorder = 2;
}  // namespace

frmPrint::frmPrint(QWidget *owner, double twipsPerUnit) : QDialog(owner), m_twipsPerUnit(twipsPerUnit)
{
    // The designed buttons end below the designed outer height: the client
    // area is made to hold them with the designed gap under them.
    SetupFixedDialog(this, 4710, 1560 + 495 + 120 + kFrameHeightTwips);
    ApplyDesignFont(this);
    SetTextId(this, 5000);

    Picture1 = new QLabel(this);
    Picture1->setGeometry(TwipsRect(120, 240, 1695, 1215));
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // contentsRect excludes this 2-pixel border, so innerWidth and innerHeight measure only the
    // area inside it.
    Picture1->setLineWidth(kPreviewBorder);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Frame1: borderless, only a holder of the margin controls.
    auto *frame = new QWidget(this);
    frame->setGeometry(TwipsRect(2040, 120, 2535, 1215));
    // The boxes are wider than designed, the unit labels narrower: the
    // designed box hides the leading 0 of "0.196875".
    constexpr double boxLeft = 1140, boxWidth = 960, unitLeft = 2160, unitWidth = 375;
    // Label 0 and 1 are the captions; Label 2 and 3 are the unit labels, which share text id 5010.
    Label[0] = TaggedLabel(frame, 5001, TwipsRect(120, 248, 975, 255));
    TextMARGIN[0] = new QLineEdit(frame);
    TextMARGIN[0]->setGeometry(TwipsRect(boxLeft, 240, boxWidth, 270));
    Label[2] = TaggedLabel(frame, 5010, TwipsRect(unitLeft, 248, unitWidth, 255));
    Label[1] = TaggedLabel(frame, 5002, TwipsRect(120, 608, 975, 255));
    TextMARGIN[1] = new QLineEdit(frame);
    TextMARGIN[1]->setGeometry(TwipsRect(boxLeft, 600, boxWidth, 270));
    Label[3] = TaggedLabel(frame, 5010, TwipsRect(unitLeft, 608, unitWidth, 255));
    Check1 = Tagged<CheckBox>(frame, 5003, TwipsRect(120, 960, 2175, 255));

    Command3 = Tagged<QPushButton>(this, 143, TwipsRect(1440, 1560, 1455, 495));
    Command4 = Tagged<QPushButton>(this, 32, TwipsRect(3120, 1560, 1455, 495));

    for (QLineEdit *box : TextMARGIN) {
        SelectAllOnFocus(box);
        // One handler: the limit first, then the preview from the limited text.
        OnFocusLoss(box, [this, box] {
            // The text is replaced only when limiting changed it, so an unchanged box is not
            // rewritten.
            const QString limited = LimitMarginText(box->text(), m_twipsPerUnit);
            if (limited != box->text())
                SetBoxText(box, limited);
            DrawMarginPreview();
        });
    }
    connect(Command3, &QPushButton::clicked, this, [this] {
        // Print by Enter leaves the focus in a box: its limit still applies.
        ApplyFocusLossRules(this);
        finish(true);
    });
    connect(Command4, &QPushButton::clicked, this, [this] { finish(false); });
    // Enter triggers Print, which is why the Print handler applies the focus-loss rules itself.
    SetEnterButton(this, Command3);

    LocalizeForm(this);
    DrawMarginPreview();
    // IsPrint starts false, so a dialog closed without a button counts as no print.
    m_isPrint = false;
}

frmPrint::~frmPrint()
{
    // The focus-loss handlers capture this, so they are dropped while the dialog is still whole.
    DropFocusHandlers(this);
}

void frmPrint::AllowSetMargin(bool allow)
{
    m_allowSetMargin = allow;
    // The colour check box is not in this list, so it stays usable when margins are locked.
    for (QWidget *w : {static_cast<QWidget *>(TextMARGIN[0]), static_cast<QWidget *>(TextMARGIN[1]),
                       static_cast<QWidget *>(Label[0]), static_cast<QWidget *>(Label[1]),
                       static_cast<QWidget *>(Label[2]), static_cast<QWidget *>(Label[3])})
        w->setEnabled(allow);
    // MarginPreviewRect depends on m_allowSetMargin, so the preview is redrawn at once.
    DrawMarginPreview();
}

double frmPrint::innerWidth() const
{
    // Pixels are converted to twips at 15 per pixel (1440 / 96): a 100-pixel-wide area gives 1500
    // twips.
    return Picture1->contentsRect().width() * 15.0;
}

double frmPrint::innerHeight() const
{
    return Picture1->contentsRect().height() * 15.0;
}

void frmPrint::DrawMarginPreview()
{
    // The device pixel ratio keeps the image sharp on high-density screens; before the dialog has
    // a screen, 1.0 is used.
    const qreal ratio = screen() ? screen()->devicePixelRatio() : 1.0;
    ImageSurface surface(innerWidth(), innerHeight(), ratio, WindowColour(*this, QPalette::Window));
    // The rectangle comes from the boxes' current texts, not from saved settings, so the preview
    // follows what is typed.
    const PreviewRect r = MarginPreviewRect(TextMARGIN[0]->text(), TextMARGIN[1]->text(), m_twipsPerUnit,
                                            innerWidth(), innerHeight(), m_allowSetMargin);
    // Black on a light theme; light on a dark one, where black would vanish.
    surface.box(r.x, r.y, r.x + r.width, r.y + r.height, WindowColour(*this, QPalette::WindowText));
    // The image is kept so Preview() returns what was drawn last.
    m_preview = surface.image();
    Picture1->setPixmap(QPixmap::fromImage(m_preview));
}

void frmPrint::showEvent(QShowEvent *event)
{
    // The owner fills the boxes after loading: show their margins.
    DrawMarginPreview();
    QDialog::showEvent(event);
}

void frmPrint::closeEvent(QCloseEvent *event)
{
    // The close box is Cancel.
    m_isPrint = false;
    QDialog::closeEvent(event);
}

void frmPrint::finish(bool print)
{
    // The flag is set before the dialog closes; PrintGraphPage reads it through IsPrint after
    // ExecModal returns.
    m_isPrint = print;
    if (print)
        accept();
    else
        reject();
}

// --- The print command -----------------------------------------------------

namespace {

// Every printer failure built in this file carries this number and the source below.
constexpr int kPrinterErrorNumber = 482;
const QString kErrorSource = QStringLiteral("VT27");

PrintError PrinterError(const QString &description)
{
    return {kPrinterErrorNumber, kErrorSource, description};
}

// A page on a QPrinter: the system's printer or its PDF stand-in.
class PrinterPage final : public PrintedPage {
public:
    explicit PrinterPage(std::unique_ptr<QPrinter> printer, bool colour) : m_printer(std::move(printer))
    {
        // Twips from the printable area's corner; pen widths in printer dots.
        const QRectF area = m_printer->pageLayout().paintRect(QPageLayout::Inch);
        m_surface = std::make_unique<PainterSurface>(m_printer.get(), area.width() * kTwipsPerInch,
                                                     area.height() * kTwipsPerInch,
                                                     kTwipsPerInch / m_printer->resolution());
        m_surface->setMonochrome(!colour);
    }
    ~PrinterPage() override
    {
        // A page destroyed before finish is aborted, so it is never printed half-drawn.
        if (m_surface->isActive())
            discard();
    }

    // The page counts as started only when the surface became active on the printer.
    bool started() const { return m_surface->isActive(); }
    Surface &surface() override { return *m_surface; }
    bool finish(PrintError &error) override
    {
        // end() reports whether the surface was active. Sending fails if it was not, or if the
        // printer reports an error state.
        const bool wasActive = m_surface->end();
        if (!wasActive || m_printer->printerState() == QPrinter::Error) {
            error = PrinterError(QStringLiteral("The page could not be sent to the printer"));
            return false;
        }
        return true;
    }
    void discard() override
    {
        // Abort is only called while the surface is still active; end() then closes the surface
        // either way.
        if (m_surface->isActive())
            m_printer->abort();
        m_surface->end();
    }

private:
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<PainterSurface> m_surface;
};

std::unique_ptr<PrintedPage> StartPage(std::unique_ptr<QPrinter> printer, bool colour, PrintError &error)
{
    // Orientation is set before the page is built, because the PrinterPage constructor reads the
    // page layout's paint rectangle.
    printer->setPageOrientation(QPageLayout::Landscape);
    printer->setColorMode(colour ? QPrinter::Color : QPrinter::GrayScale);
    auto page = std::make_unique<PrinterPage>(std::move(printer), colour);
    if (!page->started()) {
        error = PrinterError(QStringLiteral("The printer could not start a page"));
        return nullptr;
    }
    return page;
}

PageOpener &CurrentOpener()
{
    // A function-local static that stays empty until SetPageOpener is called; while empty,
    // PrintGraphPage uses OpenPrinterPage.
    static PageOpener opener;
    return opener;
}

}  // namespace

std::unique_ptr<PrintedPage> OpenPdfPage(const QString &path, bool colour, PrintError &error)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    // The PDF is rendered at 600 dots per inch, so pen widths come out as 2.4 twips per dot.
    printer->setResolution(600);
    // A paper sheet without unprintable edges: the margins count from the edge.
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    printer->setCreator(QStringLiteral("VT-27"));
    return StartPage(std::move(printer), colour, error);
}

std::unique_ptr<PrintedPage> OpenPrinterPage(bool colour, PrintError &error)
{
    // A non-empty VT27_PRINT_PDF sends the page to that PDF file instead of the default printer.
    const QString pdf = qEnvironmentVariable("VT27_PRINT_PDF");
    if (!pdf.isEmpty())
        return OpenPdfPage(pdf, colour, error);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // A null default printer means none is installed; the error is filled and no page is returned.
    if (info.isNull()) {
        error = PrinterError(QStringLiteral("No default printer is installed"));
        return nullptr;
    }
    return StartPage(std::make_unique<QPrinter>(info, QPrinter::HighResolution), colour, error);
}

void SetPageOpener(PageOpener opener)
{
    CurrentOpener() = std::move(opener);
}

bool PrintGraphPage(QWidget *owner, PrintSettings &windowCopy, bool allowSetMargin, const DrawOnPage &draw)
{
    {
        frmPrint dialog(owner, windowCopy.TwipsPerUnit);
        SetBoxText(dialog.TextMARGIN[0], MarginText(windowCopy.PrintMarginTop));
        SetBoxText(dialog.TextMARGIN[1], MarginText(windowCopy.PrintMarginLeft));
        dialog.Check1->setChecked(windowCopy.PrintInColour != 0);
        if (!allowSetMargin)
            dialog.AllowSetMargin(false);
        // Cleared before the dialog runs, so the copy never keeps an earlier print request.
        windowCopy.PrintRequested = false;

        ExecModal(dialog);

        // Margins and colour are read back after Cancel too, so edits are kept even when nothing
        // prints.
        windowCopy.PrintMarginTop = MarginValue(dialog.TextMARGIN[0]->text());
        windowCopy.PrintMarginLeft = MarginValue(dialog.TextMARGIN[1]->text());
        windowCopy.PrintInColour = dialog.Check1->isChecked() ? 1 : 0;
        windowCopy.PrintRequested = dialog.IsPrint();
    }
    if (!windowCopy.PrintRequested)
        return false;

    PrintError error;
    const bool colour = windowCopy.PrintInColour != 0;
    // A test opener, when set, takes the place of the real printer path.
    std::unique_ptr<PrintedPage> page =
        CurrentOpener() ? CurrentOpener()(colour, error) : OpenPrinterPage(colour, error);
    bool sent = false;
    if (page) {
        // The boxes are ordered top, left, but DrawOnPage takes the left offset first, then the
        // top.
        draw(page->surface(), MarginOffsetTwips(windowCopy.PrintMarginLeft, windowCopy.TwipsPerUnit),
             MarginOffsetTwips(windowCopy.PrintMarginTop, windowCopy.TwipsPerUnit));
        sent = page->finish(error);
        if (!sent)
            page->discard();
    }
    if (!sent) {
        // Number 0 means nothing filled the error, for example an opener that returned no page
        // silently; the generic text is used then.
        if (error.number == 0)
            error = PrinterError(QStringLiteral("The page could not be printed"));
        // The message shows three lines, for example "Number : 482", "Source : VT27" and
        // "Description : No default printer is installed".
        ShowMessage(owner, {MessageKind::Error, QStringLiteral("システムエラー"),
                            QStringLiteral("Number : %1\nSource : %2\nDescription : %3")
                                .arg(error.number)
                                .arg(error.source, error.description)});
    }
    return sent;
}

}  // namespace vt27
