#pragma once
// Temperature readings of the Sensor Unit and their averaging count.

#include "device/SensorReadings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vt27 {

struct OperationContext;

class frmTemp : public QDialog, public TemperatureDialogView {
    Q_OBJECT
public:
    frmTemp(QWidget *owner, OperationContext &ctx);

    QLabel *Label2;          // temperature 1
    QLabel *Label5;          // temperature 2
    QPushButton *Command1;   // measure 1
    QPushButton *Command2;   // measure 2
    QLineEdit *Text1;        // averaging
    QPushButton *Command3;   // OK
    QPushButton *Command4;   // Cancel

    QString AveragingText() const override;
    void SetTemperatureText(int input, const QString &text) override;

private:
    OperationContext &m_ctx;
};

}  // namespace vt27
