#pragma once
// One measurement ("M,1", the sweep wait, the download of "D,0"), the
// parameter writes checked by read-back, and the Start / Stop buttons.

#include "device/OperationContext.h"

#include <QString>

namespace vt27 {

enum class MeasureResult : int {
    Measured = 0,        // "M,1" answered OK; download attempted
    NoConnection = 1,    // Connect failed (it showed 9000)
    Stopped = 2,         // Stop during the sweep wait, no reply, or another refusal
    NotReady = 3,        // status 8: warning 9002
    HighTemperature = 4, // status 4: error 9001
    ErrorStatus1 = 5,    // status 1: error 9003
    ErrorStatus2 = 6,    // status 2: error 9003
};

constexpr int kSweepWaitSeconds = 45;
constexpr int kParameterAttempts = 10;

// The status value of a refusal: the integer value of field 1 AND 15.
int RefusalStatusValue(const QString &field1);
// The result for a reply to "M,1" that is not "OK": Stopped when field 1 is
// empty, else the result for its status value.
MeasureResult ResultForRefusal(const QString &field1);
// The text id of the message a manual Start shows for `result` (0 when none)
// and whether it is a warning.
int MessageTextIdFor(MeasureResult result);
bool IsWarningResult(MeasureResult result);

// "P," n "," v, read back with "B," n for n = 0, 1, 2, 9, 15 (up to ten
// attempts, then one more send without a check). Throws PortError.
void SetParameter(DeviceLink &link, const QString &command);
// True when the read-back value r confirms v for parameter n.
bool ParameterReadBackHolds(int n, double v, double r);

// Connect, then SetParameter "P,15," + (1 when "Use Sensor Unit" is ticked).
// False when Connect (or the port) failed.
bool SendSensorUnitFlag(OperationContext &ctx);

// The measurement of Start and of the schedule. Sets DeviceState 2 (3 during
// the download) and 0 on a failed Connect; the caller sets it afterwards.
MeasureResult MeasureOnce(OperationContext &ctx);

// Start button (Command3): manual mode measures at once and reacts to the
// result; automatic mode arms the schedule and leaves the controls disabled.
void StartButton(OperationContext &ctx);
// Stop button (Command4).
void StopButton(OperationContext &ctx);

// Click handlers of the first tab that store settings.
void StoreManualRange(Settings &settings, bool checked);              // Check3 -> Range
void StoreVoltageRange(Settings &settings, const QString &text);      // Combo1 -> VRange
void StoreCurrentRange(Settings &settings, const QString &text);      // Combo2 -> IRange
void StoreUseSensorUnit(Settings &settings, bool checked);            // chkSensor -> SU

}  // namespace vt27
