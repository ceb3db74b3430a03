/*
 * Runs automatic mode on the timer tick: ArmSchedule sets the interval and arms, and ScheduleTick
 * acts on a pending Stop, then, while waiting, either re-arms once the minute has moved on or
 * starts MeasureOnce at second 0 of a slot.
 */
#include "device/AutoSchedule.h"

#include "common/Conventions.h"
#include "device/MeasurementCycle.h"

#include <cstdlib>

namespace vt27 {

namespace {

constexpr int kDefaultIntervalMinutes = 10;

std::optional<int> MinuteOfDay(const QString &timeText)
{
    const QTime time = ParseTime(timeText);
    if (!time.isValid())
        return std::nullopt;
    return time.hour() * 60 + time.minute();
}

QDateTime ParseMinuteText(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

}  // namespace

int IntervalMinutesFrom(const QString &intervalText)
{
    const QTime time = ParseTime(intervalText);
    if (!time.isValid())
        return kDefaultIntervalMinutes;
    // Slots are counted in whole minutes; a shorter interval would divide by 0.
    return std::max(1, time.hour() * 60 + time.minute());
}

QString MinuteText(const QDateTime &when)
{
    // Seconds are zeroed so every tick within one minute yields the same text.
    return FormatDateFixed(when.date()) + u' ' + FormatTimeFixed(QTime(when.time().hour(), when.time().minute(), 0));
}

void ArmSchedule(OperationContext &ctx)
{
    ctx.link.SetState(DeviceState::Waiting);
    ctx.state.IntervalMinutes = IntervalMinutesFrom(ctx.settings.IntervalTime);
    ctx.state.LastAutoMinute = QStringLiteral("1980/01/01 00:00:00");
    ctx.state.AutoArmed = true;
}

void ScheduleTick(OperationContext &ctx)
{
    DeviceLink &link = ctx.link;
    OperationState &state = ctx.state;
    if (state.StopRequested && link.State() == DeviceState::Waiting) {
        ctx.view.SetControlsEnabled(true);
        link.SetState(DeviceState::Stopping);
        state.StopRequested = false;
        state.AutoArmed = false;
    }
    ctx.view.UpdateStatusIndicator();
    if (link.State() != DeviceState::Waiting)
        return;

    const QDateTime now = link.GetClock().now();
    const QString minuteText = MinuteText(now);
    const int nowMinute = now.time().hour() * 60 + now.time().minute();

    if (!state.AutoArmed) {
        const QDateTime last = ParseMinuteText(state.LastAutoMinute);
        const QDateTime minute = ParseMinuteText(minuteText);
        // Re-arming waits until the current minute differs from the last slot's by 60 s or more,
        // so the many ticks inside a measured minute cannot start a second measurement; an
        // unreadable last minute re-arms at once.
        if (!last.isValid() || std::llabs(last.secsTo(minute)) >= 60)
            state.AutoArmed = true;
        return;
    }

    const std::optional<int> startMinute = MinuteOfDay(ctx.settings.StartTime);
    const std::optional<int> endMinute = MinuteOfDay(ctx.settings.EndTime);
    if (!startMinute || !endMinute)
        return;   // an unreadable schedule time has no slot
    const int toStart = *startMinute - nowMinute;
    const int toEnd = *endMinute - nowMinute;
    // Skips minutes before the start or after the end; start 08:00 and now 07:59 give toStart 1.
    if (toStart > 0 || toEnd < 0)
        return;
    // Here toStart is 0 or negative, so slots are multiples of the interval from the start:
    // interval 10, start 08:00, now 08:20 gives -20, a slot.
    if (now.time().second() == 0 && toStart % std::max(1, state.IntervalMinutes) == 0) {
        // Recorded and disarmed before measuring, so ticks after MeasureOnce returns wait for the
        // minute to change.
        state.LastAutoMinute = minuteText;
        state.AutoArmed = false;
        MeasureOnce(ctx);
        link.SetState(DeviceState::Waiting);
    }
}

}  // namespace vt27
