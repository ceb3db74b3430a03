/*
 * Runs one measurement and the Start and Stop buttons on top of the command exchange. StartButton
 * first writes the sensor-unit flag through SendSensorUnitFlag. In automatic mode it then arms the
 * schedule; otherwise it runs MeasureOnce and turns the result into a message. MeasureOnce writes
 * the range parameters with SetParameter, sends "M,1" and polls in WaitForSweep. That loop pumps
 * events, so a Stop click can set OperationState::StopRequested during the wait. After an accepted
 * sweep, MeasureOnce downloads the data with "D,0". The Store functions copy first-tab controls
 * into Settings as text or as 1/0.
 */
#include "device/MeasurementCycle.h"

#include "common/Conventions.h"
#include "device/AutoSchedule.h"
#include "device/DataDownload.h"
#include "common/UiText.h"

namespace vt27 {

namespace {

// A second "D,0" is sent only when the first block was not received; a port failure on sending
// ends the retries at once.
constexpr int kDownloadTries = 2;

// Only these parameters are checked with "B,n" after being written; any other number is sent once
// and not verified.
bool IsReadBackParameter(int n)
{
    return n == 0 || n == 1 || n == 2 || n == 9 || n == 15;
}

// Waits for the first character of the reply to "M,1", for Stop or for the
// sweep limit, processing events on every pass.
void WaitForSweep(OperationContext &ctx)
{
    // The loop only looks for the first received byte and does not read it, so ReceiveReply
    // collects the whole reply afterwards.
    DeviceLink &link = ctx.link;
    const qint64 start = link.Now();
    for (;;) {
        link.Pump().pump();
        if (link.Port().bytesAvailable() > 0 || ctx.state.StopRequested)
            return;
        // Now() is in milliseconds, so the limit is 45 × 1000 = 45000 ms, and the loop ends only
        // once that is strictly exceeded.
        if (link.Now() - start > kSweepWaitSeconds * 1000 || link.AppClosing())
            return;
    }
}

}  // namespace

int RefusalStatusValue(const QString &field1)
{
    // Only the low four bits count: field "20" gives 20 & 15 = 4, which ResultForRefusal maps to
    // HighTemperature.
    return RoundToInt32(NumericValue(field1)) & 15;
}

MeasureResult ResultForRefusal(const QString &field1)
{
    if (field1.isEmpty())
        return MeasureResult::Stopped;
    switch (RefusalStatusValue(field1)) {
    case 1: return MeasureResult::ErrorStatus1;
    case 2: return MeasureResult::ErrorStatus2;
    case 4: return MeasureResult::HighTemperature;
    case 8: return MeasureResult::NotReady;
    // Values that are not one of the four single bits fall back to Stopped, for example 0, 3 or
    // 12.
    default: return MeasureResult::Stopped;
    }
}

int MessageTextIdFor(MeasureResult result)
{
    switch (result) {
    case MeasureResult::NotReady: return 9002;
    case MeasureResult::HighTemperature: return 9001;
    case MeasureResult::ErrorStatus1:
    case MeasureResult::ErrorStatus2: return 9003;
    default: return 0;
    }
}

bool IsWarningResult(MeasureResult result)
{
    return result == MeasureResult::NotReady;
}

bool ParameterReadBackHolds(int n, double v, double r)
{
    switch (n) {
    case 1:
        // Ranges 1 and 2 read back as a list index rather than the value written: "P,1,600" holds
        // only when the read-back is 1, and "P,2,2" only when it is 2.
        return (v == 1000 && r == 0) || (v == 600 && r == 1) || (v == 100 && r == 2);
    case 2:
        return (v == 30 && r == 0) || (v == 10 && r == 1) || (v == 2 && r == 2);
    default:
        return r == v;
    }
}

void SetParameter(DeviceLink &link, const QString &command)
{
    const QStringList parts = command.split(u',');
    // A missing field gives an empty string from value(), not an out-of-range access.
    const int n = RoundToInt32(NumericValue(parts.value(1)));
    const double v = NumericValue(parts.value(2));
    for (int attempt = 0; attempt < kParameterAttempts; ++attempt) {
        link.SendAndWait(command);
        if (!IsReadBackParameter(n))
            return;
        link.SendAndWait(QStringLiteral("B,%1").arg(n));
        // A reply that is not "B" uses up one attempt without comparing values.
        if (link.ReplyFields()[0].toUpper() != QStringLiteral("B"))
            continue;
        if (ParameterReadBackHolds(n, v, NumericValue(link.ReplyFields()[2])))
            return;
    }
    // After ten attempts without a match, the command is sent once more without a check, and the
    // function returns normally.
    link.SendAndWait(command);
}

bool SendSensorUnitFlag(OperationContext &ctx)
{
    if (!Connect(ctx.link, ctx.view))
        return false;
    try {
        SetParameter(ctx.link, QStringLiteral("P,15,%1").arg(ctx.view.UseSensorUnitChecked() ? 1 : 0));
    } catch (const PortError &) {
        return false;
    }
    return true;
}

MeasureResult MeasureOnce(OperationContext &ctx)
{
    DeviceLink &link = ctx.link;
    link.SetState(DeviceState::Measuring);
    ctx.view.UpdateStatusIndicator();
    // The "Save Data" state is captured once here, so changing the box during the download does
    // not affect this measurement.
    ctx.state.SaveToDataFile = ctx.view.SaveDataChecked();
    ctx.state.LastSweep = SweepEnd::NotStarted;
    if (!Connect(link, ctx.view)) {
        link.SetState(DeviceState::Stopping);
        return MeasureResult::NoConnection;
    }
    try {
        if (ctx.view.ManualRangeChecked()) {
            SetParameter(link, QStringLiteral("P,0,1"));
            SetParameter(link, QStringLiteral("P,1,") + ctx.view.VoltageRangeText());
            SetParameter(link, QStringLiteral("P,2,") + ctx.view.CurrentRangeText());
        } else {
            SetParameter(link, QStringLiteral("P,0,0"));
        }
        link.SendCommand(QStringLiteral("M,1"));
        WaitForSweep(ctx);
        if (ctx.state.StopRequested) {
            ctx.state.StopRequested = false;
            ctx.state.LastSweep = SweepEnd::Stopped;
            return MeasureResult::Stopped;
        }
        const int reply = link.ReceiveReply();
        // The check is on field 0 rather than on the result code, so any first field other than
        // "OK" counts as a refusal. The result code only separates NoReply from Refused.
        if (link.ReplyFields()[0] != QStringLiteral("OK")) {
            // The state stays Measuring on this path and on Stop; the caller sets it afterwards.
            ctx.state.LastSweep = reply == kReplyNone ? SweepEnd::NoReply : SweepEnd::Refused;
            return ResultForRefusal(link.ReplyFields()[1]);
        }
    } catch (const PortError &) {
        // The port went away after the handshake: nothing was measured.
        ctx.state.LastSweep = SweepEnd::LineLost;
        return MeasureResult::Stopped;
    }
    ctx.state.LastSweep = SweepEnd::Accepted;

    link.SetState(DeviceState::Communicating);
    ctx.view.UpdateStatusIndicator();
    for (int attempt = 0; attempt < kDownloadTries; ++attempt) {
        try {
            link.SendCommand(QStringLiteral("D,0"));
        } catch (const PortError &) {
            ctx.state.DownloadError = kDownloadSilent;
            break;
        }
        if (ReceiveDataBlock(ctx))
            break;
    }
    // Measured is returned even when the download failed; callers read DownloadError for that.
    return MeasureResult::Measured;
}

void StartButton(OperationContext &ctx)
{
    // While the schedule is armed, Start does nothing.
    if (ctx.state.AutoArmed)
        return;
    MainWindowView &view = ctx.view;
    view.SetControlsEnabled(false);
    if (SendSensorUnitFlag(ctx)) {
        if (ctx.settings.AutoMode != 0) {
            ArmSchedule(ctx);
            // The controls stay disabled here, because the early return skips the re-enable at the
            // end.
            return;
        }
        // Connect is called again even though SendSensorUnitFlag has just connected.
        if (Connect(ctx.link, view)) {
            ctx.state.StopRequested = false;
            ctx.link.SetState(DeviceState::Measuring);
            const MeasureResult result = MeasureOnce(ctx);
            ctx.link.SetState(DeviceState::Stopping);
            if (result == MeasureResult::Measured) {
                // A failed download must not pass off the previous record as
                // this measurement.
                if (ctx.state.DownloadError == kDownloadOk && !ctx.state.LastDataFilePath.isEmpty())
                    view.ShowRecordGraph(ctx.state.LastDataFilePath);
            } else if (const int textId = MessageTextIdFor(result); textId != 0) {
                if (IsWarningResult(result))
                    view.ShowWarning(view.Caption(), UiText(textId));
                else
                    view.ShowError(view.Caption(), UiText(textId));
            }
        }
    }
    view.SetControlsEnabled(true);
    ctx.link.SetState(DeviceState::Stopping);
}

void StopButton(OperationContext &ctx)
{
    // This only sets the flag. WaitForSweep sees it at its next pass; outside the sweep wait,
    // nothing reads it here.
    ctx.state.StopRequested = true;
}

void StoreManualRange(Settings &settings, bool checked)
{
    // The setting holds 1 or 0 rather than a bool.
    settings.ManualRange = checked ? 1 : 0;
}

void StoreVoltageRange(Settings &settings, const QString &text)
{
    settings.VoltageRangeText = text;
}

void StoreCurrentRange(Settings &settings, const QString &text)
{
    settings.CurrentRangeText = text;
}

void StoreUseSensorUnit(Settings &settings, bool checked)
{
    settings.UseSensorUnit = checked ? 1 : 0;
}

}  // namespace vt27
