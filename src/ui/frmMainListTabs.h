#pragma once
// The list tabs of the main window: Graph (day list, curve choice, upload and
// erase), Save (day list, conversion), Irr vs Par. (day list, irradiance graph
// kind) and the hidden Tester tab. Places are in twips inside the tab control.

#include "data/DataIndex.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <vector>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vt27 {

// The controls every day-list tab has: date picker, low-irradiance box, name
// filter, the grid and its Select All / Clear All buttons.
struct DayListControls {
    QDateEdit *picker = nullptr;
    QCheckBox *includeLow = nullptr;
    QLineEdit *nameFilter = nullptr;
    QTableWidget *grid = nullptr;
    QPushButton *selectAll = nullptr;
    QPushButton *clearAll = nullptr;
};

class frmMainGraphTab : public QWidget {
    Q_OBJECT
public:
    frmMainGraphTab(QWidget *parent, double headerTwips);
    DayListControls list;            // DTPicker1, Check12, txtBoxFilter(0), MSFlexGrid1, btnAll(5), btnAll(4)
    QSpinBox *TextDay;               // day span with its up-down
    std::array<QCheckBox *, 7> chkCURVE{};
    std::array<QPushButton *, 7> btnCURVE{};
    std::array<QLabel *, 7> lblCURVE{};
    QCheckBox *CheckPaintOver;
    QCheckBox *chkGRAPH1;
    std::array<QLineEdit *, 2> TextB{};   // TextB(2), TextB(3)
    QPushButton *btnGRAPH1;
    QPushButton *btnANALYSIS;        // the analysis window of the selected records
    QGroupBox *Frame7;
    QLineEdit *txtUPLOAD;
    std::array<QPushButton *, 2> btnUPLOAD{};
};

class frmMainSaveTab : public QWidget {
    Q_OBJECT
public:
    frmMainSaveTab(QWidget *parent, double headerTwips);
    DayListControls list;            // DTPicker2, Check13, txtBoxFilter(1), MSFlexGrid2, btnAll(1), btnAll(0)
    std::array<QRadioButton *, 4> optFILE{};   // 0 unused (hidden)
    QLabel *Label16;
    QLineEdit *TextExt;
    QLineEdit *txtFileLabel;
    QLabel *lblFileName;
    QPushButton *Command23;          // Convert
};

class frmMainIrrTab : public QWidget {
    Q_OBJECT
public:
    frmMainIrrTab(QWidget *parent, double headerTwips);
    DayListControls list;            // DTPicker3, Check4, txtBoxFilter(2), MSFlexGrid3, btnAll(3), btnAll(2)
    std::array<QRadioButton *, 4> optIrrCurve{};
    std::array<QPushButton *, 4> btnCURVE{};   // btnCURVE(8..11)
    std::array<QLabel *, 4> lblCURVE{};        // lblCURVE(8..11)
    QPushButton *btnGRAPH2;
};

class frmMainTesterTab : public QWidget {
    Q_OBJECT
public:
    frmMainTesterTab(QWidget *parent, double headerTwips);
    QTableWidget *MSFlexGrid4;
    QPushButton *btnTESTER;          // Data Download
    QPushButton *Command12;          // Data Save
};

// Sets a swatch's colour (a 24-bit value, red in the low byte).
void SetSwatchColour(QLabel *swatch, int colour);
int SwatchColour(const QLabel *swatch);

// A day-list grid's rows as shown (column 0 the 1-based index position).
std::vector<DayListRow> DayListRowsOf(const QTableWidget *grid);
// Shows the rows; each row's check box shows the flag of its position.
void ShowDayListRows(QTableWidget *grid, const std::vector<DayListRow> &rows, const SelectionFlags &flags);
// Ticks each row's check box when the flag of its position is set.
void ShowSelectionMarks(QTableWidget *grid, const SelectionFlags &flags);
// The tester grid as it stands: the header row, then the data rows.
std::vector<QStringList> TesterGridContents(const QTableWidget *grid);

}  // namespace vt27
