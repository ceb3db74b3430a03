/*
 * Shows several measurement records superimposed in one scrollable dialog. The constructor builds
 * the controls at designed twip places, then layOut fits them to the window and draw renders all
 * records once onto an image, shown by a label inside the PictureDummy viewport. Scrolling moves
 * that label to negative offsets, with bar values in twips; resizing reruns layOut, and the wheel
 * over the picture is routed to the bars. Curve flags and manual scale are read through the stored
 * reader at each draw and print, and OpenMultiGraph replaces any earlier window with a new one.
 */
#include "ui/frmMultiGraph.h"

#include "ui/Dialogs.h"
#include "ui/LocalizeForm.h"
#include "ui/WindowColours.h"
#include "ui/Twips.h"
#include "graph/MultiGraph.h"
#include "surface/ImageSurface.h"
#include "ui/frmPrint.h"
#include "app/AppGlobals.h"
#include "ui/frmMainListTabs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace vt27 {

namespace {
// Twips of the client area; one pixel is 15 twips.
double PixelsToTwips(int pixels)
{
    return pixels * kTwipsPerScreenPixel;
}

// The client size that puts every control at its designed place: the
// viewport 12600 x 8055 with its bars, the buttons' row below.
constexpr double kDesignClientWidth = kMultiViewportWidth + kMultiScrollBarThickness;
constexpr double kDesignClientHeight = 8400 + kMultiButtonHeight + 90;
}  // namespace

frmMultiGraph::frmMultiGraph(QWidget *owner, std::vector<MeasurementRecord> records, ControlsReader readControls,
                             PrintSettings &sharedPrint)
    : QDialog(owner), m_records(std::move(records)), m_readControls(std::move(readControls)),
      m_sharedPrint(sharedPrint)
{
    // Records beyond kMaxMultiRecords are dropped, so drawing and printing see at most that many.
    if (m_records.size() > std::size_t(kMaxMultiRecords))
        m_records.resize(std::size_t(kMaxMultiRecords));
    // A sizable window without a minimise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    ApplyDesignFont(this);
    SetTextId(this, 10);

    PictureDummy = new QWidget(this);
    PictureDummy->setGeometry(TwipsRect(0, 0, kMultiViewportWidth, kMultiViewportHeight));
    PictureForMultiGraph = new QLabel(PictureDummy);
    PictureForMultiGraph->setGeometry(TwipsRect(0, 0, kMultiCanvasWidth, kMultiCanvasHeight));
    PictureForMultiGraph->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HScroll = new QScrollBar(Qt::Horizontal, this);
    HScroll->setGeometry(TwipsRect(0, 8040, kMultiViewportWidth, kMultiScrollBarThickness));
    VScroll = new QScrollBar(Qt::Vertical, this);
    VScroll->setGeometry(TwipsRect(kMultiViewportWidth, 0, kMultiScrollBarThickness, kMultiViewportHeight));
    for (QScrollBar *bar : {HScroll, VScroll}) {
        // Bar values are in twips, since scrolled converts them to pixels; one step and one page
        // are the same distance.
        bar->setSingleStep(int(kMultiScrollStep));
        bar->setPageStep(int(kMultiScrollStep));
        connect(bar, &QScrollBar::valueChanged, this, &frmMultiGraph::scrolled);
    }
    CommandPrint = Tagged<QPushButton>(this, 143, TwipsRect(120, 8400, kMultiButtonWidth, kMultiButtonHeight));
    CommandClose = Tagged<QPushButton>(this, 144, TwipsRect(11280, 8400, kMultiButtonWidth, kMultiButtonHeight));
    connect(CommandPrint, &QPushButton::clicked, this, &frmMultiGraph::CommandPrint_Click);
    connect(CommandClose, &QPushButton::clicked, this, &QDialog::close);
    // The wheel over the drawing scrolls it, as over the bars.
    PictureDummy->installEventFilter(this);
    PictureForMultiGraph->installEventFilter(this);
    LocalizeForm(this);

    const QSizeF least = MinimumMultiGraphClient();
    setMinimumSize(TwipsToPixels(least.width()), TwipsToPixels(least.height()));
    resize(TwipsToPixels(kDesignClientWidth), TwipsToPixels(kDesignClientHeight));
    // layOut runs before draw because draw sizes the canvas from the viewport that layOut has just
    // placed.
    layOut();
    draw();
}

void frmMultiGraph::draw()
{
    // The image is made at the screen's pixel ratio, 1 when the window has no screen yet, so it
    // stays sharp on high-density displays.
    const qreal ratio = screen() ? screen()->devicePixelRatio() : 1.0;
    ImageSurface surface(kMultiCanvasWidth, kMultiCanvasHeight, ratio, WindowColour(*this, QPalette::Window));
    surface.setTextColour(WindowColour(*this, QPalette::WindowText));
    const MultiGraphControls controls = m_readControls ? m_readControls() : MultiGraphControls{};
    // The canvas is at least as large as the viewport it opens in.
    m_canvas = DrawMultiGraphCanvas(surface, m_records, controls.flags, controls.scale,
                                    PixelsToTwips(PictureDummy->width()), PixelsToTwips(PictureDummy->height()));
    m_picture = surface.image();
    PictureForMultiGraph->setPixmap(QPixmap::fromImage(m_picture));
    // The label is sized in pixels from the canvas twips, rounded up: a canvas 12615 twips wide
    // gives 841 pixels.
    PictureForMultiGraph->setGeometry(0, 0, int(std::ceil(m_canvas.width() / kTwipsPerScreenPixel)),
                                      int(std::ceil(m_canvas.height() / kTwipsPerScreenPixel)));
    UpdateScrollBars();
}

void frmMultiGraph::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layOut();
}

bool frmMultiGraph::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && (watched == PictureDummy || watched == PictureForMultiGraph)) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Sideways with a horizontal wheel or with Shift held.
        const bool sideways =
            wheel->angleDelta().x() != 0 || wheel->modifiers().testFlag(Qt::ShiftModifier);
        QScrollBar *bar = sideways ? HScroll : VScroll;
        if (bar->isEnabled()) {
            const QPoint delta = wheel->angleDelta();
            // With Shift held and only a vertical wheel, its y movement scrolls sideways instead.
            const int steps = sideways ? (delta.x() != 0 ? delta.x() : delta.y()) : delta.y();
            // One small change a notch (120 eighths of a degree), away from the top when turned down.
            bar->setValue(bar->value() - steps * bar->singleStep() / 120);
        }
        // The wheel event is consumed even when the bar is disabled, so it never reaches the
        // dialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmMultiGraph::layOut()
{
    // LayOutMultiGraph either asks the window to grow to growTo or gives a twip rectangle for each
    // button, the viewport and both bars.
    const MultiGraphLayout layout = LayOutMultiGraph(PixelsToTwips(width()), PixelsToTwips(height()));
    if (layout.grow) {
        // The resize raises the event again, which then lays out.
        resize(TwipsToPixels(layout.growTo.width()), TwipsToPixels(layout.growTo.height()));
        return;
    }
    const auto place = [](QWidget *w, const QRectF &r) { PlaceTwips(w, r.x(), r.y(), r.width(), r.height()); };
    place(CommandClose, layout.close);
    place(CommandPrint, layout.print);
    place(PictureDummy, layout.viewport);
    place(HScroll, layout.hScroll);
    place(VScroll, layout.vScroll);
    UpdateScrollBars();
}

void frmMultiGraph::UpdateScrollBars()
{
    // Until the drawing is made the canvas has its designed size.
    const QSizeF canvas = m_canvas.isEmpty() ? QSizeF(kMultiCanvasWidth, kMultiCanvasHeight) : m_canvas;
    const std::pair<QScrollBar *, ScrollRange> bars[] = {
        {HScroll, ScrollRangeFor(canvas.width(), PixelsToTwips(PictureDummy->width()))},
        {VScroll, ScrollRangeFor(canvas.height(), PixelsToTwips(PictureDummy->height()))},
    };
    for (const auto &[bar, range] : bars) {
        // A bar whose range is off gets maximum 0 and is disabled, which also brings its value
        // back to 0; scrolled then re-places the picture for the new values.
        bar->setMaximum(range.enabled ? range.maximum : 0);
        bar->setEnabled(range.enabled);
    }
    scrolled();
}

void frmMultiGraph::scrolled()
{
    // Moving the label left and up by the bar values shows the part of the canvas that starts
    // there.
    PictureForMultiGraph->move(-TwipsToPixels(HScroll->value()), -TwipsToPixels(VScroll->value()));
}

void frmMultiGraph::CommandPrint_Click()
{
    // The margins are locked at 0 and not applied: the page is laid out from
    // the printable area's corner as the canvas is.
    PrintSettings dialog = MultiGraphPrintPreset(m_sharedPrint);
    // The page is drawn with the controls read at print time, and the choices made in the dialog
    // are stored back into the shared settings afterwards.
    PrintGraphPage(this, dialog, false, [this](Surface &page, std::int16_t, std::int16_t) {
        DrawMultiGraphPage(page, m_records, m_readControls ? m_readControls() : MultiGraphControls{});
    });
    StoreMultiGraphPrintChoice(m_sharedPrint, dialog);
}

MultiGraphControls ReadMultiGraphControls(const frmMainGraphTab &tab)
{
    MultiGraphControls controls;
    for (int i = 0; i < kCurveKindCount; ++i)
        controls.flags[std::size_t(i)] = tab.chkCURVE[std::size_t(i)]->checkState() != Qt::Unchecked;
    controls.scale = ManualScaleFromFields(tab.chkGRAPH1->isChecked(), tab.TextB[0]->text(), tab.TextB[1]->text());
    return controls;
}

frmMultiGraph *OpenMultiGraph(QWidget *owner, AppGlobals &globals, const frmMainGraphTab &tab)
{
    // With no selection nothing is closed or opened and the result is null.
    if (globals.selection.selectedPositions(int(globals.index.size())).empty())
        return nullptr;
    for (frmMultiGraph *open : owner->findChildren<frmMultiGraph *>(Qt::FindDirectChildrenOnly)) {
        open->close();
        delete open;
    }
    MultiRecordLoad load = LoadMultiRecords(globals.index, globals.selection, globals.settings.DataFolder,
                                            globals.record);
    frmMultiGraph *window = nullptr;
    if (!load.records.empty()) {
        // The reader captures tab by reference, so the Graph tab must outlive the window; every
        // redraw and print reads it afresh.
        window = new frmMultiGraph(owner, std::move(load.records), [&tab] { return ReadMultiGraphControls(tab); },
                                   globals.print);
        window->show();
    }
    // Unreadable records are reported even when a window opened for the rest.
    if (!load.unreadable.isEmpty())
        ShowMessage(owner, {MessageKind::Error, owner->windowTitle(), UnreadableRecordsText(load.unreadable)});
    return window;
}

}  // namespace vt27
