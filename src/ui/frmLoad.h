#pragma once
// Progress of "Load data": one record transfer per tick of its 10 ms timer,
// Cancel acted on between transfers; closes itself at the end.

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace vt27 {

class RecordLoader;

class frmLoad : public QDialog {
    Q_OBJECT
public:
    frmLoad(QWidget *owner, RecordLoader &loader);
    QLabel *Label1;
    QLabel *Label2;
    QPushButton *Command1;   // Cancel
    QTimer *Timer1;

protected:
    // Escape is Cancel: the run ends after the transfer in progress.
    void reject() override;

private:
    void tick();
    RecordLoader &m_loader;
    bool m_inTick = false;
};

}  // namespace vt27
