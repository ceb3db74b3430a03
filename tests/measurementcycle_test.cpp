// The measurement cycle on a scripted port with fake time: the refusal rule,
// parameter writes with read-back, Start and Stop.

#include "device/MeasurementCycle.h"
#include "support/OpsFixture.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// OpsFixture supplies the scripted port, link, context, main-window record, fake clock and event
// pump used below.
class MeasurementCycleTest : public ::testing::Test, protected OpsFixture {};

TEST(RefusalRule, StatusValueDecidesTheResultAndItsMessage)
{
    struct Case {
        QString field1;
        MeasureResult result;
        int textId;
        bool warning;
    };
    // Only the low four bits of field 1 are read: 24 acts as 8. When 8 and 4 are both set (12),
    // the result is Stopped with no message. Unparsable or empty text also gives Stopped.
    const Case cases[] = {
        {QStringLiteral("8\r\n"), MeasureResult::NotReady, 9002, true},
        {QStringLiteral("12\r\n"), MeasureResult::Stopped, 0, false},       // 8 + 4: no message
        {QStringLiteral("24"), MeasureResult::NotReady, 9002, true},        // only the low four bits count
        {QStringLiteral("4"), MeasureResult::HighTemperature, 9001, false},
        {QStringLiteral("1"), MeasureResult::ErrorStatus1, 9003, false},
        {QStringLiteral("2"), MeasureResult::ErrorStatus2, 9003, false},
        {QStringLiteral("0"), MeasureResult::Stopped, 0, false},
        {QStringLiteral("abc"), MeasureResult::Stopped, 0, false},
        {QString(), MeasureResult::Stopped, 0, false},                      // empty field 1
    };
    for (const Case &c : cases) {
        const MeasureResult result = ResultForRefusal(c.field1);
        EXPECT_EQ(result, c.result) << c.field1.toStdString();
        EXPECT_EQ(MessageTextIdFor(result), c.textId) << c.field1.toStdString();
        EXPECT_EQ(IsWarningResult(result), c.warning) << c.field1.toStdString();
    }
}

TEST(ReadBackRule, RangeIndexesAndPlainValues)
{
    struct Case {
        int n;
        double v, r;
        bool holds;
    };
    // For parameters 1 and 2, the read-back is a range index: 1000/600/100 V and 30/10/2 A map to
    // 0/1/2. Other parameters must read back exactly, so 7 against 7.1 fails.
    const Case cases[] = {
        {1, 1000, 0, true}, {1, 600, 1, true}, {1, 100, 2, true}, {1, 600, 600, false}, {1, 600, 0, false},
        {2, 30, 0, true},   {2, 10, 1, true},  {2, 2, 2, true},   {2, 10, 10, false},
        {0, 1, 1, true},    {0, 1, 0, false},  {9, 7, 7, true},   {9, 7, 7.1, false}, {15, 0, 0, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParameterReadBackHolds(c.n, c.v, c.r), c.holds) << c.n << " " << c.v << " " << c.r;
}

TEST_F(MeasurementCycleTest, SetParameterReadsBackOnlyTheCheckedParameters)
{
    port.answer(QStringLiteral("P,1,600"), "OK\r\n");
    port.answer(QStringLiteral("B,1"), "B,1,1\r\n");
    SetParameter(link, QStringLiteral("P,1,600"));
    port.answer(QStringLiteral("P,3,1.500000"), "OK\r\n");
    SetParameter(link, QStringLiteral("P,3,1.500000"));
    // P,1 is followed by its read-back B,1. P,3 is sent without one.
    EXPECT_EQ(port.sentCommands(), (QStringList{"P,1,600", "B,1", "P,3,1.500000"}));
}

TEST_F(MeasurementCycleTest, SetParameterGivesUpAfterTenAttemptsAndSendsOnceMore)
{
    port.answer(QStringLiteral("P,9,7.000000"), "OK\r\n");
    port.answer(QStringLiteral("B,9"), "B,9,6.500000\r\n");
    SetParameter(link, QStringLiteral("P,9,7.000000"));
    // A read-back of 6.5 never matches 7. The cycle makes ten write-and-read attempts, then sends
    // the write one more time.
    EXPECT_EQ(count(QStringLiteral("P,9,7.000000")), 11);
    EXPECT_EQ(count(QStringLiteral("B,9")), 10);
    EXPECT_EQ(port.sentCommands().last(), QStringLiteral("P,9,7.000000"));

    // A read-back that is not a "B" reply is another attempt as well.
    port.answer(QStringLiteral("P,15,1"), "OK\r\n");
    port.answer(QStringLiteral("B,15"), "NG\r\n");
    // "NG" counts as a failed attempt. The lower-case reply with value 1 ends the retries.
    port.answer(QStringLiteral("B,15"), "b,15,1\r\n");
    SetParameter(link, QStringLiteral("P,15,1"));
    EXPECT_EQ(count(QStringLiteral("B,15")), 2);
    EXPECT_EQ(count(QStringLiteral("P,15,1")), 2);
}

TEST_F(MeasurementCycleTest, ManualRangeIsSentWithReadBacksBeforeTheSweep)
{
    useSimulator();
    main.manualRange = true;
    main.voltageRange = QStringLiteral("600");
    main.currentRange = QStringLiteral("10");
    EXPECT_EQ(MeasureOnce(ctx), MeasureResult::Measured);
    QStringList commands = port.sentCommands();
    // Commands are compared from after the last "V", the end of the handshake.
    const qsizetype afterHandshake = commands.lastIndexOf(QStringLiteral("V")) + 1;
    commands = commands.mid(afterHandshake);
    // Manual mode writes P,0,1, then each range with its read-back, before the sweep M,1 and the
    // download D,0. The simulator keeps range index 1 for 600.
    EXPECT_EQ(commands.mid(0, 8), (QStringList{"P,0,1", "B,0", "P,1,600", "B,1", "P,2,10", "B,2", "M,1", "D,0"}));
    EXPECT_EQ(sim->parameter(1), QStringLiteral("1"));

    main.manualRange = false;
    MeasureOnce(ctx);
    // Without manual range, P,0,0 is written instead.
    EXPECT_TRUE(port.sentCommands().contains(QStringLiteral("P,0,0")));
}

TEST_F(MeasurementCycleTest, ManualStartHandshakesThreeTimesAndOpensTheNewRecord)
{
    useSimulator();
    StartButton(ctx);
    // Each handshake is two "J,1" (the answered one and the one after it).
    EXPECT_EQ(count(QStringLiteral("J,1")), 6);
    EXPECT_EQ(count(QStringLiteral("M,1")), 1);
    ASSERT_EQ(main.graphs.size(), 1);
    EXPECT_TRUE(QFile::exists(main.graphs[0]));
    EXPECT_TRUE(main.graphs[0].startsWith(dataDir.path()));
    EXPECT_EQ(ctx.state.LastDataFilePath, main.graphs[0]);
    EXPECT_TRUE(main.messages.isEmpty());
    // The controls are disabled for the cycle and enabled after it. The new file in the data
    // folder is opened as a graph and recorded as the last data path.
    EXPECT_EQ(main.events, (QStringList{"disable", "enable"}));
    EXPECT_EQ(link.State(), DeviceState::Stopping);
}

TEST_F(MeasurementCycleTest, SaveDataClearedWritesTheTemporaryFile)
{
    useSimulator();
    TempDir current;
    ctx.temporaryFolder = current.path();
    main.saveData = false;
    StartButton(ctx);
    // With saving off, the record goes to the fixed temporary file name in the temporary folder,
    // and nothing goes to the data folder.
    EXPECT_TRUE(current.exists(QStringLiteral("VT27_Temporary_File.temp")));
    EXPECT_TRUE(QDir(dataDir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(MeasurementCycleTest, StopDuringTheSweepWaitEndsQuietly)
{
    SimOptions options;
    // A 30000 ms sweep lets the stop land mid-wait.
    options.sweepMs = 30000;
    useSimulator(options);
    qint64 sweepStart = -1;
    // The hook runs on each pump. It presses Stop 5000 ms of fake time after M,1 was the last
    // command sent.
    pump.setHook([&] {
        if (!port.sentCommands().endsWith(QStringLiteral("M,1")))
            return;
        if (sweepStart < 0)
            sweepStart = clock.monotonicMs();
        if (clock.monotonicMs() - sweepStart >= 5000)
            StopButton(ctx);
    });
    const qint64 before = clock.monotonicMs();
    StartButton(ctx);
    // The cycle ends well before the 30000 ms sweep would, with no download, no message, and
    // StopRequested cleared again.
    EXPECT_LT(clock.monotonicMs() - before, 20000);
    EXPECT_TRUE(main.messages.isEmpty());
    EXPECT_TRUE(main.graphs.isEmpty());
    EXPECT_TRUE(main.controlsEnabled);
    EXPECT_FALSE(ctx.state.StopRequested);
    EXPECT_EQ(link.State(), DeviceState::Stopping);
    EXPECT_EQ(count(QStringLiteral("D,0")), 0);
}

TEST_F(MeasurementCycleTest, RefusalsShowTheirMessages)
{
    struct Case {
        int status;
        QStringList messages;
    };
    const Case cases[] = {
        {8, {"warning|VT-27 Test|Not ready for next measurement. Wait 1 minute."}},
        {12, {}},
        {4, {"error|VT-27 Test|High internal temp. Do not start measurement."}},
        {1, {"error|VT-27 Test|Measurement error"}},
    };
    for (const Case &c : cases) {
        SimOptions options;
        options.faults.refuseStatus = c.status;
        useSimulator(options);
        main.messages.clear();
        StartButton(ctx);
        EXPECT_EQ(main.messages, c.messages) << c.status;
        EXPECT_TRUE(main.graphs.isEmpty());
        EXPECT_EQ(link.State(), DeviceState::Stopping);
    }
}

TEST_F(MeasurementCycleTest, NoReplyToTheSweepIsStoppedAfterTheWaitAndTheReplyLimit)
{
    port.answer(QStringLiteral("J,1"), "OK\r\n");
    port.answer(QStringLiteral("V"), "V,2.10,1.02\r\n");
    port.answer(QStringLiteral("P,0,0"), "OK\r\n");
    port.answer(QStringLiteral("B,0"), "B,0,0\r\n");
    const qint64 before = clock.monotonicMs();
    // Only the sweep goes unanswered. The measurement is declared Stopped after 65 to 70 seconds
    // of fake time.
    EXPECT_EQ(MeasureOnce(ctx), MeasureResult::Stopped);
    const qint64 waited = clock.monotonicMs() - before;
    EXPECT_GE(waited, 65000);
    EXPECT_LT(waited, 70000);
}

TEST_F(MeasurementCycleTest, NoLinkShowsOnlyTheConnectionMessage)
{
    port.silence(QStringLiteral("J,1"));
    StartButton(ctx);
    ASSERT_EQ(main.messages.size(), 1);
    // A silent handshake yields exactly one message and no sweep, and the controls come back.
    EXPECT_TRUE(main.messages[0].endsWith(QStringLiteral("COM port access error")));
    EXPECT_EQ(count(QStringLiteral("M,1")), 0);
    EXPECT_TRUE(main.controlsEnabled);
}

// A sweep that was accepted but whose download failed must not open the
// previous record as if it were the new one.
TEST_F(MeasurementCycleTest, FailedDownloadOpensNoGraph)
{
    useSimulator();
    StartButton(ctx);
    ASSERT_EQ(main.graphs.size(), 1);
    sim->options().faults.ngInBlock = true;
    StartButton(ctx);
    // The counts are one good download from the first Start, then two tries with the NG fault.
    EXPECT_EQ(count(QStringLiteral("D,0")), 3);   // one good, then two tries
    EXPECT_EQ(ctx.state.DownloadError, kDownloadNgInBlock);
    EXPECT_EQ(main.graphs.size(), 1);
}

TEST_F(MeasurementCycleTest, PortLostAfterTheHandshakeEndsTheMeasurement)
{
    useSimulator();
    // The port breaks right after P,0,0 is sent, before the sweep command.
    port.answer(QStringLiteral("P,0,0"), "OK\r\n");
    pump.setHook([&] {
        if (port.sentCommands().endsWith(QStringLiteral("P,0,0")))
            port.setBroken(true);
    });
    EXPECT_EQ(MeasureOnce(ctx), MeasureResult::Stopped);
    EXPECT_EQ(count(QStringLiteral("M,1")), 0);
}

TEST(FirstTabHandlers, StoreTheirSettings)
{
    Settings s;
    // The flags are stored as 1 or 0, and the range texts are stored as given.
    StoreManualRange(s, true);
    StoreVoltageRange(s, QStringLiteral("600"));
    StoreCurrentRange(s, QStringLiteral("2"));
    StoreUseSensorUnit(s, false);
    EXPECT_EQ(s.ManualRange, 1);
    EXPECT_EQ(s.VoltageRangeText, QStringLiteral("600"));
    EXPECT_EQ(s.CurrentRangeText, QStringLiteral("2"));
    EXPECT_EQ(s.UseSensorUnit, 0);
}

}  // namespace
