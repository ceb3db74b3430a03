#pragma once
// The frame both graph windows of one drawing share: the picture of the graph
// at the top, Print at the left and Close at the right below it. Close ends
// the window; Print asks for the margins and puts the same drawing on a page.

#include "surface/Surface.h"
#include "common/AppTables.h"

#include <QDialog>
#include <QImage>
#include <cstdint>

class QLabel;
class QPushButton;

namespace vt27 {

class frmGraphFrame : public QDialog {
    Q_OBJECT
public:
    // The picture as drawn (for tests and screenshots).
    QImage Picture() const { return m_picture; }
    // The window's copy of the print settings (what its last print dialog
    // returned; never written back to the program's settings).
    const PrintSettings &PrintCopy() const { return m_print; }

    // Print: the print settings dialog, then the graph on one page.
    void PrintGraph();

    QLabel *Picture1;
    QPushButton *Command1;   // Print
    QPushButton *Command2;   // Close

protected:
    // printLeft: the Print button's designed left edge in twips.
    frmGraphFrame(QWidget *owner, const PrintSettings &print, double printLeft);

    // The window's drawing at the offsets; screen is true on its picture.
    virtual void drawGraph(Surface &surface, bool screen, std::int16_t left, std::int16_t top) = 0;
    // Draws the picture; the window calls it once its copies are in place.
    void draw();

private:
    PrintSettings m_print;
    QImage m_picture;
};

}  // namespace vt27
