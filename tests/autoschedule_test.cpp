// The daily schedule, stepped through the wall clock of the fake clock.

#include "device/AutoSchedule.h"
#include "device/MeasurementCycle.h"
#include "support/OpsFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Every test in this fixture runs with automatic mode on and the simulator attached, and the fake
// clock's wall time decides when each slot is due.
class AutoScheduleTest : public ::testing::Test, protected OpsFixture {
protected:
    AutoScheduleTest()
    {
        settings.AutoMode = 1;
        useSimulator();
    }
    void startAt(const QTime &time)
    {
        // Every test uses the same day, so the date in LastAutoMinute and in the data file names
        // is the same throughout a test.
        clock.setNow(QDateTime(QDate(2026, 6, 1), time));
        // Start only arms the schedule (see StartArmsWithoutMeasuring); measurements come from the
        // later ScheduleTick calls.
        StartButton(ctx);
    }
    // Ticks every 250 ms of wall time until `until`; notes the wall time of
    // each tick that started a scheduled measurement.
    void runUntil(const QTime &until)
    {
        const QDateTime end(QDate(2026, 6, 1), until);
        // The tests start on whole seconds and step by 250 ms, so one tick always falls exactly on
        // each minute boundary, for example 10:10:00.000.
        while (clock.now() < end) {
            // The time is read before the tick, so the recorded time is the slot's own time even
            // when the measurement inside ScheduleTick moves the fake clock on.
            const QString tickTime = clock.now().time().toString(QStringLiteral("HH:mm:ss"));
            const QString lastMinute = ctx.state.LastAutoMinute;
            ScheduleTick(ctx);
            // A tick that started a scheduled measurement stamps LastAutoMinute with the slot's
            // minute, so any change in it marks one sweep.
            if (ctx.state.LastAutoMinute != lastMinute)
                sweeps << tickTime;
            clock.advance(250);
        }
    }
    QStringList sweeps;
};

TEST(ScheduleTexts, IntervalAndMinute)
{
    // The interval text is hh:mm:ss turned into whole minutes: "01:30:00" is 60 + 30 = 90.
    EXPECT_EQ(IntervalMinutesFrom(QStringLiteral("00:10:00")), 10);
    EXPECT_EQ(IntervalMinutesFrom(QStringLiteral("01:30:00")), 90);
    EXPECT_EQ(IntervalMinutesFrom(QStringLiteral("00:00:30")), 1);   // under a minute counts as one
    EXPECT_EQ(IntervalMinutesFrom(QStringLiteral("00:00:00")), 1);
    // Text that cannot be read falls back to a 10-minute interval.
    EXPECT_EQ(IntervalMinutesFrom(QStringLiteral("garbage")), 10);
    // The seconds are dropped: 10:07:42 becomes the minute text "2026/06/01 10:07:00".
    EXPECT_EQ(MinuteText(QDateTime(QDate(2026, 6, 1), QTime(10, 7, 42))), QStringLiteral("2026/06/01 10:07:00"));
}

TEST_F(AutoScheduleTest, StartArmsWithoutMeasuring)
{
    startAt(QTime(10, 7, 12));
    EXPECT_EQ(link.State(), DeviceState::Waiting);
    EXPECT_TRUE(ctx.state.AutoArmed);
    // Arming sets LastAutoMinute to a 1980 minute that no slot of this day can equal, so the first
    // due slot is not taken as already done.
    EXPECT_EQ(ctx.state.LastAutoMinute, QStringLiteral("1980/01/01 00:00:00"));
    EXPECT_EQ(ctx.state.IntervalMinutes, 10);
    EXPECT_FALSE(main.controlsEnabled);
    EXPECT_EQ(count(QStringLiteral("M,1")), 0);
    // Arming sends "P,15,1" once and no "M,1", so no measurement starts at the moment of Start.
    EXPECT_EQ(count(QStringLiteral("P,15,1")), 1);

    // Start again while armed: nothing at all.
    const int sentBefore = port.sentCommands().size();
    // A second Start while the schedule is armed sends no command and adds no event beyond the
    // first "disable".
    StartButton(ctx);
    EXPECT_EQ(port.sentCommands().size(), sentBefore);
    EXPECT_EQ(main.events, QStringList{"disable"});
}

TEST_F(AutoScheduleTest, SlotsAreMultiplesOfTheIntervalFromTheStartTime)
{
    startAt(QTime(10, 7, 0));
    // Arming at 10:07 with the 10-minute interval measures nothing at 10:07; the next slots are
    // 10:10, 10:20 and 10:30, and the 10:31 end stops the run before 10:40.
    runUntil(QTime(10, 31, 0));
    EXPECT_EQ(sweeps, (QStringList{"10:10:00", "10:20:00", "10:30:00"}));
    EXPECT_EQ(link.State(), DeviceState::Waiting);
    EXPECT_EQ(ctx.state.LastAutoMinute, QStringLiteral("2026/06/01 10:30:00"));
    // Every scheduled measurement downloaded its record.
    EXPECT_EQ(QDir(dataDir.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(AutoScheduleTest, BothEndsOfTheWindowAreIncluded)
{
    struct Case {
        QString start, end, interval;
        QTime armAt, until;
        QStringList sweeps;
    };
    // Traces: the window 06:00-18:00 includes 06:00 and 18:00 themselves; arming at 18:01 with the
    // end at 18:05 gives no slot, because the next one (18:10) is past the end; a start of
    // 06:03:30 loses its seconds, so the 5-minute slots are 06:03 and 06:08; an end before the
    // start gives no slot at all.
    const Case cases[] = {
        {"06:00:00", "18:00:00", "00:10:00", QTime(5, 58), QTime(6, 11), {"06:00:00", "06:10:00"}},
        {"06:00:00", "18:00:00", "00:10:00", QTime(17, 49), QTime(18, 12), {"17:50:00", "18:00:00"}},
        {"06:00:00", "18:05:00", "00:10:00", QTime(18, 1), QTime(18, 12), {}},
        {"06:03:30", "06:08:00", "00:05:00", QTime(6, 0), QTime(6, 10), {"06:03:00", "06:08:00"}},
        {"18:00:00", "06:00:00", "00:01:00", QTime(5, 58), QTime(6, 3), {}},   // end before start
        {"18:00:00", "06:00:00", "00:01:00", QTime(17, 58), QTime(18, 3), {}},
    };
    for (const Case &c : cases) {
        settings.StartTime = c.start;
        settings.EndTime = c.end;
        settings.IntervalTime = c.interval;
        // A fresh OperationState lets each case arm again, because a schedule that is still armed
        // ignores Start.
        ctx.state = OperationState();
        sweeps.clear();
        startAt(c.armAt);
        runUntil(c.until);
        EXPECT_EQ(sweeps, c.sweeps) << c.start.toStdString() << "-" << c.end.toStdString() << " from "
                                    << c.armAt.toString().toStdString();
        EXPECT_EQ(link.State(), DeviceState::Waiting);
    }
}

TEST_F(AutoScheduleTest, OneMinuteIntervalMeasuresEveryMinute)
{
    // 20 seconds is less than a minute, so the interval counts as one minute.
    settings.IntervalTime = QStringLiteral("00:00:20");
    // Arming at 09:00:30 does not measure in the 09:00 minute, so the first slot is 09:01.
    startAt(QTime(9, 0, 30));
    runUntil(QTime(9, 4, 0));
    EXPECT_EQ(sweeps, (QStringList{"09:01:00", "09:02:00", "09:03:00"}));
}

TEST_F(AutoScheduleTest, StopBetweenSlotsEndsAutomaticModeAtTheNextTick)
{
    startAt(QTime(10, 7, 0));
    runUntil(QTime(10, 12, 0));
    ASSERT_EQ(sweeps.size(), 1);
    // Stop between slots does nothing on its own; the next tick ends automatic mode, so the link
    // goes to Stopping, the controls come back and both flags are cleared.
    StopButton(ctx);
    ScheduleTick(ctx);
    EXPECT_EQ(link.State(), DeviceState::Stopping);
    EXPECT_TRUE(main.controlsEnabled);
    EXPECT_FALSE(ctx.state.AutoArmed);
    EXPECT_FALSE(ctx.state.StopRequested);
    // With the schedule disarmed, the ticks up to 10:31 start no further measurement.
    runUntil(QTime(10, 31, 0));
    EXPECT_EQ(sweeps.size(), 1);
}

TEST_F(AutoScheduleTest, StopDuringTheSweepOnlyEndsThatMeasurement)
{
    // A 20-second sweep gives the hook time to press Stop while "M,1" is the last command sent,
    // that is, in the middle of the measurement.
    sim->options().sweepMs = 20000;
    pump.setHook([&] {
        if (port.sentCommands().endsWith(QStringLiteral("M,1")))
            StopButton(ctx);
    });
    startAt(QTime(10, 9, 0));
    runUntil(QTime(10, 11, 0));
    EXPECT_EQ(sweeps, QStringList{"10:10:00"});
    // No "D,0" is sent, so the stopped measurement downloads nothing, yet the slot still counts as
    // a sweep and the link returns to Waiting.
    EXPECT_EQ(count(QStringLiteral("D,0")), 0);
    EXPECT_EQ(link.State(), DeviceState::Waiting);   // the schedule goes on
    EXPECT_FALSE(ctx.state.StopRequested);
}

TEST_F(AutoScheduleTest, LostLinkSkipsTheSlotAndTheScheduleGoesOn)
{
    startAt(QTime(10, 7, 0));
    // The simulator goes silent after arming, so the 10:10 slot fails with exactly one message and
    // the link stays Waiting.
    sim->options().faults.silent = true;
    runUntil(QTime(10, 12, 0));
    EXPECT_EQ(main.messages.size(), 1);
    EXPECT_EQ(link.State(), DeviceState::Waiting);
    sim->options().faults.silent = false;
    runUntil(QTime(10, 21, 0));
    // The failed slot still stamped its minute and shows as a sweep, but only the 10:20 slot sent
    // "M,1".
    EXPECT_EQ(sweeps, (QStringList{"10:10:00", "10:20:00"}));
    EXPECT_EQ(count(QStringLiteral("M,1")), 1);
}

TEST_F(AutoScheduleTest, TicksOutsideStateWaitingOnlyRefreshTheIndicator)
{
    // Automatic mode is off and Start was never pressed, so a tick that falls on a slot minute
    // only updates the status once and sends nothing.
    settings.AutoMode = 0;
    clock.setNow(QDateTime(QDate(2026, 6, 1), QTime(10, 10, 0)));
    const int before = main.statusUpdates;
    ScheduleTick(ctx);
    EXPECT_EQ(main.statusUpdates, before + 1);
    EXPECT_TRUE(port.sentCommands().isEmpty());
}

}  // namespace
