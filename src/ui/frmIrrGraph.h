#pragma once
// The irradiance graph window: Voc, Isc, Pmax or FF of the selected records
// against their irradiance, drawn by DrawIrrGraph from what the window
// collected when it opened, with Print and Close. Close ends the window.

#include "data/DataIndex.h"
#include "graph/IrrGraph.h"
#include "ui/frmGraphFrame.h"

namespace vt27 {

class frmIrrGraph : public frmGraphFrame {
    Q_OBJECT
public:
    frmIrrGraph(QWidget *owner, IrrGraphInput input, const PrintSettings &print);

    const IrrGraphInput &Input() const { return m_input; }

protected:
    void drawGraph(Surface &surface, bool screen, std::int16_t left, std::int16_t top) override;

private:
    IrrGraphInput m_input;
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
