#pragma once
// frmTemp and frmRadiation: averaged readings of "C,0", and the sensor type
// and calibration constant sent on OK.

#include "device/OperationContext.h"

#include <QString>
#include <optional>

namespace vt27 {

inline const QString kFailedReading = QStringLiteral("-----");

class TemperatureDialogView {
public:
    virtual ~TemperatureDialogView() = default;
    // Text1: the averaging count.
    virtual QString AveragingText() const = 0;
    // input 1: Label2 (PV device, field 2); input 2: Label5 (air, field 1).
    virtual void SetTemperatureText(int input, const QString &text) = 0;
};

class RadiationDialogView {
public:
    virtual ~RadiationDialogView() = default;
    // 0 optSENSOR(0) pyranometer, 1 optSENSOR(1) reference cell.
    virtual int SelectedSensor() const = 0;
    // TextSENSOR(0..3): pyranometer constant, reference cell constant,
    // threshold, averaging count.
    virtual QString SensorText(int index) const = 0;
    virtual void SetSensorText(int index, const QString &text) = 0;
    // Label2: the irradiance reading.
    virtual void SetIrradianceText(const QString &text) = 0;
};

// The averaged reading of `count` "C,0" replies: empty fields not counted,
// "-----" when field 0 of the last reply is "NG". `scale` converts a field's
// value (1 for temperatures, 1000 / constant for irradiance).
// Returns nullopt when a field is not a number (the box stays empty).
// Throws PortError.
std::optional<QString> AveragedReading(DeviceLink &link, int field, int count, double scale, int decimals);

// Command1 / Command2 of frmTemp (input 1 or 2).
void MeasureTemperature(OperationContext &ctx, TemperatureDialogView &dialog, int input);
// frmTemp OK: TemperatureAveraging from Text1.
void AcceptTemperatureDialog(PvParameters &parameters, const TemperatureDialogView &dialog);

// frmRadiation load: the boxes from PvParameters.
void FillRadiationDialog(const PvParameters &parameters, RadiationDialogView &dialog);
// Command1 of frmRadiation.
void MeasureIrradiance(OperationContext &ctx, RadiationDialogView &dialog);
// frmRadiation OK: the boxes into PvParameters, then UploadSensorSettings.
bool AcceptRadiationDialog(OperationContext &ctx, const RadiationDialogView &dialog);
// Connect, "P,8," SensorSelect, SetParameter "P,9," constant. False when
// Connect failed.
bool UploadSensorSettings(OperationContext &ctx);

// An averaging box losing the focus: its integer value within 1..10.
QString NormalizeAveragingText(const QString &text);
// A number box (constants, threshold) losing the focus: the general format.
QString NormalizeNumberText(const QString &text);

}  // namespace vt27
