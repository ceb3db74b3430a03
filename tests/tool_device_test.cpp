// vt27-tool device operations run in this process against a scripted
// instrument: what they send, what they say and the exit status.

#include "cli/DeviceOperations.h"
#include "data/DataFile.h"
#include "support/DataFileFixture.h"
#include "support/OpsFixture.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::cli;
using namespace vt27::test;

namespace {

// An instrument (the simulator, with scripted exceptions) and the tool's
// console captured.
struct ToolBench : OpsFixture {
    // The tool's normal and error text go into out and err, and the simulator answers every
    // command.
    ToolBench()
    {
        SetConsoleSinks([this](const QString &text) { out += text; }, [this](const QString &text) { err += text; });
        useSimulator();
    }
    // The sinks capture this, so they are cleared before the strings they write into are
    // destroyed.
    ~ToolBench() { SetConsoleSinks({}, {}); }

    // Both buffers are cleared first, so the assertions see only this run's text. Each run gets a
    // fresh session over the fixture's link, console view and settings.
    int run(const QString &operation, const QStringList &args = {})
    {
        out.clear();
        err.clear();
        CliArgs cliArgs(args);
        DeviceSession session{link, console, settings};
        return DeviceOperations().at(operation).run(session, cliArgs);
    }
    // The parameter writes sent after the handshakes.
    QStringList parameterWrites() const { return sent(QStringLiteral("P,")); }
    QStringList dataFiles() const
    {
        // Only the names of the .VDF files in the data directory are listed.
        return QDir(dataDir.path()).entryList({QStringLiteral("*.VDF")}, QDir::Files);
    }
    // The instrument's PV parameters before the tool runs.
    void holdParameters()
    {
        // These go straight to the simulator and not through the port, so none of them appears in
        // sent() or parameterWrites().
        for (const char *command : {"P,4,0.002", "P,5,-0.08", "P,6,0.5", "P,7,0.001", "P,12,NAME1", "P,13,3", "P,14,2"})
            sim->handle(QString::fromLatin1(command));
    }

    ConsoleConnectionView console;
    QString out;
    QString err;
};

// Tests that need more than one scripted instrument build extra ToolBench objects inside their
// loops.
class ToolDevice : public ::testing::Test, protected ToolBench {};

TEST_F(ToolDevice, ParamsSetKeepsWhatTheInstrumentHolds)
{
    holdParameters();
    // Only the area is given on the command line, so every other parameter has to be read back
    // from the instrument first.
    ASSERT_EQ(run(QStringLiteral("params-set"), {QStringLiteral("--area"), QStringLiteral("2.0")}), kExitOk) << err.toStdString();
    // The area goes out as P,3 with six decimals. The values read back are re-sent, numbers
    // reformatted to six decimals and 12 to 14 as held, and P,15,1 comes last.
    EXPECT_EQ(parameterWrites(),
              QStringList({"P,3,2.000000", "P,4,0.002000", "P,5,-0.080000", "P,6,0.500000", "P,7,0.001000",
                           "P,12,NAME1", "P,13,3", "P,14,2", "P,15,1"}));
    EXPECT_EQ(sim->parameter(4), "0.002000");
}

TEST_F(ToolDevice, ParamsSetSendsNothingAfterAnUnreadValue)
{
    // Three ways reading parameter 4 (command B,4) can fail; an empty reply stands for silence.
    const std::pair<const char *, QByteArray> replies[] = {
        {"no reply", QByteArray()},
        {"refused (NG)", "NG,1\r\n"},
        {"the reply names another parameter", "B,5,-0.08\r\n"},
    };
    for (const auto &[reason, reply] : replies) {
        SCOPED_TRACE(reason);
        // A fresh bench for each case keeps one case's scripted reply out of the next.
        ToolBench bench;
        bench.holdParameters();
        if (reply.isEmpty())
            bench.port.silence(QStringLiteral("B,4"));
        else
            bench.port.answer(QStringLiteral("B,4"), reply);
        EXPECT_EQ(bench.run(QStringLiteral("params-set"), {QStringLiteral("--area"), QStringLiteral("2.0")}), kExitError);
        EXPECT_TRUE(bench.parameterWrites().isEmpty()) << bench.parameterWrites().join(u' ').toStdString();
        EXPECT_TRUE(bench.err.contains(QStringLiteral("Could not read Alpha (parameter 4) from the instrument: ") +
                                       QLatin1String(reason)))
            << bench.err.toStdString();
        EXPECT_TRUE(bench.err.contains(QStringLiteral("Nothing was sent"))) << bench.err.toStdString();
        // Parameter 3 keeps its old value, so not even the given area was written.
        EXPECT_EQ(bench.sim->parameter(3), "1.630000");
        EXPECT_EQ(bench.sim->parameter(12), "NAME1");

        // params-get stops on the same unreadable parameter and prints nothing on out.
        EXPECT_EQ(bench.run(QStringLiteral("params-get")), kExitError);
        EXPECT_TRUE(bench.out.isEmpty()) << bench.out.toStdString();
        EXPECT_TRUE(bench.err.contains(QStringLiteral("Alpha (parameter 4)"))) << bench.err.toStdString();
    }
}

TEST_F(ToolDevice, ParamsSetSendsWhenEveryUnreadValueIsGiven)
{
    holdParameters();
    // The series count (B,13) cannot be read, but --series supplies it, so the write can go ahead.
    port.answer(QStringLiteral("B,13"), "NG,1\r\n");
    const QStringList given = {"--series", "4", "--parallel", "2", "--sensor-unit", "0"};
    EXPECT_EQ(run(QStringLiteral("params-set"), given), kExitOk) << err.toStdString();
    // The given count is written as typed, "4", with no decimals.
    EXPECT_EQ(sim->parameter(13), "4");
    EXPECT_EQ(sim->parameter(12), "NAME1");
    EXPECT_EQ(sim->parameter(4), "0.002000");
    // Without the count it cannot read, nothing goes out.
    port.answer(QStringLiteral("B,13"), "NG,1\r\n");
    // The write count is taken now; the second run, which lacks --series, must add none.
    const int writes = parameterWrites().size();
    EXPECT_EQ(run(QStringLiteral("params-set"), {"--parallel", "2", "--sensor-unit", "0"}), kExitError);
    EXPECT_EQ(parameterWrites().size(), writes);
    EXPECT_TRUE(err.contains(QStringLiteral("SeriesCount (parameter 13)"))) << err.toStdString();
}

TEST_F(ToolDevice, SensorsUseTheInstrumentsSensorAndUploadOnlyWhatIsSet)
{
    // A reference cell of constant 150 reading 120 mA: 800 W/m2. Taken for
    // the pyranometer (7, reading 7 mV) it would be 1000.
    sim->handle(QStringLiteral("P,8,1"));
    sim->handle(QStringLiteral("P,9,150"));
    // The reply's last two fields are the 7 mV and 120 mA readings; the selected sensor 1 uses the
    // 120.
    port.answer(QStringLiteral("C,0"), "C,22.0,45.0,7.000,120.000\r\n");
    ASSERT_EQ(run(QStringLiteral("sensors")), kExitOk) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Er\t800.0"))) << out.toStdString();
    EXPECT_TRUE(parameterWrites().isEmpty()) << parameterWrites().join(u' ').toStdString();

    // --upload without --constant is thrown as a usage error, not returned as an exit status.
    EXPECT_THROW(run(QStringLiteral("sensors"), {QStringLiteral("--upload")}), UsageError);

    // With constant 160 the same 120 mA gives 120 / 160 * 1000 = 750.
    ASSERT_EQ(run(QStringLiteral("sensors"), {"--constant", "160", "--upload"}), kExitOk) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Er\t750.0"))) << out.toStdString();
    // Only the constant is written; the sensor selection that was read stays 1.
    EXPECT_EQ(parameterWrites(), QStringList({"P,9,160.000000"}));
    EXPECT_EQ(sim->parameter(8), "1");
    EXPECT_EQ(sim->parameter(9), "160.000000");

    // The other sensor's constant is not in the instrument.
    const int writes = parameterWrites().size();
    // --sensor 0 picks the other sensor, whose constant the instrument does not hold, so uploading
    // it needs --constant.
    EXPECT_EQ(run(QStringLiteral("sensors"), {"--sensor", "0", "--upload"}), kExitError);
    EXPECT_TRUE(err.contains(QStringLiteral("--constant"))) << err.toStdString();
    EXPECT_EQ(parameterWrites().size(), writes);
}

TEST_F(ToolDevice, SensorsSayWhenTheSensorCannotBeRead)
{
    // If the sensor selection cannot be read, the reading command C,0 is never sent.
    port.answer(QStringLiteral("B,8"), "NG,1\r\n");
    EXPECT_EQ(run(QStringLiteral("sensors")), kExitError);
    EXPECT_TRUE(err.contains(QStringLiteral("SensorSelect (parameter 8)"))) << err.toStdString();
    EXPECT_TRUE(sent(QStringLiteral("C,0")).isEmpty());
}

TEST_F(ToolDevice, SensorReadingsTheInstrumentRefusesFail)
{
    port.answer(QStringLiteral("C,0"), "NG\r\n");
    EXPECT_EQ(run(QStringLiteral("sensors")), kExitError);
    // Each of the three readings is printed as dashes on out and gets its own line on err.
    EXPECT_EQ(out, QStringLiteral("Temp.1\t-----\nTemp.2\t-----\nEr\t-----\n"));
    EXPECT_EQ(err, QStringLiteral("No reading for Temp.1.\nNo reading for Temp.2.\nNo reading for Er.\n"));
}

TEST_F(ToolDevice, SensorUploadTheInstrumentRefusesFails)
{
    // The refusal is matched on the exact text of the write, so the constant is sent with six
    // decimals.
    port.answer(QStringLiteral("P,9,9.000000"), "NG,2\r\n");
    EXPECT_EQ(run(QStringLiteral("sensors"), {"--constant", "9", "--upload"}), kExitError);
    EXPECT_TRUE(err.contains(QStringLiteral("did not take SensorConstant 9.000000"))) << err.toStdString();
}

// Each fault of every block: the record is named with its reason, exit 1,
// no data file that cannot be loaded is left.
TEST_F(ToolDevice, DownloadNamesEveryRecordNotStored)
{
    struct Case {
        const char *name;
        void (*fault)(SimFaults &);
        const char *reason;
    };
    const Case cases[] = {
        {"short", [](SimFaults &f) { f.shortBlock = true; }, "the record is short"},
        {"stall", [](SimFaults &f) { f.stallBlock = true; }, "no data for 5 s"},
        {"ng", [](SimFaults &f) { f.ngInBlock = true; }, "an \"NG\" line inside the record"},
        {"date", [](SimFaults &f) { f.badDate = true; }, "no valid date, time and data number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ToolBench bench;
        // The fault is set in the simulator before the run, so it hits the block of every record.
        c.fault(bench.sim->options().faults);
        EXPECT_EQ(bench.run(QStringLiteral("download"), {"--last", "3"}), kExitError);
        // Each of the three records is still asked for once, so a failed record does not stop the
        // ones after it.
        EXPECT_EQ(bench.count(QStringLiteral("D,1")), 3);
        EXPECT_EQ(bench.count(QStringLiteral("D,3")), 3);
        for (int n = 1; n <= 3; ++n)
            EXPECT_TRUE(bench.err.contains(QStringLiteral("Record %1 not stored: %2 (download error ").arg(n).arg(QLatin1String(c.reason))))
                << bench.err.toStdString();
        EXPECT_TRUE(bench.out.isEmpty()) << bench.out.toStdString();
        // A record that was not stored leaves no partial data file.
        EXPECT_TRUE(bench.dataFiles().isEmpty()) << bench.dataFiles().join(u' ').toStdString();
    }
}

TEST_F(ToolDevice, DownloadStoresTheGoodRecordsAndKeepsEarlierFiles)
{
    ASSERT_EQ(run(QStringLiteral("download"), {"--last", "7"}), kExitOk) << err.toStdString();   // 5 held, 6 and 7 refused
    EXPECT_EQ(dataFiles().size(), 5);
    // One output line for each stored record.
    EXPECT_EQ(out.count(u'\n'), 5);
    // A short block of a record already downloaded keeps the earlier file.
    sim->options().faults.shortBlock = true;
    // --last 2 fetches records that are already on disk, now with a short block.
    EXPECT_EQ(run(QStringLiteral("download"), {"--last", "2"}), kExitError);
    EXPECT_EQ(dataFiles().size(), 5);
    for (const QString &name : dataFiles()) {
        MeasurementRecord loaded;
        // Each remaining file still loads, so the failed download did not overwrite it.
        EXPECT_TRUE(LoadDataFile(QDir(dataDir.path()).filePath(name), loaded)) << name.toStdString();
    }
}

TEST_F(ToolDevice, DownloadEndsWhereTheLineDrops)
{
    // Record 1 stops half-way and the port fails meanwhile.
    sim->options().faults.stallBlock = true;
    // Once D,1 has been sent, the hook counts pump passes and breaks the port on the 100th, while
    // record 1 is stalled.
    int passes = 0;
    pump.setHook([&] {
        if (!port.sentCommands().contains(QStringLiteral("D,1")) || ++passes != 100)
            return;
        port.setBroken(true);
    });
    EXPECT_EQ(run(QStringLiteral("download"), {"--last", "3"}), kExitError);
    pump.setHook({});
    EXPECT_TRUE(err.contains(QStringLiteral("The line to the instrument was lost at record 1; records 1 to 3 were not "
                                            "downloaded.")))
        << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Record 2"))) << err.toStdString();
    // After the line is lost no further record is asked for, and records 2 and 3 are reported
    // together.
    EXPECT_EQ(count(QStringLiteral("D,2")), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("0 records stored"))) << err.toStdString();
}

TEST_F(ToolDevice, UploadCountsTheLinesTheInstrumentRefuses)
{
    const QString file = WriteDataFileFixture(dataDir.path(), RecordValues());
    // Every command without its own scripted answer is refused with NG,1, and J,1 alone gets OK,0.
    // The upload still sends all 440 lines and counts each refusal.
    port.setResponder([](const QString &) -> std::optional<Answer> { return Answer{Piece{0, "NG,1\r\n"}}; });
    port.answer(QStringLiteral("J,1"), "OK,0\r\n");
    EXPECT_EQ(run(QStringLiteral("upload"), {file, "--number", "12"}), kExitError);
    EXPECT_TRUE(out.contains(QStringLiteral("440 lines sent"))) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("The instrument refused 440 of 440 lines."))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("The instrument refused the closing command: NG,1"))) << err.toStdString();
}

TEST_F(ToolDevice, UploadAcceptedExitsZero)
{
    const QString file = WriteDataFileFixture(dataDir.path(), RecordValues());
    EXPECT_EQ(run(QStringLiteral("upload"), {file, "--number", "12"}), kExitOk) << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    // The simulator recorded one upload, under number 12.
    EXPECT_EQ(sim->uploadedNumbers(), QList<int>({12}));
}

TEST_F(ToolDevice, EraseRefusedFails)
{
    port.answer(QStringLiteral("E,5"), "NG,1\r\n");
    EXPECT_EQ(run(QStringLiteral("erase"), {"5"}), kExitError);
    EXPECT_TRUE(err.contains(QStringLiteral("The instrument refused the erase command: NG,1"))) << err.toStdString();
    // Only E,5 was scripted to be refused, so erasing record 6 succeeds.
    EXPECT_EQ(run(QStringLiteral("erase"), {"6"}), kExitOk) << err.toStdString();
}

TEST_F(ToolDevice, ClockSaysWhenTheLineIsLost)
{
    // Every command is passed to the simulator, but the first T, command breaks the port first, so
    // the clock operation loses the line.
    port.setResponder([this](const QString &command) -> std::optional<Answer> {
        if (command.startsWith(QStringLiteral("T,")))
            port.setBroken(true);
        const SimReply reply = sim->handle(command);
        Answer answer;
        for (const SimChunk &c : reply.chunks)
            answer.append(Piece{c.delayMs, c.bytes});
        return answer;
    });
    EXPECT_EQ(run(QStringLiteral("clock")), kExitError);
    // err holds just the lost-line message and nothing else.
    EXPECT_EQ(err, QStringLiteral("The line to the instrument was lost.\n"));
}

TEST_F(ToolDevice, MeasureSaysWhatHappenedToTheSweep)
{
    struct Case {
        const char *name;
        std::function<void(ToolBench &)> script;
        const char *said;
    };
    // Each case scripts one failure. Status 4 gets its own message instead of the generic NG text.
    const Case cases[] = {
        {"no reply", [](ToolBench &b) { b.port.silence(QStringLiteral("M,1")); }, "no reply to the measurement\n"},
        {"status 12", [](ToolBench &b) { b.sim->options().faults.refuseStatus = 12; },
         "The instrument refused the measurement: NG,12\n"},
        {"status 4", [](ToolBench &b) { b.sim->options().faults.refuseStatus = 4; },
         "VT-27: High internal temp. Do not start measurement.\n"},
        {"short record", [](ToolBench &b) { b.sim->options().faults.shortBlock = true; },
         "The measurement was made, but its record was not stored: the record is short (download error 3)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ToolBench bench;
        c.script(bench);
        EXPECT_EQ(bench.run(QStringLiteral("measure")), kExitError);
        EXPECT_EQ(bench.err, QString::fromUtf8(c.said));
        EXPECT_TRUE(bench.out.isEmpty()) << bench.out.toStdString();
        EXPECT_TRUE(bench.dataFiles().isEmpty()) << bench.dataFiles().join(u' ').toStdString();
    }
}

TEST_F(ToolDevice, MeasureCorrectsTheSettingsAsTheMeasureTabDoes)
{
    // Range texts 500 and 10 go out as P,1,1000 and P,2,10, the correction the measure tab makes.
    settings.AutoMode = 1;
    settings.ManualRange = 1;
    settings.VoltageRangeText = QStringLiteral("500");
    settings.CurrentRangeText = QStringLiteral("10");
    ASSERT_EQ(run(QStringLiteral("measure")), kExitOk) << err.toStdString();
    EXPECT_EQ(count(QStringLiteral("M,1")), 1);
    EXPECT_EQ(sent(QStringLiteral("P,1,")), QStringList({"P,1,1000"}));
    EXPECT_EQ(sent(QStringLiteral("P,2,")), QStringList({"P,2,10"}));
    EXPECT_EQ(dataFiles().size(), 1);
}

}  // namespace
