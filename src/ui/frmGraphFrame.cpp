/*
 * Builds the fixed-size, non-modal frame shared by the graph windows and sends both the screen
 * picture and the printed page through the subclass's drawGraph. The screen path renders into an
 * image the size of the picture area and keeps that image. The print path passes the same drawing
 * to the page-fitting helper at the page offsets. Subclasses call draw from their own constructor
 * after storing their input, because drawGraph is pure virtual and the base constructor cannot
 * reach the override.
 */
#include "ui/frmGraphFrame.h"

#include "ui/DialogFrame.h"
#include "ui/LocalizeForm.h"
#include "ui/WindowColours.h"
#include "surface/ImageSurface.h"
#include "graph/PageFit.h"
#include "graph/SingleGraph.h"
#include "ui/frmPrint.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace vt27 {

frmGraphFrame::frmGraphFrame(QWidget *owner, const PrintSettings &print, double printLeft)
    : QDialog(owner), m_print(print)
{
    // The designed buttons sit below the designed outer height: the client
    // area holds them.
    SetupFixedDialog(this, 12915, 8955 + kFrameHeightTwips);
    setModal(false);
    // Closing ends the window and its copies.
    setAttribute(Qt::WA_DeleteOnClose);
    ApplyDesignFont(this);
    SetTextId(this, 10);
    Picture1 = new QLabel(this);
    Picture1->setGeometry(TwipsRect(0, 0, kGraphWindowPictureWidth, kGraphWindowPictureHeight));
    // printLeft lets each graph window put Print at its own designed left edge; Close always sits
    // at the same place.
    Command1 = Tagged<QPushButton>(this, 143, TwipsRect(printLeft, 8400, 1455, 495));
    Command2 = Tagged<QPushButton>(this, 144, TwipsRect(11280, 8400, 1455, 495));
    connect(Command1, &QPushButton::clicked, this, &frmGraphFrame::PrintGraph);
    connect(Command2, &QPushButton::clicked, this, &QDialog::close);
    LocalizeForm(this);
}

void frmGraphFrame::PrintGraph()
{
    // The page drawing passes screen as false, so a subclass can tell it apart from the picture it
    // shows.
    PrintGraphPage(this, m_print, true, [this](Surface &page, std::int16_t left, std::int16_t top) {
        DrawFittedOnPage(page, left, top, [this](Surface &surface, std::int16_t l, std::int16_t t) {
            drawGraph(surface, false, l, t);
        });
    });
}

void frmGraphFrame::draw()
{
    // Before the window has a screen, the image is drawn at a pixel ratio of 1.
    const qreal ratio = screen() ? screen()->devicePixelRatio() : 1.0;
    ImageSurface surface(kGraphWindowPictureWidth, kGraphWindowPictureHeight, ratio,
                         WindowColour(*this, QPalette::Window));
    surface.setTextColour(WindowColour(*this, QPalette::WindowText));
    drawGraph(surface, true, 0, 0);
    m_picture = surface.image();
    Picture1->setPixmap(QPixmap::fromImage(m_picture));
}

}  // namespace vt27
