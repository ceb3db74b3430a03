/*
 * Builds the widgets of the Graph, Save, Irr vs Par. and Tester tabs at fixed design positions,
 * and supplies the helpers that read and refill their grids and colour swatches. Each tab
 * constructor calls Place to turn a design rectangle into one shifted up by the tab header. The
 * three day-list tabs share MakeDayList, which lays out the same date, filter and grid rows on
 * each of them. The constructors only create and position controls; frmMain's connect functions
 * later wire up the fields they fill. Swatch colours are stored in and read from the label's
 * Window palette entry, so SetSwatchColour and SwatchColour work as a pair.
 */
#include "ui/frmMainListTabs.h"

#include "ui/FullAreaButtons.h"
#include "ui/BoxBehaviour.h"
#include "ui/LocalizeForm.h"
#include "ui/Twips.h"
#include "data/CsvExport.h"
#include "data/DataIndex.h"
#include "common/AppTables.h"
#include "common/UiText.h"

#include <algorithm>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

namespace vt27 {

namespace {

// The height, in twips, of every check box and option button built in this file.
constexpr double kCheckHeight = 300;

// Design y values are measured from the top of the whole tab control, and subtracting header makes
// them relative to the tab page. With header 300, a control designed at y 540 lands at 240.
QRect Place(double header, double x, double y, double w, double h)
{
    return TwipsRect(x, y - header, w, h);
}

// Shared by the day-list grids and the tester grid. Cells cannot be edited and no selection is
// drawn. Widths are in twips, and only the first widths.size() columns are set; any others keep
// Qt's default width.
void SetUpGrid(QTableView *grid, const std::vector<int> &widths, QRect where)
{
    grid->verticalHeader()->hide();
    // Rows as compact as the text allows: the Graph tab's grid is short.
    grid->verticalHeader()->setMinimumSectionSize(TwipsToPixels(285));
    grid->verticalHeader()->setDefaultSectionSize(TwipsToPixels(285));
    for (int c = 0; c < int(widths.size()); ++c)
        grid->setColumnWidth(c, TwipsToPixels(widths[std::size_t(c)]));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setGeometry(where);
}

// Starts with no rows and one column per header label; rows are added later by whoever fills it.
QTableWidget *MakeGrid(QWidget *owner, const QStringList &headers, const std::vector<int> &widths, QRect where)
{
    auto *grid = new QTableWidget(0, int(headers.size()), owner);
    grid->setHorizontalHeaderLabels(headers);
    SetUpGrid(grid, widths, where);
    return grid;
}

// The first two rows of a day-list tab and its grid.
DayListControls MakeDayList(QWidget *owner, double header, double gridHeight, int selectAllId, int clearAllId,
                            QSpinBox **daySpan)
{
    // When daySpan is non-null, a 1..99 spin box and its label go at x 3240, and the controls
    // after them move 1800 twips right. Without it, the low-irradiance box itself starts at 3240.
    DayListControls c;
    auto *dateLabel = Tagged<QLabel>(owner, 211, Place(header, 120, 540, 1095, 255));
    dateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.picker = new QDateEdit(owner);
    // A fixed year/month/day format with a calendar popup, the same on all three tabs.
    c.picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    c.picker->setCalendarPopup(true);
    c.picker->setGeometry(Place(header, 1320, 480, 1695, 375));
    double x = 3240;
    if (daySpan) {
        *daySpan = new QSpinBox(owner);
        (*daySpan)->setRange(1, 99);
        (*daySpan)->setValue(1);
        (*daySpan)->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        (*daySpan)->setGeometry(Place(header, x, 480, 735, 375));
        Tagged<QLabel>(owner, 212, Place(header, x + 840, 540, 855, 255));
        x += 1800;
    }
    // The width 9135 - x keeps the right edge at 9135 in both layouts: 5895 twips wide without the
    // span box and 4095 with it.
    c.includeLow = Tagged<CheckBox>(owner, 206, Place(header, x, 525, 9135 - x, kCheckHeight));
    // Low-irradiance days are included by default on every day-list tab.
    c.includeLow->setChecked(true);
    auto *filterLabel = Tagged<QLabel>(owner, 207, Place(header, 120, 1005, 1935, 255));
    filterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.nameFilter = new QLineEdit(owner);
    c.nameFilter->setGeometry(Place(header, 2160, 960, 2295, 345));
    // The button ids come from the caller; all three tabs here pass 311 and 312.
    c.selectAll = Tagged<QPushButton>(owner, selectAllId, Place(header, 5400, 930, 1695, 405));
    c.clearAll = Tagged<QPushButton>(owner, clearAllId, Place(header, 7320, 930, 1695, 405));
    Tagged<QLabel>(owner, 213, Place(header, 120, 1440, 2895, 255));
    // The grid spans x 120 to 9135, sharing its right edge with the check box above. The caller
    // picks the height: 1800 on Graph and 2175 on Save and Irr.
    c.grid = new DayListGrid(owner);
    SetUpGrid(c.grid, std::vector<int>(kDayListColumnWidths.begin(), kDayListColumnWidths.end()),
              Place(header, 120, 1740, 9015, gridHeight));
    return c;
}

// A bordered label whose filled background shows the colour. Auto-fill is what makes Qt paint the
// Window palette entry behind it.
QLabel *MakeSwatch(QWidget *owner, QRect where, int colour)
{
    auto *swatch = new QLabel(owner);
    swatch->setGeometry(where);
    swatch->setAutoFillBackground(true);
    swatch->setFrameShape(QFrame::Box);
    SetSwatchColour(swatch, colour);
    return swatch;
}

}  // namespace

// Splits the packed value with RedOf, GreenOf and BlueOf into the Window role, which the swatch
// paints as its background.
void SetSwatchColour(QLabel *swatch, int colour)
{
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
    swatch->setPalette(p);
}

// Reads back the same palette role and repacks it with Rgb. chooseCurveColour relies on this to
// store whatever colour the swatch shows.
int SwatchColour(const QLabel *swatch)
{
    const QColor c = swatch->palette().color(QPalette::Window);
    return Rgb(c.red(), c.green(), c.blue());
}

// Reads the rows from the grid's model, not from its cells, so it returns them in their current
// order.
std::vector<DayListRow> DayListRowsOf(const DayListGrid *grid)
{
    return grid->listModel()->rows();
}

void ShowDayListRows(DayListGrid *grid, std::vector<DayListRow> rows, SelectionFlags &flags)
{
    // The rows are moved into the model together with the flags, so each row's mark is taken from
    // the flag of its position.
    grid->listModel()->setRows(std::move(rows), &flags);
    // The designed widths suit the designed font; a column whose values need
    // more room (a time with seconds, a long name) grows instead of eliding.
    grid->growColumnsToContents();
}

void ShowSelectionMarks(DayListGrid *grid)
{
    // Only notifies the model; the rows themselves are not replaced or reordered.
    grid->listModel()->marksChanged();
}

// Header texts come first. A missing header or cell item yields an empty string, so every list has
// exactly columnCount entries. For example, a 3-column grid with 2 rows gives 3 lists of 3
// strings.
std::vector<QStringList> TesterGridContents(const QTableWidget *grid)
{
    std::vector<QStringList> rows;
    QStringList header;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem *item = grid->horizontalHeaderItem(c);
        header << (item ? item->text() : QString());
    }
    rows.push_back(header);
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem *item = grid->item(r, c);
            row << (item ? item->text() : QString());
        }
        rows.push_back(row);
    }
    return rows;
}

frmMainGraphTab::frmMainGraphTab(QWidget *parent, double header) : QWidget(parent)
{
    // Only the Graph tab passes a span box, so TextDay is created inside MakeDayList. The grid
    // starts at 1740 and ends at 3540, just above the curve group at 3600.
    list = MakeDayList(this, header, 1800, 311, 312, &TextDay);

    auto *settings = Tagged<QGroupBox>(this, 220, Place(header, 120, 3600, 4815, 2550));
    const std::array<int, 7> curveIds{221, 222, 223, 224, 225, 226, 227};
    for (int k = 0; k < 7; ++k) {
        // Rows are 315 twips apart: k 0 sits at 300 and k 6 at 2190, inside the 2550-high group.
        // Each button is raised by 15 and each swatch lowered by 75, so they line up with their
        // check box.
        const double y = 300 + k * 315;
        chkCURVE[std::size_t(k)] = Tagged<CheckBox>(settings, curveIds[std::size_t(k)], TwipsRect(120, y, 2415, kCheckHeight));
        // Every Line Color button gets the same id, 230; index k is what tells them apart when
        // wired.
        btnCURVE[std::size_t(k)] = Tagged<QPushButton>(settings, 230, TwipsRect(2580, y - 15, 1335, 315));
        lblCURVE[std::size_t(k)] = MakeSwatch(settings, TwipsRect(4020, y + 75, 615, 135), kDefaultCurveColors[std::size_t(k)]);
    }
    // Curves 0 and 1 start ticked; the other five start unticked.
    chkCURVE[0]->setChecked(true);
    chkCURVE[1]->setChecked(true);
    // The time curves (kinds 4 and 5) cannot be picked here.
    for (std::size_t k : {std::size_t(4), std::size_t(5)}) {
        // The hidden rows are still created, so indices 0..6 stay in step with colour slots 0..6.
        for (QWidget *w : {static_cast<QWidget *>(chkCURVE[k]), static_cast<QWidget *>(btnCURVE[k]), static_cast<QWidget *>(lblCURVE[k])}) {
            w->setVisible(false);
            w->setEnabled(false);
        }
    }

    // Narrower than designed, leaving room for Analysis beside them.
    CheckPaintOver = Tagged<CheckBox>(this, 140, Place(header, 5160, 3660, 2700, kCheckHeight));
    chkGRAPH1 = Tagged<CheckBox>(this, 141, Place(header, 5160, 4020, 2700, kCheckHeight));
    btnANALYSIS = Tagged<QPushButton>(this, 6400, Place(header, 7920, 3660, 1215, 495));
    auto *vLabel = new QLabel(QStringLiteral("V[V]"), this);
    vLabel->setGeometry(Place(header, 5160, 4440, 600, 255));
    TextB[0] = new QLineEdit(this);
    TextB[0]->setGeometry(Place(header, 5760, 4380, 735, 345));
    TextB[0]->setMaxLength(4);
    auto *iLabel = new QLabel(QStringLiteral("I[A]"), this);
    iLabel->setGeometry(Place(header, 6600, 4440, 600, 255));
    TextB[1] = new QLineEdit(this);
    TextB[1]->setGeometry(Place(header, 7200, 4380, 615, 345));
    TextB[1]->setMaxLength(2);
    // Both scale boxes start disabled; the right alignment suits numbers.
    for (QLineEdit *box : TextB) {
        box->setAlignment(Qt::AlignRight);
        box->setEnabled(false);
    }
    btnGRAPH1 = Tagged<QPushButton>(this, 142, Place(header, 7920, 4320, 1215, 495));

    // Wider than designed, so that the erase caption fits.
    Frame7 = Tagged<QGroupBox>(this, 151, Place(header, 4980, 4980, 4155, 1170));
    auto *numberLabel = Tagged<QLabel>(Frame7, 152, TwipsRect(60, 270, 1500, 630));
    numberLabel->setWordWrap(false);
    // The upload count starts at "0" and takes at most three characters.
    txtUPLOAD = new QLineEdit(QStringLiteral("0"), Frame7);
    txtUPLOAD->setGeometry(TwipsRect(1590, 390, 435, 345));
    txtUPLOAD->setMaxLength(3);
    txtUPLOAD->setAlignment(Qt::AlignRight);
    btnUPLOAD[0] = Tagged<QPushButton>(Frame7, 153, TwipsRect(2070, 210, 2010, 420));
    btnUPLOAD[1] = Tagged<QPushButton>(Frame7, 154, TwipsRect(2070, 660, 2010, 420));
}

frmMainSaveTab::frmMainSaveTab(QWidget *parent, double header) : QWidget(parent)
{
    // There is no span box here. The 2175-high grid ends at 3915, just above the conversion frame
    // at 3960.
    list = MakeDayList(this, header, 2175, 311, 312, nullptr);

    auto *frame = Tagged<QGroupBox>(this, 321, Place(header, 120, 3960, 9015, 2190));
    const std::array<int, 4> optionIds{322, 323, 324, 327};
    for (int i = 0; i < 4; ++i)
        optFILE[std::size_t(i)] = Tagged<OptionButton>(frame, optionIds[std::size_t(i)], TwipsRect(240, 300 + (i - 1) * 360, 3375, kCheckHeight));
    optFILE[0]->hide();
    Tagged<QLabel>(frame, 326, TwipsRect(3840, 300, 3135, 255));
    txtFileLabel = new QLineEdit(frame);
    txtFileLabel->setGeometry(TwipsRect(3840, 600, 2415, 345));
    SetTypingLimit(txtFileLabel, 16);
    Label16 = new QLabel(QStringLiteral("Extension"), frame);
    Label16->setGeometry(TwipsRect(6480, 300, 1335, 255));
    TextExt = new QLineEdit(frame);
    TextExt->setGeometry(TwipsRect(6480, 600, 735, 345));
    Tagged<QLabel>(frame, 331, TwipsRect(240, 1500, 1335, 255));
    // A sunken panel that the wiring fills with the converted folder or with the path last
    // written.
    lblFileName = new QLabel(frame);
    lblFileName->setGeometry(TwipsRect(240, 1800, 6615, 315));
    lblFileName->setFrameShape(QFrame::Panel);
    lblFileName->setFrameShadow(QFrame::Sunken);
    Command23 = Tagged<QPushButton>(frame, 341, TwipsRect(7080, 1560, 1695, 495));
}

frmMainIrrTab::frmMainIrrTab(QWidget *parent, double header) : QWidget(parent)
{
    list = MakeDayList(this, header, 2175, 311, 312, nullptr);

    auto *frame = Tagged<QGroupBox>(this, 220, Place(header, 120, 3960, 6015, 2190));
    const std::array<int, 4> ids{401, 402, 403, 404};
    for (int k = 0; k < 4; ++k) {
        // Rows are 435 twips apart: 330, 765, 1200 and 1635.
        const double y = 330 + k * 435;
        optIrrCurve[std::size_t(k)] = Tagged<OptionButton>(frame, ids[std::size_t(k)], TwipsRect(240, y, 3135, kCheckHeight));
        btnCURVE[std::size_t(k)] = Tagged<QPushButton>(frame, 230, TwipsRect(3480, y - 30, 1335, 345));
        // These swatches take default colours 8..11, the same slots chooseCurveColour stores Irr
        // colours into.
        lblCURVE[std::size_t(k)] = MakeSwatch(frame, TwipsRect(4980, y + 75, 615, 135), kDefaultCurveColors[std::size_t(8 + k)]);
    }
    // The first irradiance curve kind is preselected. The four options share the frame as parent,
    // so Qt keeps exactly one of them checked.
    optIrrCurve[0]->setChecked(true);
    btnGRAPH2 = Tagged<QPushButton>(this, 142, Place(header, 6480, 5580, 2055, 495));
}

frmMainTesterTab::frmMainTesterTab(QWidget *parent, double header) : QWidget(parent)
{
    // Columns come from TesterHeaders and widths from kTesterColumnWidths. TesterGridContents
    // reads the grid back for the CSV save.
    MSFlexGrid4 = MakeGrid(this, TesterHeaders(), std::vector<int>(kTesterColumnWidths.begin(), kTesterColumnWidths.end()),
                           Place(header, 120, 480, 9015, 4935));
    btnTESTER = Tagged<QPushButton>(this, 501, Place(header, 120, 5640, 2055, 495));
    Command12 = Tagged<QPushButton>(this, 502, Place(header, 2400, 5640, 2055, 495));
}

}  // namespace vt27
