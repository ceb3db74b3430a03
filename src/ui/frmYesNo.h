#pragma once
// The yes/no question after "Load data": erase the measured data in the
// Main Unit?

#include <QDialog>

class QLabel;
class QPushButton;

namespace vt27 {

class frmYesNo : public QDialog {
    Q_OBJECT
public:
    explicit frmYesNo(QWidget *owner);
    bool fYesNo = false;
    QLabel *Label1;
    QPushButton *cmdYesNo[2];
};

}  // namespace vt27
