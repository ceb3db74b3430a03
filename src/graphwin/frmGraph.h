#pragma once
// The graph of one record: the picture drawn by DrawGraph from the copies the
// window took when it opened, with Print and Close. Close ends the window.

#include "graphwin/SingleGraph.h"
#include "shell/AppTables.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace vt27 {

class frmGraph : public QDialog {
    Q_OBJECT
public:
    // input and print: the copies of the current record, scale, curve flags,
    // colours and print settings the window works on.
    frmGraph(QWidget *owner, SingleGraphInput input, const PrintSettings &print);

    // The picture as drawn (for tests and screenshots).
    QImage Picture() const;
    const SingleGraphInput &Input() const { return m_input; }
    SingleGraphLayout Layout() const { return m_layout; }
    // The window's copy of the print settings (what its last print dialog
    // returned; never written back to the program's settings).
    const PrintSettings &PrintCopy() const { return m_print; }

    // Print: the print settings dialog, then the graph on one page.
    void PrintGraph();

    QLabel *Picture1;
    QPushButton *Command1;   // Print
    QPushButton *Command2;   // Close

private:
    void draw();
    SingleGraphInput m_input;
    PrintSettings m_print;
    SingleGraphLayout m_layout;
    QImage m_picture;
};

}  // namespace vt27
