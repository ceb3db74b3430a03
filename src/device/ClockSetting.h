#pragma once
// "Set Clock": the computer's time sent with "T,", read back with "K,16" on
// Main Units newer than 2.03, three attempts, message 9004.

#include "device/OperationContext.h"

#include <QDateTime>
#include <QString>

namespace vt27 {

constexpr int kClockAttempts = 3;
constexpr int kClockToleranceSeconds = 30;
constexpr int kClockErrorTextId = 9004;

// "T,yyyymmdd0hhnnss".
QString ClockCommand(const QDateTime &now);
// Instrument time (field 2 of "K,16") minus `now` in seconds; 1000 when the
// field is not a valid date and time.
qint64 ClockDifferenceSeconds(const QString &field2, const QDateTime &now);

// Set Clock button (Command11). Returns true when the clock was set (and
// confirmed where it can be read back).
bool SetClock(OperationContext &ctx);

}  // namespace vt27
