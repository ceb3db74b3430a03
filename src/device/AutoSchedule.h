#pragma once
// The daily schedule: the main timer's tick (every 10 ms) acts on Stop in
// automatic mode, refreshes the status indicator and, while the schedule is
// armed, starts MeasureOnce at each slot: multiples of the interval from the
// start time up to the end time, both included, within the first second of
// the slot's minute. Driven by the wall clock of the link's Clock, so a test
// can step it minute by minute.

#include "device/OperationContext.h"

#include <QDateTime>
#include <QString>

namespace vt27 {

// Whole minutes of the Interval setting ("hh:nn:ss" read as a duration);
// an interval under one minute (or unreadable) counts as one minute.
int IntervalMinutesFrom(const QString &intervalText);

// "yyyy/mm/dd hh:nn:00" of the minute holding `when`.
QString MinuteText(const QDateTime &when);

// Arms automatic mode (Start in automatic mode, after SendSensorUnitFlag).
void ArmSchedule(OperationContext &ctx);

// One tick of the main timer.
void ScheduleTick(OperationContext &ctx);

}  // namespace vt27
