#pragma once
// The graph of one record: the picture drawn by DrawGraph from the copies the
// window took when it opened, with Print and Close.

#include "graphwin/SingleGraph.h"
#include "shell/AppTables.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace vt27 {

class frmGraph : public QDialog {
    Q_OBJECT
public:
    frmGraph(QWidget *owner, SingleGraphInput input, const PrintSettings &print);

    // The picture as drawn (for tests and screenshots).
    QImage Picture() const;
    const SingleGraphInput &Input() const { return m_input; }
    SingleGraphLayout Layout() const { return m_layout; }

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
