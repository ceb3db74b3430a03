/*
 * Builds the measurement tab's controls at design positions shifted by the tab header, and manages
 * its logo picture. The constructor stores the header before anything else, because place, used
 * for each direct child, subtracts it. Controls inside frames use TwipsRect directly, since their
 * positions are relative to the frame. ShowLogo and ClearLogo both work from m_logoBox, the box
 * recorded at construction, so a new picture never depends on the size of the one before it.
 * FittingFont is a separate helper that shrinks a font until centred text clears the edges of a
 * box.
 */
#include "ui/frmMainMeasureTab.h"

#include "ui/FullAreaButtons.h"
#include "ui/LocalizeForm.h"
#include "ui/Twips.h"
#include "app/AppGlobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vt27 {

namespace {
// Check boxes are designed 180 twips high, too low for a 9-point caption.
constexpr double kCheckHeight = 300;
}

frmMainMeasureTab::frmMainMeasureTab(QWidget *parent, double headerTwips) : QWidget(parent), m_header(headerTwips)
{
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // Unlike the Tagged controls, the status label has its object name and its vt27TextId property
    // set here by hand.
    lblStatus->setGeometry(place(360, 840, 2055, 495));
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setFrameShape(QFrame::Box);
    lblStatus->setAutoFillBackground(true);
    lblStatus->setProperty("vt27TextId", 190);
    QFont statusFont = lblStatus->font();
    statusFont.setPointSizeF(21.75);
    lblStatus->setFont(statusFont);

    // Together with the status label, these buttons form a 2-by-2 block of 2055x495 cells at x 360
    // and 2640, y 840 and 1680.
    Command2 = Tagged<QPushButton>(this, 103, place(2640, 840, 2055, 495));
    Command3 = Tagged<QPushButton>(this, 104, place(360, 1680, 2055, 495));
    Command4 = Tagged<QPushButton>(this, 105, place(2640, 1680, 2055, 495));

    // The four check boxes are spaced 320 twips apart, starting at y 840.
    Check1 = Tagged<CheckBox>(this, 121, place(5280, 840, 2535, kCheckHeight));
    Check2 = Tagged<CheckBox>(this, 122, place(5280, 1160, 2535, kCheckHeight));
    chkSensor = Tagged<CheckBox>(this, 123, place(5280, 1480, 2880, kCheckHeight));
    chkCSV = Tagged<CheckBox>(this, 124, place(5280, 1800, 3255, kCheckHeight));

    // The borderless frames only hold their controls: they lie under the
    // other controls, whose lower parts they reach.
    frameRange = new QWidget(this);
    frameRange->setGeometry(place(5160, 1920, 3735, 1575));
    frameRange->lower();
    Check3 = Tagged<CheckBox>(frameRange, 131, TwipsRect(120, 240, 3495, kCheckHeight));
    TaggedLabel(frameRange, 132, DesignText(132), TwipsRect(120, 690, 1455, 255));
    Combo1 = new QComboBox(frameRange);
    Combo1->setGeometry(TwipsRect(1680, 630, 1095, 345));
    // Labels with id -1 carry fixed unit text rather than an id.
    TaggedLabel(frameRange, -1, QStringLiteral("[V]"), TwipsRect(2880, 690, 615, 255));
    TaggedLabel(frameRange, 134, DesignText(134), TwipsRect(120, 1140, 1455, 255));
    Combo2 = new QComboBox(frameRange);
    Combo2->setGeometry(TwipsRect(1680, 1080, 1095, 345));
    TaggedLabel(frameRange, -1, QStringLiteral("[A]"), TwipsRect(2880, 1140, 615, 255));

    frameSettings = Tagged<QGroupBox>(this, 106, place(120, 2640, 4695, 2895));
    const std::array<int, 6> ids{107, 108, 109, 110, 111, 112};
    std::array<QPushButton *, 6> settingsButtons{};
    for (int i = 0; i < 6; ++i) {
        // Even i goes in the left column at 240 and odd i in the right at 2400. Rows sit at 420,
        // 1200 and 1980, so Command5 and Command6 form the top row and Command9 and Command10 the
        // bottom.
        const double x = i % 2 == 0 ? 240 : 2400;
        const double y = 420 + (i / 2) * 780;
        settingsButtons[std::size_t(i)] = Tagged<QPushButton>(frameSettings, ids[std::size_t(i)], TwipsRect(x, y, 2055, 495));
    }
    Command5 = settingsButtons[0];
    Command6 = settingsButtons[1];
    Command7 = settingsButtons[2];
    Command8 = settingsButtons[3];
    Command9 = settingsButtons[4];
    Command10 = settingsButtons[5];

    frameGraph = new QWidget(this);
    frameGraph->setGeometry(place(5040, 3600, 4095, 1695));
    frameGraph->lower();
    chkGRAPH0 = Tagged<CheckBox>(frameGraph, 141, TwipsRect(240, 120, 3735, kCheckHeight));
    TaggedLabel(frameGraph, -1, QStringLiteral("V[V]"), TwipsRect(240, 600, 600, 255));
    TextB[0] = new QLineEdit(frameGraph);
    TextB[0]->setGeometry(TwipsRect(840, 540, 855, 345));
    TextB[0]->setMaxLength(4);
    TaggedLabel(frameGraph, -1, QStringLiteral("I[A]"), TwipsRect(1920, 600, 600, 255));
    TextB[1] = new QLineEdit(frameGraph);
    TextB[1]->setGeometry(TwipsRect(2520, 540, 855, 345));
    TextB[1]->setMaxLength(2);
    // Both scale boxes start disabled, as on the Graph tab.
    for (QLineEdit *box : TextB) {
        box->setAlignment(Qt::AlignRight);
        box->setEnabled(false);
    }
    btnGRAPH0 = Tagged<QPushButton>(frameGraph, 142, TwipsRect(240, 1080, 2055, 495));

    // The version captions are wider than designed, for the Japanese texts.
    TaggedLabel(this, 161, DesignText(161), place(360, 5640, 2175, 255));
    // The version labels show dashes until real values are set.
    lblVerMain = TaggedLabel(this, -1, QStringLiteral("-------"), place(2580, 5640, 1215, 255));
    TaggedLabel(this, 162, DesignText(162), place(360, 6000, 2175, 255));
    lblVerSensor = TaggedLabel(this, -1, QStringLiteral("-------"), place(2580, 6000, 1215, 255));

    // A little lower than designed, clear of the tab frame's edge.
    m_logoBox = place(7920, 420, 1215, 1215);
    ImageLogo = new QLabel(this);
    ImageLogo->setGeometry(m_logoBox);
    // Scaled contents stretches the pixmap to whatever geometry ShowLogo later gives the label.
    ImageLogo->setScaledContents(true);
}

// Tries sizes from pointSize downward in 0.5 steps and keeps the first whose ink, centred as a
// label draws it, stays 3 pixels inside every edge. If none fits, the font ends at 6 points. If
// pointSize is below 6, the base font comes back unchanged.
QFont FittingFont(const QFont &base, double pointSize, const QString &text, QSize room)
{
    constexpr double kClear = 3;   // pixels between the ink and the border
    QFont font = base;
    for (double size = pointSize; size >= 6; size -= 0.5) {
        font.setPointSizeF(size);
        const QFontMetricsF m(font);
        // Where a centred label puts the ink.
        const QRectF ink = m.tightBoundingRect(text);
        // For example, a room 100 pixels wide and an advance of 80 give x0 = 10; the ink's left
        // offset is then added to that.
        const double x0 = (room.width() - m.horizontalAdvance(text)) / 2;
        const double baseline = (room.height() - m.height()) / 2 + m.ascent();
        if (x0 + ink.left() >= kClear && x0 + ink.right() <= room.width() - kClear &&
            baseline + ink.top() >= kClear && baseline + ink.bottom() <= room.height() - kClear)
            break;
    }
    return font;
}

QRect frmMainMeasureTab::place(double x, double y, double w, double h) const
{
    // Subtracts the header, as Place does for the list tabs.
    return TwipsRect(x, y - m_header, w, h);
}

bool frmMainMeasureTab::ShowLogo(const QString &path)
{
    // An unreadable file returns false and leaves the current picture in place.
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    // FitLogo gets the full box and the picture's size. An empty result also returns false without
    // touching the label.
    const auto fit = FitLogo(m_logoBox.x(), m_logoBox.y(), m_logoBox.width(), m_logoBox.height(),
                             QSizeF(picture.size()));
    if (!fit)
        return false;
    ImageLogo->setPixmap(QPixmap::fromImage(picture));
    // The fitted rectangle is rounded to whole pixels.
    ImageLogo->setGeometry(QRect(qRound(fit->left), qRound(fit->top), qRound(fit->width), qRound(fit->height)));
    return true;
}

void frmMainMeasureTab::ClearLogo()
{
    ImageLogo->clear();
    // Puts the label back at the full box, so nothing of the last picture's fitted size remains.
    ImageLogo->setGeometry(m_logoBox);
}

}  // namespace vt27
