#pragma once
// Irradiance sensor: the sensor choice, both calibration constants, the
// threshold and the averaging count; an averaged reading; OK sends the sensor
// type and its constant to the instrument.

#include "device/SensorReadings.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vt27 {

struct OperationContext;

class frmRadiation : public QDialog, public RadiationDialogView {
    Q_OBJECT
public:
    frmRadiation(QWidget *owner, OperationContext &ctx);

    QLabel *Label2;          // irradiance reading
    QPushButton *Command1;   // Measure
    std::array<QRadioButton *, 2> optSENSOR{};
    std::array<QLineEdit *, 4> TextSENSOR{};
    QPushButton *Command3;   // OK
    QPushButton *Command4;   // Cancel

    int SelectedSensor() const override;
    QString SensorText(int index) const override;
    void SetSensorText(int index, const QString &text) override;
    void SetIrradianceText(const QString &text) override;

private:
    void sensorClicked();
    OperationContext &m_ctx;
};

}  // namespace vt27
