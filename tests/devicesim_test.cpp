// The device link through QtSerialPort against vt27-sim on a real
// pseudo-terminal.

#include "device/SystemLink.h"
#include "device/Clock.h"
#include "device/CommLog.h"
#include "device/Connection.h"
#include "device/DeviceLink.h"
#include "settings/Settings.h"
#include "support/LinkFixture.h"
#include "support/QtPrinters.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Builds the device stack over a real port name with the command log switched on and its log
// folder in a temporary directory; the references below alias members of system, so a test reaches
// the port, event pump, log and link directly.
struct RealLink {
    explicit RealLink(const QString &portName)
    {
        settings.PortName = portName;
        // The first test reads this log back and expects the commands and replies in it.
        settings.CommandLog = 1;
        settings.LogFolder = logDir.path();
    }
    // Collects a data block after its request, up to its End line, the
    // time limit or a port failure.
    QString receiveBlock(int timeoutMs, bool *portFailed = nullptr)
    {
        QString block;
        // The loop ends on the first of three events: the collected text holds "End\r\n", the
        // elapsed time passes timeoutMs in seconds (2500 ms becomes 2.5 s), or the port throws.
        const qint64 start = link.Now();
        try {
            while (!block.contains(QStringLiteral("End\r\n")) && !link.ElapsedSeconds(start, timeoutMs / 1000.0)) {
                // Events are pumped on every round so the port can deliver bytes before ReadInput
                // is asked; only a positive count adds text.
                pump.pump();
                QString text;
                if (link.ReadInput(text) > 0)
                    block += text;
            }
        } catch (const PortError &) {
            // A PortError ends collection and returns the partial block; the flag is set only when
            // the caller passed one.
            if (portFailed)
                *portFailed = true;
        }
        return block;
    }

    TempDir logDir;
    Settings settings;
    SystemLink system{settings};
    QtSerialPortDevice &port = system.port;
    QtEventPump &pump = system.pump;
    CommLog &log = system.log;
    DeviceLink &link = system.link;
    // Collects what Connect reports: the two versions in main and sensor, and each error message
    // in errors.
    FakeConnectionView view;
};

TEST(DeviceOverPseudoTerminal, ConnectAndExchanges)
{
    SimProcess sim;
    // The failure message also prints the simulator program path, so a missing binary shows up
    // plainly.
    ASSERT_TRUE(sim.start({QStringLiteral("--sweep-ms"), QStringLiteral("200")})) << sim.error().toStdString()
                                                                                << " " << SimProcess::program().toStdString();
    RealLink r(sim.path());

    ASSERT_TRUE(Connect(r.link, r.view)) << r.view.errors.join(u'\n').toStdString();
    EXPECT_EQ(r.view.main, QStringLiteral("2.10"));
    EXPECT_EQ(r.view.sensor, QStringLiteral("1.02")) << "shown without the line end";
    EXPECT_TRUE(r.link.VersionsKnown());

    // P,3 writes 2.000000 and B,3 reads it back; the read field keeps its trailing CR LF, unlike
    // the sensor version shown after Connect.
    r.link.SendAndWait(QStringLiteral("P,3,2.000000"));
    EXPECT_EQ(r.link.ReplyFields()[0], QStringLiteral("OK"));
    r.link.SendAndWait(QStringLiteral("B,3"));
    EXPECT_EQ(r.link.ReplyFields()[2], QStringLiteral("2.000000\r\n"));

    // The M,1 reply is taken first so that the D,0 block is the only input left for receiveBlock.
    r.link.SendCommand(QStringLiteral("M,1"));
    EXPECT_EQ(r.link.ReceiveReply(), kReplyOk);
    r.link.SendCommand(QStringLiteral("D,0"));
    const QString block = r.receiveBlock(kSimPatienceMs);   // about 2 s at 38400 baud
    const QStringList elements = block.split(QStringLiteral("\r\n"));
    // Splitting on CR LF gives 440 data lines, then "End" at index 440, then an empty element
    // after the last CR LF: 442 in all.
    ASSERT_EQ(elements.size(), 442) << block.left(200).toStdString();
    EXPECT_EQ(elements[440], QStringLiteral("End"));
    EXPECT_EQ(elements[32].split(u',').value(2), QStringLiteral("2.000000"));

    // An unreadable log file gives an empty array, so the contains checks fail rather than the
    // test throwing.
    const QByteArray log = [&] {
        QFile f(r.log.CurrentLogFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The test itself never sends J,1, so this command line was logged during Connect; " C " marks
    // a sent command and " R " a reply.
    EXPECT_TRUE(log.contains(" C J,1\r\n")) << log.left(200).toStdString();
    EXPECT_TRUE(log.contains(" R OK,0\r\n"));

    // The simulator goes away: the port reports it and is closed, and the
    // next Connect fails with the message.
    sim.stop();
    QElapsedTimer timer;
    timer.start();
    bool failed = false;
    // Polls the port every 10 ms until it throws PortError or the patience runs out.
    while (!failed && timer.elapsed() < kSimPatienceMs) {
        try {
            r.port.bytesAvailable();
            QThread::msleep(10);
        } catch (const PortError &) {
            failed = true;
        }
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(r.port.isOpen());
    // After the failure Connect returns false, reports exactly one error and resets the main
    // version to kUnknownVersion.
    EXPECT_FALSE(Connect(r.link, r.view));
    EXPECT_EQ(r.view.errors.size(), 1);
    EXPECT_EQ(r.view.main, kUnknownVersion);
}

TEST(DeviceOverPseudoTerminal, LinkSurvivesADroppedLine)
{
    TempDir dir;
    const QString linkPath = dir.file(QStringLiteral("vt27-port"));
    SimProcess sim;
    // The simulator publishes its terminal through a symlink at linkPath and drops the line in the
    // middle of a data block.
    ASSERT_TRUE(sim.start({QStringLiteral("--fast"), QStringLiteral("--link"), linkPath,
                           QStringLiteral("--disconnect-in-block")}))
        << sim.error().toStdString();
    EXPECT_TRUE(QFileInfo(linkPath).isSymLink());
    RealLink r(linkPath);
    ASSERT_TRUE(Connect(r.link, r.view));

    r.link.SendCommand(QStringLiteral("D,1"));
    bool portFailed = false;
    const QString partial = r.receiveBlock(kSimPatienceMs, &portFailed);
    EXPECT_FALSE(partial.contains(QStringLiteral("End")));
    EXPECT_TRUE(portFailed);
    EXPECT_FALSE(r.port.isOpen());
    // The simulator reopens on a new pseudo-terminal; the symlink must now point there, not to the
    // first path.
    const QString second = sim.nextPath(kSimPatienceMs);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, sim.path());
    EXPECT_EQ(QFileInfo(linkPath).symLinkTarget(), second);

    // The next handshake reopens the port through the link.
    EXPECT_TRUE(Connect(r.link, r.view)) << r.view.errors.join(u'\n').toStdString();
    EXPECT_TRUE(r.view.errors.isEmpty());
    sim.stop();
    // Stopping the simulator removes the symlink.
    EXPECT_FALSE(QFileInfo(linkPath).isSymLink());
}

TEST(DeviceOverPseudoTerminal, ToolPrintsTheVersions)
{
    SimProcess sim;
    // The simulator reports Ver2.05 and the tool must print 2.05, without that prefix, next to the
    // default sensor version.
    ASSERT_TRUE(sim.start({QStringLiteral("--fast"), QStringLiteral("--main-version"), QStringLiteral("Ver2.05")}))
        << sim.error().toStdString();
    TempDir home;
    QProcess tool;
    // vt27-tool is expected in the same folder as the simulator binary.
    tool.setProgram(QFileInfo(SimProcess::program()).absolutePath() + QStringLiteral("/vt27-tool"));
    tool.setArguments({QStringLiteral("device"), QStringLiteral("--home"), home.path(), QStringLiteral("--port"),
                       sim.path(), QStringLiteral("connect")});
    tool.start();
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()),
              QStringLiteral("Main Unit FW Ver.\t2.05\nSensor Unit FW Ver.\t1.02\n"));
}

TEST(DeviceTool, UsageAndPortErrors)
{
    TempDir home;
    // Each case gives the arguments, the exit status expected (2 for usage errors, 1 when the port
    // cannot be opened) and a piece of text stderr must hold.
    struct Case {
        QStringList args;
        int status;
        const char *stderrHas;
    };
    const QList<Case> cases = {
        {{"device"}, 2, "connect"},
        {{"device", "--port", home.file("none"), "fly"}, 2, "unknown device operation fly"},
        {{"device", "connect"}, 2, "--port"},
        {{"device", "--port", home.file("none"), "connect", "extra", "--bogus"}, 2, "--bogus"},
        {{"device", "--port", home.file("none"), "connect", "now"}, 2, "connect takes no arguments"},
        {{"device", "--port", home.file("none"), "connect"}, 1, "COM port access error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QProcess tool;
        tool.setProgram(QFileInfo(SimProcess::program()).absolutePath() + QStringLiteral("/vt27-tool"));
        // --home goes after the operation and its arguments, so parsing must accept it there too;
        // in the case with "extra --bogus" the message must name --bogus.
        tool.setArguments(c.args + QStringList{QStringLiteral("--home"), home.path()});
        tool.start();
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), c.status);
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_TRUE(err.contains(QLatin1String(c.stderrHas))) << err.toStdString();
    }
}

}  // namespace
