/*
 * Drives the temperature and radiation dialogs. Each measure button sets the link state, connects,
 * clears the dialog's output box and fills it with an averaged reading built from repeated "C,0"
 * replies. Each OK copies the dialog boxes into PvParameters. AveragedReading is the shared core,
 * and RunMeasurement wraps it with the state change and catches PortError, so a failed exchange
 * leaves the box empty. The radiation path scales the raw field by 1000 divided by the selected
 * sensor's constant, and its OK sends the sensor choice and that constant to the instrument
 * through UploadSensorSettings.
 */
#include "device/SensorReadings.h"

#include "common/Conventions.h"
#include "device/MeasurementCycle.h"
#include "device/ReplyText.h"

namespace vt27 {

namespace {

constexpr int kTemperatureFieldOfInput1 = 2;   // PV device
constexpr int kTemperatureFieldOfInput2 = 1;   // air
constexpr int kPyranometerField = 3;
constexpr int kReferenceCellField = 4;
// Index of the averaging count among the radiation dialog's sensor boxes; filling, measuring and
// accepting all use it, so they read the same box.
constexpr int kAveragingBox = 3;

int IntegerValue(const QString &text)
{
    // Count texts go through NumericValue first, so a non-integer entry still yields a count
    // through RoundToInt32.
    return RoundToInt32(NumericValue(text));
}

// Field 0 without the line end that a one-field reply ("NG" CR LF) carries.
QString FirstField(const DeviceLink &link)
{
    return FieldText(link.ReplyFields()[0]).toUpper();
}

// Runs one sensor measurement with DeviceState 2 and shows its text; the
// box stays empty on any failure.
template <typename Measure, typename Show>
void RunMeasurement(OperationContext &ctx, Show show, Measure measure)
{
    // The state is set before connecting and put back to Stopping on every path, including a
    // failed Connect, because PortError is caught inside.
    ctx.link.SetState(DeviceState::Measuring);
    if (Connect(ctx.link, ctx.view)) {
        // Clearing the box first means a measurement that returns nullopt or throws leaves it
        // empty instead of showing the previous reading.
        show(QString());
        try {
            // Only PortError is caught; a nullopt result (a non-numeric field or a rejected
            // constant) just leaves the cleared box.
            if (const std::optional<QString> text = measure())
                show(*text);
        } catch (const PortError &) {
        }
    }
    ctx.link.SetState(DeviceState::Stopping);
}

}  // namespace

std::optional<QString> AveragedReading(DeviceLink &link, int field, int count, double scale, int decimals)
{
    double sum = 0;
    int counted = 0;
    // Each pass sends one "C,0" and waits. A reply whose field is empty is skipped without ending
    // the loop, so the average covers only the replies that carried a value.
    for (int i = 0; i < count; ++i) {
        link.SendAndWait(QStringLiteral("C,0"));
        const QString &value = link.ReplyFields()[static_cast<size_t>(field)];
        if (FieldIsEmpty(value))
            continue;
        // A non-numeric field aborts at once and discards what was summed, even when earlier
        // replies were good.
        if (!IsNumeric(value))
            return std::nullopt;
        // The scale applies to each reply before summing: with scale 2000 and field values 0.5 and
        // 0.7, sum is 2400, counted is 2 and the average is 1200.
        sum += NumericValue(value) * scale;
        ++counted;
    }
    // Only the last reply's field 0 is checked, after the loop, so an "NG" there replaces any
    // average; an earlier NG reply with a numeric field is averaged in.
    if (FirstField(link) == QStringLiteral("NG"))
        return kFailedReading;
    // When every field was empty, counted stays 0 and the text shows 0 in the requested decimals
    // instead of dividing by zero.
    return FormatFixed(counted > 0 ? sum / counted : 0.0, decimals);
}

void MeasureTemperature(OperationContext &ctx, TemperatureDialogView &dialog, int input)
{
    // Any input other than 1 reads field 1.
    const int field = input == 1 ? kTemperatureFieldOfInput1 : kTemperatureFieldOfInput2;
    RunMeasurement(
        ctx, [&](const QString &text) { dialog.SetTemperatureText(input, text); },
        [&] { return AveragedReading(ctx.link, field, IntegerValue(dialog.AveragingText()), 1.0, 3); });
}

void AcceptTemperatureDialog(PvParameters &parameters, const TemperatureDialogView &dialog)
{
    parameters.TemperatureAveraging = RoundToInt16(NumericValue(dialog.AveragingText()));
}

void FillRadiationDialog(const PvParameters &p, RadiationDialogView &dialog)
{
    dialog.SetSensorText(0, FormatGeneral(p.PyranometerConstant));
    dialog.SetSensorText(1, FormatGeneral(p.ReferenceCellConstant));
    dialog.SetSensorText(2, FormatGeneral(p.IrradianceThreshold));
    // The averaging count is shown as a plain integer, while the three constants use
    // FormatGeneral.
    dialog.SetSensorText(kAveragingBox, QString::number(p.IrradianceAveraging));
}

void MeasureIrradiance(OperationContext &ctx, RadiationDialogView &dialog)
{
    RunMeasurement(ctx, [&](const QString &text) { dialog.SetIrradianceText(text); },
                   [&]() -> std::optional<QString> {
                       // Any selection other than 0 is treated as the reference cell.
                       const int sensor = dialog.SelectedSensor() == 0 ? 0 : 1;
                       const QString constantText = dialog.SensorText(sensor);
                       // The constant is read from the box as currently typed, so an unsaved edit
                       // is used. Non-numeric text or zero returns nullopt, which keeps 1000 from
                       // being divided by zero below.
                       if (!IsNumeric(constantText))
                           return std::nullopt;
                       const double constant = NumericValue(constantText);
                       if (constant == 0)
                           return std::nullopt;
                       const int field = sensor == 0 ? kPyranometerField : kReferenceCellField;
                       // Irradiance is the field value times 1000 / constant: constant 8 and field
                       // value 4 give 500, shown with one decimal.
                       return AveragedReading(ctx.link, field, IntegerValue(dialog.SensorText(kAveragingBox)),
                                              1000.0 / constant, 1);
                   });
}

bool AcceptRadiationDialog(OperationContext &ctx, const RadiationDialogView &dialog)
{
    PvParameters &p = ctx.parameters;
    p.SensorSelect = dialog.SelectedSensor() == 0 ? 0 : 1;
    p.PyranometerConstant = NumericValue(dialog.SensorText(0));
    p.ReferenceCellConstant = NumericValue(dialog.SensorText(1));
    p.IrradianceThreshold = NumericValue(dialog.SensorText(2));
    // Every box is stored before the upload, so the parameters change even when the connect that
    // follows fails and this returns false.
    p.IrradianceAveraging = RoundToInt16(NumericValue(dialog.SensorText(kAveragingBox)));
    return UploadSensorSettings(ctx);
}

bool UploadSensorSettings(OperationContext &ctx)
{
    if (!Connect(ctx.link, ctx.view))
        return false;
    const PvParameters &p = ctx.parameters;
    // Only the selected sensor's constant is sent; the other constant, the threshold and the
    // averaging count stay local.
    const double constant = p.SensorSelect == 0 ? p.PyranometerConstant : p.ReferenceCellConstant;
    try {
        // The selection goes first, then the constant with six decimals. A PortError in either is
        // swallowed and true is still returned; only a failed Connect returns false.
        ctx.link.SendAndWait(QStringLiteral("P,8,") + QString::number(p.SensorSelect));
        SetParameter(ctx.link, QStringLiteral("P,9,") + FormatFixed(constant, 6));
    } catch (const PortError &) {
    }
    return true;
}

QString NormalizeAveragingText(const QString &text)
{
    // Out-of-range counts are clamped: "0" becomes "1" and "25" becomes "10".
    return QString::number(std::clamp(IntegerValue(text), 1, 10));
}

QString NormalizeNumberText(const QString &text)
{
    // Passes the text through a number so the box shows the same formatting FillRadiationDialog
    // uses.
    return FormatGeneral(NumericValue(text));
}

}  // namespace vt27
