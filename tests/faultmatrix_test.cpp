// The fault matrix: every fault the simulated instrument can inject, a full
// disk, a read-only data folder and a port that vanishes, against every
// instrument operation, on a scripted port and fake time. Every cell must end
// within the time its exchanges allow, show the expected message and leave
// every earlier file as it was. The outcomes go to fault-matrix.md in the
// build folder; scripts/fault-matrix.sh copies the table into the README.

#include "common/UiText.h"
#include "data/DataFile.h"
#include "device/ClockSetting.h"
#include "device/DataDownload.h"
#include "device/MeasurementCycle.h"
#include "device/PvParameterTransfer.h"
#include "device/SensorReadings.h"
#include "device/UploadErase.h"
#include "support/OpsFixture.h"
#include "support/QtPrinters.h"
#include "support/SimProcess.h"
#include "support/TinyDisk.h"
#include "support/ToolProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

using namespace vt27;
using namespace vt27::test;

namespace {

// Where a cell runs: a plain data folder, a small disk that is filled or made read-only, or a port
// that breaks after 1 or 5 commands.
enum class Place { Plain, FullDisk, ReadOnlyFolder, PortVanishesAtHandshake, PortVanishesAfterConnect };

// One fault row. fault sets the simulator's faults before the simulator is made, and place chooses
// the folder and the port behaviour.
struct Row {
    const char *name;
    std::function<void(SimFaults &)> fault;
    Place place;
    // One outcome per operation, blank-separated: the ids of the messages
    // shown joined by "+", "ok" for success without a message, "failed" for
    // a failure the operation reports only by its result.
    const char *expected;
};

// The column order. The cases of perform's switch, 0 to 9, follow this order, and kOperationCount
// must equal its length.
const char *const kOperations[] = {"connect", "measure", "download", "tester", "params-get",
                                   "params-set", "sensors", "clock", "upload", "erase"};
constexpr int kOperationCount = 10;

// Fake time after which a cell counts as hung: far beyond any operation.
constexpr qint64 kHangMs = 24LL * 3600 * 1000;

// Answers both sensor dialogs with fixed values (averaging 2, sensor 0) and keeps what the
// readings write, for perform to check.
class SensorDialogs final : public TemperatureDialogView, public RadiationDialogView {
public:
    QString AveragingText() const override { return QStringLiteral("2"); }
    void SetTemperatureText(int input, const QString &text) override { (input == 1 ? temp1 : temp2) = text; }
    int SelectedSensor() const override { return 0; }
    QString SensorText(int index) const override { return boxes[index]; }
    void SetSensorText(int index, const QString &text) override { boxes[index] = text; }
    void SetIrradianceText(const QString &text) override { irradiance = text; }
    QString boxes[4];
    QString temp1, temp2, irradiance;
};

// Every file under a folder with its bytes.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    // Hidden files are included and names are sorted; files that cannot be opened, and subfolders,
    // are left out.
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            files.insert(name, f.readAll());
    }
    return files;
}

// The text table id of a message shown, from its first line.
QString MessageId(const QString &message)
{
    // Takes the text after the second '|' up to the first CRLF: "x|y|First line\r\nmore" gives
    // "First line".
    const QString text = message.section(u'|', 2).section(QStringLiteral("\r\n"), 0, 0);
    // Only these six ids are recognised. The first whose table text starts with the line wins, and
    // an empty line matches none.
    for (int id : {6002, 9000, 9001, 9002, 9003, 9004})
        if (UiText(id).startsWith(text) && !text.isEmpty())
            return QString::number(id);
    // Unknown text is kept after "?", so a mismatch shows that text in the table and in the
    // failure.
    return QStringLiteral("?") + text;
}

struct Outcome {
    QString result;        // as in Row::expected
    qint64 elapsedMs = 0;
    qint64 budgetMs = 0;
    bool hung = false;
    QStringList changedFiles;
};

// One operation on a fresh instrument and fresh folders.
class Cell : public OpsFixture {
public:
    // earlierFiles must not be empty, because its first key, the alphabetically first name, is the
    // file selected for upload. Faults go into options before useSimulator builds the simulator.
    Cell(const Row &row, const QMap<QString, QByteArray> &earlierFiles)
        : m_row(row), m_uploadFile(earlierFiles.firstKey())
    {
        SimOptions options;
        row.fault(options.faults);
        useSimulator(options);
        // A dropped line: the port fails once the chunks before it arrived.
        port.setResponder([this](const QString &command) -> std::optional<Answer> {
            const SimReply reply = sim->handle(command);
            // No chunks means no answer at all, as a silent instrument would give.
            if (reply.chunks.isEmpty())
                return std::nullopt;
            Answer answer;
            qint64 at = clock.monotonicMs();
            for (const SimChunk &c : reply.chunks) {
                answer.append(Piece{c.delayMs, c.bytes});
                at += c.delayMs;
            }
            // Breaking one ms after the last chunk is due lets every chunk arrive first. For
            // example, a start at 1000 with delays 50 and 30 breaks at 1081.
            if (reply.hangUp)
                m_hangUpAtMs = at + 1;
            return answer;
        });
        // Runs on every pump turn and applies the hang-up, the vanishing port and the hang guard.
        pump.setHook([this] {
            if (m_hangUpAtMs >= 0 && clock.monotonicMs() >= m_hangUpAtMs)
                port.setBroken(true);
            // Connect sends "J,1" twice and "V" twice; the operation's own commands follow.
            const int vanishAfter = m_row.place == Place::PortVanishesAtHandshake    ? 1
                                    : m_row.place == Place::PortVanishesAfterConnect ? 5
                                                                                     : -1;
            // With 1, the port breaks once the first handshake command is sent; with 5, once the
            // operation's first own command follows connect's four.
            if (vanishAfter > 0 && port.sentCommands().size() >= vanishAfter)
                port.setBroken(true);
            // After 24 h of fake time, far past any budget, the cell is marked hung and the link
            // is told the application is closing.
            if (clock.monotonicMs() - m_startMs > kHangMs) {
                m_hung = true;
                link.SetAppClosing(true);
            }
        });

        // Only these two places need a 4 MiB disk of their own; the others use the fixture's data
        // folder.
        if (row.place == Place::FullDisk || row.place == Place::ReadOnlyFolder) {
            m_disk = std::make_unique<TinyDisk>(4 * 1024 * 1024);
            m_folder = m_disk->path();
        } else {
            m_folder = dataDir.path();
        }
        // The earlier files are written before the disk is filled or made read-only, so they exist
        // in either case.
        for (auto it = earlierFiles.begin(); it != earlierFiles.end(); ++it) {
            QFile f(QDir(m_folder).filePath(it.key()));
            if (f.open(QIODevice::WriteOnly))
                f.write(it.value());
        }
        // Every folder points at the one watched folder, so any file the operation changes shows
        // up in the later snapshot comparison.
        settings.DataFolder = m_folder;
        settings.ConvertedFolder = m_folder;
        settings.AutoCsv = 1;
        ctx.temporaryFolder = m_folder;
        // A disk that cannot be prepared sets a skip reason; the test counts a skipped cell as a
        // failure.
        if (row.place == Place::FullDisk && !m_disk->fill())
            m_skip = QStringLiteral("the small disk could not be filled");
        if (row.place == Place::ReadOnlyFolder && !m_disk->makeReadOnly())
            m_skip = QStringLiteral("the small disk could not be made read-only");
        if (m_disk && !m_disk->mounted())
            m_skip = m_disk->why();
        // Taken last, after the disk is prepared, so only the operation's own changes count.
        m_before = Snapshot(m_folder);
    }

    QString skipReason() const { return m_skip; }

    Outcome run(int operation)
    {
        m_startMs = clock.monotonicMs();
        const bool ok = perform(operation);
        Outcome o;
        o.elapsedMs = clock.monotonicMs() - m_startMs;
        o.hung = m_hung;
        // Every exchange may take its 20 s reply limit, the pauses around it
        // and the 5 s a block may stand still; a sweep 45 s more.
        const QStringList commands = port.sentCommands();
        // Each command sent earns its reply limit, both pauses and the block idle time, and each
        // "M,1" sent adds 45000 ms. For example, four commands, one of them M,1, give four times
        // the per-exchange sum plus 45000.
        o.budgetMs = commands.size() * (kReplyTimeoutSeconds * 1000 + kSendAndWaitPauseMs + kCommandPauseMs
                                        + kBlockIdleSeconds * 1000)
                     + commands.count(QStringLiteral("M,1")) * 45000;
        QStringList ids;
        for (const QString &m : main.messages)
            ids << MessageId(m);
        // Messages win over the return value: the ids shown are joined by "+"; otherwise the
        // result is ok or failed, as in Row::expected.
        o.result = !ids.isEmpty() ? ids.join(u'+') : ok ? QStringLiteral("ok") : QStringLiteral("failed");
        const QMap<QString, QByteArray> after = Snapshot(m_folder);
        // Only files present before are compared, so new files do not count; a removed file counts
        // as changed unless its earlier bytes were empty.
        for (auto it = m_before.begin(); it != m_before.end(); ++it)
            if (after.value(it.key()) != it.value())
                o.changedFiles << it.key();
        return o;
    }

private:
    bool perform(int operation)
    {
        main.selectedFile = QDir(m_folder).filePath(m_uploadFile);
        main.uploadNumber = QStringLiteral("12");
        // Each case maps one column of kOperations to an operation and to what counts as its
        // success.
        switch (operation) {
        case 0:
            return Connect(link, main);
        case 1:
            StartButton(ctx);
            // Measure succeeds only when exactly one graph was drawn.
            return main.graphs.size() == 1;
        case 2:
            LoadDataButton(ctx);
            // Download counts as a success only when the erase question was asked.
            return main.events.contains(QStringLiteral("erase question"));
        case 3:
            return DownloadTesterRecords(ctx);
        case 4: {
            FakeParameterDialog dialog;
            FillParameterDialog(parameters, dialog);
            return DownloadPvParameters(ctx, dialog).Complete();
        }
        case 5: {
            FakeParameterDialog dialog;
            FillParameterDialog(parameters, dialog);
            // Set first downloads the parameters, so the upload starts from the instrument's
            // values with one coefficient changed.
            if (!DownloadPvParameters(ctx, dialog).Complete())
                return false;
            dialog.coef[0] = QStringLiteral("1.5");
            CopyParameterDialog(dialog, parameters);
            return UploadPvParameters(ctx);
        }
        case 6: {
            SensorDialogs dialogs;
            FillRadiationDialog(parameters, dialogs);
            // As vt27-tool sensors: a failed connection ends the readings.
            MeasureTemperature(ctx, dialogs, 1);
            if (!main.messages.isEmpty())
                return false;
            MeasureTemperature(ctx, dialogs, 2);
            MeasureIrradiance(ctx, dialogs);
            // All three readings must be non-empty and none may be kFailedReading.
            for (const QString &reading : {dialogs.temp1, dialogs.temp2, dialogs.irradiance})
                if (reading.isEmpty() || reading == kFailedReading)
                    return false;
            return true;
        }
        case 7:
            return SetClock(ctx);
        case 8:
            return StartUploadOrErase(ctx, UploadMode::Upload).Finished;
        case 9:
            return StartUploadOrErase(ctx, UploadMode::EraseUploaded).Finished;
        }
        // An index outside 0 to 9 fails.
        return false;
    }

    const Row &m_row;
    const QString m_uploadFile;
    std::unique_ptr<TinyDisk> m_disk;
    QString m_folder;
    QString m_skip;
    QMap<QString, QByteArray> m_before;
    // -1 means no hang-up is pending.
    qint64 m_hangUpAtMs = -1;
    qint64 m_startMs = 0;
    bool m_hung = false;
};

// The records of a fault-free instrument, stored as the earlier files of
// every cell, with a parameter file beside them.
QMap<QString, QByteArray> EarlierFiles()
{
    // A fault-free run over 5 records with AutoCsv gives a record and a CSV copy for each; with
    // site.VPF that makes 11 files, which the test asserts.
    OpsFixture f;
    f.useSimulator();
    f.settings.AutoCsv = 1;
    f.settings.ConvertedFolder = f.dataDir.path();
    RecordLoader loader(f.ctx, 5);
    f.link.OpenPort();
    Connect(f.link, f.main);
    RunRecordLoader(loader);
    QMap<QString, QByteArray> files = Snapshot(f.dataDir.path());
    files.insert(QStringLiteral("site.VPF"), "\"VT-27 Parameter File\"\r\n\"Alpha\",0\r\n");
    return files;
}

const QList<Row> &Rows()
{
    // Each expected string holds one token per operation, in kOperations order; the test asserts
    // there are exactly ten.
    static const QList<Row> rows = {
        {"no fault", [](SimFaults &) {}, Place::Plain,
         "ok ok ok ok ok ok ok ok ok ok"},
        {"`--silent`", [](SimFaults &f) { f.silent = true; }, Place::Plain,
         "9000 9000 9000 9000 9000 9000 9000 9000 9000 9000"},
        {"`--ng-handshake`", [](SimFaults &f) { f.ngHandshake = true; }, Place::Plain,
         "ok ok ok ok ok ok ok ok ok ok"},
        {"`--refuse 8`", [](SimFaults &f) { f.refuseStatus = 8; }, Place::Plain,
         "ok 9002 ok ok ok ok ok ok ok ok"},
        {"`--disagree-versions`", [](SimFaults &f) { f.disagreeingVersions = true; }, Place::Plain,
         "ok ok ok ok ok ok ok ok ok ok"},
        {"`--stall-block`", [](SimFaults &f) { f.stallBlock = true; }, Place::Plain,
         "ok failed 6002 ok ok ok ok ok ok ok"},
        {"`--short-block`", [](SimFaults &f) { f.shortBlock = true; }, Place::Plain,
         "ok failed 6002 ok ok ok ok ok ok ok"},
        {"`--ng-in-block`", [](SimFaults &f) { f.ngInBlock = true; }, Place::Plain,
         "ok failed 6002 ok ok ok ok ok ok ok"},
        {"`--bad-date`", [](SimFaults &f) { f.badDate = true; }, Place::Plain,
         "ok failed 6002 ok ok ok ok ok ok ok"},
        {"`--clock-offset 40`", [](SimFaults &f) { f.clockOffsetSeconds = 40; }, Place::Plain,
         "ok ok ok ok ok ok ok 9004 ok ok"},
        {"`--noise 0.05`", [](SimFaults &f) { f.noise = 0.05; }, Place::Plain,
         "ok failed 6002 failed failed failed ok ok ok ok"},
        {"`--disconnect-in-block`", [](SimFaults &f) { f.disconnectInBlock = true; }, Place::Plain,
         "ok failed 6002 ok ok ok ok ok ok ok"},
        {"full disk", [](SimFaults &) {}, Place::FullDisk,
         "ok failed 6002 ok ok ok ok ok ok ok"},
        {"read-only data folder", [](SimFaults &) {}, Place::ReadOnlyFolder,
         "ok failed 6002 ok ok ok ok ok ok ok"},
        {"port vanishes at the handshake", [](SimFaults &) {}, Place::PortVanishesAtHandshake,
         "9000 9000 9000 9000 9000 9000 9000 9000 9000 9000"},
        {"port vanishes after connecting", [](SimFaults &) {}, Place::PortVanishesAfterConnect,
         "ok failed 6002 failed failed failed 9000+9000 failed failed failed"},
    };
    return rows;
}

// The real port on a pseudo-terminal: vt27-tool downloads from vt27-sim and
// the simulator is killed half-way. The tool must end with its failure
// named, and the records a first complete run stored must be unchanged.
struct KilledSimulatorRun {
    ToolResult tool;
    qint64 elapsedMs = 0;
    QStringList changedFiles;
    QString skipped;
};

KilledSimulatorRun DownloadWhileTheSimulatorIsKilled()
{
    KilledSimulatorRun run;
    TempDir home, out;
    const QStringList simArgs = {QStringLiteral("--fast"), QStringLiteral("--verbose"), QStringLiteral("--records"),
                                 QStringLiteral("60")};
    // Returns a new QProcess owned by the caller; both callers put it in a unique_ptr.
    const auto download = [&](const QString &port) {
        QProcess *tool = new QProcess;
        tool->start(ToolProgram(), {QStringLiteral("device"), QStringLiteral("--home"), home.path(),
                                    QStringLiteral("--port"), port, QStringLiteral("download"),
                                    QStringLiteral("--last"), QStringLiteral("60"), QStringLiteral("--out"), out.path()});
        return tool;
    };
    {
        // This simulator lives only in the enclosing block, so it has ended before the second
        // simulator starts.
        SimProcess sim;
        if (!sim.start(simArgs)) {
            run.skipped = sim.error();
            return run;
        }
        std::unique_ptr<QProcess> first(download(sim.path()));
        // A first run that fails or takes over 5 min makes the check skipped rather than judged.
        if (!first->waitForFinished(300000) || first->exitCode() != 0) {
            run.skipped = QStringLiteral("the first download failed: ") + QString::fromUtf8(first->readAllStandardError());
            return run;
        }
    }
    // The complete first run's files, which the interrupted second run must leave as they are.
    const QMap<QString, QByteArray> before = Snapshot(out.path());

    SimProcess sim;
    if (!sim.start(simArgs)) {
        run.skipped = sim.error();
        return run;
    }
    std::unique_ptr<QProcess> tool(download(sim.path()));
    // Killed once some records of the second run went through.
    QElapsedTimer timer;
    timer.start();
    QByteArray commands;
    // Reads the simulator's verbose stderr until D,20 shows up, the tool ends or kSimPatienceMs
    // passes; then the simulator is killed.
    while (tool->state() != QProcess::NotRunning && timer.elapsed() < kSimPatienceMs && !commands.contains("D,20")) {
        sim.process().waitForReadyRead(20);
        commands += sim.process().readAllStandardError();
    }
    sim.process().kill();
    timer.restart();
    const bool ended = tool->waitForFinished(300000);
    run.elapsedMs = timer.elapsed();
    // The exit code is taken only on a normal exit; on a timeout or crash the status stays at
    // ToolResult's default.
    if (ended && tool->exitStatus() == QProcess::NormalExit)
        run.tool.status = tool->exitCode();
    run.tool.err = QString::fromUtf8(tool->readAllStandardError());
    const QMap<QString, QByteArray> after = Snapshot(out.path());
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value())
            run.changedFiles << it.key();
    return run;
}

QString CellText(const Outcome &o)
{
    // Rounds to the nearest second: 1499 ms gives 1 s and 1500 ms gives 2 s.
    return QStringLiteral("%1 · %2 s").arg(o.result).arg((o.elapsedMs + 500) / 1000);
}

TEST(FaultMatrix, EveryFaultAgainstEveryOperationEndsCleanly)
{
    const QMap<QString, QByteArray> earlier = EarlierFiles();
    ASSERT_EQ(earlier.size(), 5 * 2 + 1) << "five records, their CSV copies and a parameter file";

    QStringList table;
    QString header = QStringLiteral("| Fault |");
    QString rule = QStringLiteral("|---|");
    for (const char *op : kOperations) {
        header += QStringLiteral(" %1 |").arg(QLatin1String(op));
        rule += QStringLiteral("---|");
    }
    table << header << rule;

    // Every row meets every operation in a fresh Cell, so no state carries over from one cell to
    // the next.
    for (const Row &row : Rows()) {
        const QStringList expected = QString::fromLatin1(row.expected).split(u' ');
        ASSERT_EQ(expected.size(), kOperationCount) << row.name;
        QString line = QStringLiteral("| %1 |").arg(QLatin1String(row.name));
        for (int op = 0; op < kOperationCount; ++op) {
            SCOPED_TRACE(std::string(row.name) + " / " + kOperations[op]);
            Cell cell(row, earlier);
            if (!cell.skipReason().isEmpty()) {
                line += QStringLiteral(" skipped |");
                // A skipped cell fails the test but still gets its place in the table.
                ADD_FAILURE() << "cell not run: " << cell.skipReason().toStdString();
                continue;
            }
            const Outcome o = cell.run(op);
            EXPECT_FALSE(o.hung);
            EXPECT_LE(o.elapsedMs, o.budgetMs);
            EXPECT_EQ(o.result, expected[op]);
            EXPECT_TRUE(o.changedFiles.isEmpty()) << o.changedFiles.join(u' ').toStdString();
            line += u' ' + CellText(o) + QStringLiteral(" |");
        }
        table << line;
    }

    // The port vanishing for real: download with vt27-tool, simulator killed.
    const KilledSimulatorRun killed = DownloadWhileTheSimulatorIsKilled();
    EXPECT_TRUE(killed.skipped.isEmpty()) << killed.skipped.toStdString();
    EXPECT_EQ(killed.tool.status, 1) << killed.tool.err.toStdString();
    EXPECT_TRUE(killed.tool.err.contains(QStringLiteral("records not stored:"))) << killed.tool.err.toStdString();
    EXPECT_TRUE(killed.changedFiles.isEmpty()) << killed.changedFiles.join(u' ').toStdString();
    QString line = QStringLiteral("| simulator killed (vt27-tool, pseudo-terminal) |");
    // The killed-simulator result goes only in the download column, index 2; the other columns
    // stay empty.
    for (int op = 0; op < kOperationCount; ++op)
        line += op == 2 ? QStringLiteral(" exit %1, records named · %2 s (real) |")
                              .arg(killed.tool.status).arg((killed.elapsedMs + 500) / 1000)
                        : QStringLiteral(" |");
    table << line;

    // Written one level above VT27_BIN_DIR and truncated on each run.
    QFile out(QStringLiteral(VT27_BIN_DIR "/../fault-matrix.md"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write((table.join(u'\n') + u'\n').toUtf8());
}

}  // namespace
