// The instrument operations through QtSerialPort and vt27-tool against
// vt27-sim on a pseudo-terminal.

#include "data/DataFile.h"
#include "device/SystemLink.h"
#include "device/DataDownload.h"
#include "device/MeasurementCycle.h"
#include "device/UploadErase.h"
#include "support/OpsFixture.h"
#include "support/QtPrinters.h"
#include "support/SimProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Status stays -1 when the tool did not finish in time.
struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs vt27-tool from the simulator program's folder. A given working directory is where relative
// paths such as "--out records" or a port name resolve. It waits up to 120 s and, on timeout,
// returns a default ToolRun with empty output. Otherwise it returns the exit code and UTF-8
// decoded output.
ToolRun RunTool(const QStringList &args, const QString &workingDirectory = {})
{
    QProcess tool;
    tool.setProgram(QFileInfo(SimProcess::program()).absolutePath() + QStringLiteral("/vt27-tool"));
    tool.setArguments(args);
    if (!workingDirectory.isEmpty())
        tool.setWorkingDirectory(workingDirectory);
    tool.start();
    if (!tool.waitForFinished(120000))
        return {};
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

// The operations on the real serial port component, the system clock and
// Qt's event processing.
struct RealOperations {
    // The body runs after every member is built. It points the port at the simulator's terminal
    // and the data, log and converted folders at one temporary directory.
    explicit RealOperations(const QString &portName)
    {
        settings.PortName = portName;
        settings.DataFolder = dataDir.path();
        settings.LogFolder = dataDir.path();
        // The automatic CSV would otherwise go to the program's folder, the
        // build's bin folder.
        settings.ConvertedFolder = dataDir.path();
    }
    // Members are built in declaration order, so settings exists before system takes it. The
    // references below bind to system's parts, and ctx comes last so that everything it names
    // already exists.
    TempDir dataDir;
    Settings settings;
    SystemLink system{settings};
    QtSerialPortDevice &port = system.port;
    QtEventPump &pump = system.pump;
    CommLog &log = system.log;
    DeviceLink &link = system.link;
    FakeMainWindow main;
    PvParameters parameters;
    MeasurementRecord record;
    OperationContext ctx{link, main, settings, parameters, record};
};

TEST(OperationsOverPseudoTerminal, ManualMeasurementStoresALoadableRecord)
{
    SimProcess sim;
    // StartButton runs one manual measurement against the simulator. Exactly one graph file is
    // expected; on failure, the window's messages are shown.
    ASSERT_TRUE(sim.start({QStringLiteral("--fast"), QStringLiteral("--sweep-ms"), QStringLiteral("300")}))
        << sim.error().toStdString();
    RealOperations op(sim.path());
    StartButton(op.ctx);
    ASSERT_EQ(op.main.graphs.size(), 1) << op.main.messages.join(u'\n').toStdString();
    MeasurementRecord loaded;
    EXPECT_TRUE(LoadDataFile(op.main.graphs[0], loaded));
    EXPECT_EQ(loaded.DataNumber, 6);   // after the five stored records
    // The automatic CSV lands in the temporary converted folder, and exactly one is written for
    // the one measurement.
    EXPECT_EQ(QDir(op.dataDir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files).size(), 1);
    EXPECT_EQ(op.link.State(), DeviceState::Stopping);
}

TEST(OperationsOverPseudoTerminal, StalledBlockIsTriedThreeTimes)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--fast"), QStringLiteral("--records"), QStringLiteral("1"),
                           QStringLiteral("--stall-block")}))
        << sim.error().toStdString();
    RealOperations op(sim.path());
    // The command log is turned on so the log file can be counted. Loading two records with a
    // stalled block for record 1 gives three "D,1" commands and three load errors. Record 2 is
    // sent once, and nothing is stored.
    op.settings.CommandLog = 1;
    ASSERT_TRUE(Connect(op.link, op.main));
    RecordLoader loader(op.ctx, 2);
    RunRecordLoader(loader);
    EXPECT_EQ(loader.StoredCount(), 0);
    // An unopenable log yields an empty array, so the counts below fail rather than the test
    // stopping.
    const QByteArray log = [&] {
        QFile f(op.log.CurrentLogFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_EQ(log.count("C D,1\r\n"), 3);
    EXPECT_EQ(log.count("E Load Err=1\r\n"), 3);
    EXPECT_EQ(log.count("C D,2\r\n"), 1);   // refused once, not retried
}

TEST(ToolOverPseudoTerminal, DownloadWritesFilesThatInfoLoads)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--fast"), QStringLiteral("--records"), QStringLiteral("3")}))
        << sim.error().toStdString();
    TempDir home;
    TempDir work;
    // Asking for the last 5 of 3 stored records yields 3 files and 3 output lines. "records" is
    // created under the work folder, the tool's working directory.
    const ToolRun run = RunTool({QStringLiteral("device"), QStringLiteral("--home"), home.path(), QStringLiteral("--port"),
                                 sim.path(), QStringLiteral("download"), QStringLiteral("--out"), QStringLiteral("records"),
                                 QStringLiteral("--last"), QStringLiteral("5")},
                                work.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QDir records(work.file(QStringLiteral("records")));
    const QStringList files = records.entryList({QStringLiteral("*.VDF")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(run.out.split(u'\n', Qt::SkipEmptyParts).size(), 3);
    // Files are sorted by name, and info's JSON DataNumber must be i + 1, so name order matches
    // record order.
    for (int i = 0; i < files.size(); ++i) {
        const ToolRun info = RunTool({QStringLiteral("info"), records.filePath(files[i])});
        ASSERT_EQ(info.status, 0) << info.err.toStdString();
        const QJsonObject json = QJsonDocument::fromJson(info.out.toUtf8()).object();
        EXPECT_EQ(json.value(QStringLiteral("DataNumber")).toInt(), i + 1);
    }
}

TEST(ToolOverPseudoTerminal, EveryOperationRuns)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--fast"), QStringLiteral("--records"), QStringLiteral("1"),
                           QStringLiteral("--sweep-ms"), QStringLiteral("200")}))
        << sim.error().toStdString();
    TempDir home;
    TempDir work;
    // A full upload takes 441 paced exchanges (about a minute); the scripted
    // port covers it. Here a short file shows the tool's path and its failure.
    work.write(QStringLiteral("short.VDF"), "VT-27 Data File\r\nN01,No,7\r\nD01,Date,2013/05/21\r\n");
    const QString file = work.file(QStringLiteral("short.VDF"));
    struct Case {
        QStringList args;
        int status;
        const char *outHas;
    };
    // The cases share one simulator and one home folder and run in order: params-get reads the
    // name params-set stored, and erase 12 follows the upload to number 12. Expected status is 0
    // for success and 1 for the failed uploads. The cases expecting 2 are an upload without
    // --number, erase 121, a name holding a comma and an average of 11. An empty outHas matches
    // any output.
    const QList<Case> cases = {
        {{"measure"}, 0, ".VDF"},
        {{"tester"}, 0, "TP03"},
        {{"params-set", "--area", "1.5", "--series", "3", "--name", "PV-7"}, 0, "DeviceArea\t1.5"},
        {{"params-get"}, 0, "DeviceName\tPV-7"},
        {{"sensors", "--average", "2"}, 0, "Er\t"},
        {{"clock"}, 0, "clock set"},
        {{"upload", QFileInfo(file).fileName(), "--number", "12"}, 1, "2 lines sent"},
        {{"erase", "12"}, 0, "reply: OK"},
        {{"erase", "all"}, 0, "reply: OK"},
        {{"upload", "missing.VDF", "--number", "1"}, 1, ""},
        {{"upload", QFileInfo(file).fileName()}, 2, ""},
        {{"erase", "121"}, 2, ""},
        {{"params-set", "--name", "A,B"}, 2, ""},
        {{"sensors", "--average", "11"}, 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // Each run gets the same device, home and port prefix followed by the case's arguments,
        // with the work folder as its directory so short.VDF is found.
        const ToolRun run = RunTool(QStringList{QStringLiteral("device"), QStringLiteral("--home"), home.path(),
                                                QStringLiteral("--port"), sim.path()} + c.args,
                                    work.path());
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QLatin1String(c.outHas))) << run.out.toStdString();
    }
}

TEST(ToolOverPseudoTerminal, RefusedMeasurementAndClockErrorFail)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--fast"), QStringLiteral("--refuse"), QStringLiteral("8"),
                           QStringLiteral("--clock-offset"), QStringLiteral("40")}))
        << sim.error().toStdString();
    TempDir home;
    const QStringList base{QStringLiteral("device"), QStringLiteral("--home"), home.path(), QStringLiteral("--port"), sim.path()};
    // Both operations exit with status 1 and report the reason on standard error, not standard
    // output.
    const ToolRun measure = RunTool(base + QStringList{QStringLiteral("measure")});
    EXPECT_EQ(measure.status, 1);
    EXPECT_TRUE(measure.err.contains(QStringLiteral("Not ready for next measurement"))) << measure.err.toStdString();
    const ToolRun clock = RunTool(base + QStringList{QStringLiteral("clock")});
    EXPECT_EQ(clock.status, 1);
    EXPECT_TRUE(clock.err.contains(QStringLiteral("Date/Time set error"))) << clock.err.toStdString();
}

// Builds "device --home <home> --port <port>" followed by the operation's arguments.
QStringList DeviceArgs(const TempDir &home, const QString &port, const QStringList &operation)
{
    return QStringList{QStringLiteral("device"), QStringLiteral("--home"), home.path(), QStringLiteral("--port"), port} +
           operation;
}

TEST(ToolOverPseudoTerminal, RelativePortIsTheCallersFolder)
{
    TempDir work;
    SimProcess sim;
    // The simulator's terminal is reachable as work/tty, and the tool gets only "tty" with work as
    // its directory, so the port name resolves against the caller's folder.
    ASSERT_TRUE(sim.start({QStringLiteral("--fast"), QStringLiteral("--link"), work.file(QStringLiteral("tty"))}))
        << sim.error().toStdString();
    TempDir home;
    const ToolRun run = RunTool(DeviceArgs(home, QStringLiteral("tty"), {QStringLiteral("connect")}), work.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Main Unit FW Ver.\t2.10"))) << run.out.toStdString();
}

TEST(ToolOverPseudoTerminal, DroppedLineEndsTheDownload)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--fast"), QStringLiteral("--records"), QStringLiteral("3"),
                           QStringLiteral("--disconnect-in-block")}))
        << sim.error().toStdString();
    TempDir home;
    TempDir work;
    const ToolRun run = RunTool(DeviceArgs(home, sim.path(), {QStringLiteral("download"), QStringLiteral("--out"),
                                                              work.path(), QStringLiteral("--last"), QStringLiteral("3")}));
    // A lost line makes the tool exit 1 and name the record where it happened and the range asked
    // for. No .VDF file is left in the output folder.
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("The line to the instrument was lost at record 1; records 1 to 3")))
        << run.err.toStdString();
    EXPECT_TRUE(QDir(work.path()).entryList({QStringLiteral("*.VDF")}, QDir::Files).isEmpty());
}

TEST(ToolOverPseudoTerminal, MeasureIsManualWithTheRangesOffered)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--fast"), QStringLiteral("--records"), QStringLiteral("1"),
                           QStringLiteral("--sweep-ms"), QStringLiteral("200")}))
        << sim.error().toStdString();
    TempDir home;
    // Even with this INI present, measure succeeds and prints the new file's path, which loads
    // once the trailing newline is trimmed.
    home.write(QStringLiteral("VT27.INI"), "[Auto Measurement]\r\nFlag=1\r\n[Parameter]\r\nRange=1\r\nVRange=500\r\n");
    const ToolRun run = RunTool(DeviceArgs(home, sim.path(), {QStringLiteral("measure")}));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral(".VDF"))) << run.out.toStdString();
    MeasurementRecord loaded;
    EXPECT_TRUE(LoadDataFile(run.out.trimmed(), loaded)) << run.out.toStdString();
}

TEST(ToolOverPseudoTerminal, SensorUploadKeepsTheOtherSettings)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--fast")})) << sim.error().toStdString();
    TempDir home;
    // Every call shares the home folder and simulator, so what one call stores is seen by the
    // next.
    const auto tool = [&](const QStringList &operation) { return RunTool(DeviceArgs(home, sim.path(), operation)); };
    const ToolRun upload = tool({"sensors", "--sensor", "1", "--constant", "150", "--upload"});
    ASSERT_EQ(upload.status, 0) << upload.err.toStdString();
    // An upload with no sensor values given exits 2.
    EXPECT_EQ(tool({"sensors", "--upload"}).status, 2);
    const ToolRun read = tool({"sensors", "--average", "2"});
    EXPECT_EQ(read.status, 0) << read.err.toStdString();
    const ToolRun params = tool({"params-get"});
    ASSERT_EQ(params.status, 0) << params.err.toStdString();
    // After the upload and a sensor read, the sensor choice and reference constant are still the
    // uploaded ones.
    EXPECT_TRUE(params.out.contains(QStringLiteral("SensorSelect\t1\n"))) << params.out.toStdString();
    EXPECT_TRUE(params.out.contains(QStringLiteral("ReferenceCellConstant\t150\n"))) << params.out.toStdString();
}

}  // namespace
