#pragma once
// The irradiance graph window: Voc, Isc, Pmax or FF of the selected records
// against their irradiance, drawn by DrawIrrGraph from what the window
// collected when it opened, with Print and Close. Close ends the window.

#include "data/DataIndex.h"
#include "graphwin/IrrGraph.h"
#include "shell/AppTables.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace vt27 {

class frmIrrGraph : public QDialog {
    Q_OBJECT
public:
    frmIrrGraph(QWidget *owner, IrrGraphInput input, const PrintSettings &print);

    QImage Picture() const { return m_picture; }
    const IrrGraphInput &Input() const { return m_input; }
    const PrintSettings &PrintCopy() const { return m_print; }

    // Print: the print settings dialog, then the graph on one page.
    void PrintGraph();

    QLabel *Picture1;
    QPushButton *Command1;   // Print
    QPushButton *Command2;   // Close

private:
    void draw();
    IrrGraphInput m_input;
    PrintSettings m_print;
    QImage m_picture;
};

// What the irradiance tab's View Graph reads from the main window.
struct IrrGraphSources {
    const DataIndex *index = nullptr;
    const SelectionFlags *selection = nullptr;
    int gridRows = 0;                 // data rows of the tab's grid
    QString firstRowPosition;         // column 0 of its first data row (1-based)
    int kind = kIrrVoc;               // the option ticked
    bool includeLow = true;           // "Includes Low Irradiance Data"
    double irradianceThreshold = 0;   // W/m^2
    CurveColourTable colours = kDefaultCurveColors;
    PrintSettings print;
};

// The date the window shows: that of the entry whose position the grid's
// first row names; empty when the position names no entry.
QString IrrGraphDate(const DataIndex &index, const QString &firstRowPosition);

// The irradiance tab's View Graph: without a data row in the grid or without
// a selected entry nothing happens (nullptr). Otherwise a shown irradiance
// window of `owner` is closed and a new one shown, not blocking the owner.
frmIrrGraph *OpenIrrGraphWindow(QWidget *owner, const IrrGraphSources &sources);

}  // namespace vt27
