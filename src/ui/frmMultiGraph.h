#pragma once
// The superimposed graph: up to ten selected records drawn once onto a
// canvas that scrolls inside the window, with Print (one landscape page) and
// Close. The window keeps copies of the records it opened with; the curve
// choice and manual scale are read from the Graph tab whenever it draws.

#include "data/MeasurementRecord.h"
#include "graph/MultiGraphView.h"
#include "common/AppTables.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollBar;
class QWidget;

namespace vt27 {

struct AppGlobals;
class frmMainGraphTab;

class frmMultiGraph : public QDialog {
    Q_OBJECT
public:
    using ControlsReader = std::function<MultiGraphControls()>;

    // records: the first ten are shown. sharedPrint must outlive the window.
    frmMultiGraph(QWidget *owner, std::vector<MeasurementRecord> records, ControlsReader readControls,
                  PrintSettings &sharedPrint);

    const std::vector<MeasurementRecord> &MultiRecords() const { return m_records; }
    int MultiRecordCount() const { return int(m_records.size()); }
    // The canvas as drawn, and its size in twips.
    QImage Picture() const { return m_picture; }
    QSizeF CanvasTwips() const { return m_canvas; }

    QWidget *PictureDummy;
    QLabel *PictureForMultiGraph;
    QScrollBar *HScroll;
    QScrollBar *VScroll;
    QPushButton *CommandPrint;
    QPushButton *CommandClose;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut();
    void draw();
    void UpdateScrollBars();
    void scrolled();
    void CommandPrint_Click();

    std::vector<MeasurementRecord> m_records;
    ControlsReader m_readControls;
    PrintSettings &m_sharedPrint;
    QImage m_picture;
    QSizeF m_canvas;
};

// What the Graph tab says now: the curve boxes, the second manual scale box
// and its two fields.
MultiGraphControls ReadMultiGraphControls(const frmMainGraphTab &tab);

// View Graph with Superimpose ticked: nothing without a selection; else a
// window already open is closed, the selected records are loaded (each
// becoming the current record) and a new window shows them. Records that
// could not be loaded are named in one message; when none loaded, no window
// opens. Returns the new window (owned by `owner`, deleted when closed).
frmMultiGraph *OpenMultiGraph(QWidget *owner, AppGlobals &globals, const frmMainGraphTab &tab);

}  // namespace vt27
