// Download of stored records from vt27-sim paced at 38400 baud, through the
// "Load data" routine (RecordLoader), against a baseline measured in the same
// run on the same simulator: the bare request and read of the same blocks
// with only the fixed 100 ms pause after each request. The ratio of the two
// is the overhead of the receiver; the goal is 1.05 at most.
//
//   download_bench [--records=N] [benchmark options]     (N = 3 by default)

#include "data/MeasurementRecord.h"
#include "device/SystemLink.h"
#include "device/DataDownload.h"
#include "device/OperationContext.h"
#include "settings/PvParameters.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

using namespace vt27;

// The number of records to download, taken from --records= and passed to both the simulator and
// the loader.
int g_records = 3;
// The serial port name that the simulator prints as its first output line; both benchmarks open
// it.
QString g_port;
// The elapsed times of the last iteration of each benchmark, kept for the ratio that main prints
// once both have run.
double g_loaderSeconds = 0;
double g_baselineSeconds = 0;
// The bytes of all blocks the baseline read, which set the nominal line time in main.
qint64 g_blockBytes = 0;

// A main window that shows nothing.
class SilentMainWindow final : public MainWindowView {
public:
    // Only the main version text is kept. The other setters and queries do nothing or return fixed
    // answers, so the loader runs without a window or a user.
    void SetMainVersion(const QString &text) override { m_main = text; }
    void SetSensorVersion(const QString &) override {}
    QString MainVersion() const override { return m_main; }
    QString SensorVersion() const override { return {}; }
    QString Caption() const override { return QStringLiteral("VT-27"); }
    // Errors still go to stderr, so a failed download stays visible in the benchmark output.
    void ShowError(const QString &, const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetControlsEnabled(bool) override {}
    void UpdateStatusIndicator() override {}
    void ShowWarning(const QString &, const QString &) override {}
    bool SaveDataChecked() const override { return true; }
    bool ManualRangeChecked() const override { return false; }
    QString VoltageRangeText() const override { return {}; }
    QString CurrentRangeText() const override { return {}; }
    bool UseSensorUnitChecked() const override { return true; }
    void SetManualRangeChecked(bool) override {}
    bool SelectVoltageRangeIndex(int) override { return true; }
    bool SelectCurrentRangeIndex(int) override { return true; }
    void SetUseSensorUnitChecked(bool) override {}
    void ShowRecordGraph(const QString &) override {}
    // The loader runs directly in place of a dialog.
    void RunLoadDialog(RecordLoader &loader) override { RunRecordLoader(loader); }
    bool AskEraseMeasuredData() override { return false; }
    QString UploadNumberText() const override { return {}; }
    QString FirstSelectedDataFile() const override { return {}; }
    void ShowUploadWindow(const QString &) override {}
    void SetUploadProgress(const QString &) override {}
    void CloseUploadWindow() override {}
    void RunEraseWindow(const QString &, const QString &, const std::function<void()> &) override {}
    void RefillTesterList() override {}

private:
    QString m_main;
};

// Members are built in declaration order, so ctx comes last: it takes link, main, settings,
// parameters and record, all declared above it. The references alias the parts of system.
struct Session {
    Session()
    {
        settings.PortName = g_port;
        // Records are stored in a temporary folder that is removed together with the Session.
        settings.DataFolder = dataDir.path();
        settings.AutoCsv = 0;
    }
    QTemporaryDir dataDir;
    Settings settings;
    SystemLink system{settings};
    QtSerialPortDevice &port = system.port;
    QtEventPump &pump = system.pump;
    CommLog &log = system.log;
    DeviceLink &link = system.link;
    SilentMainWindow main;
    PvParameters parameters;
    MeasurementRecord record;
    OperationContext ctx{link, main, settings, parameters, record};
};

void BM_LoadRecords(benchmark::State &state)
{
    for (auto _ : state) {
        // A new Session for each iteration, so every run connects afresh and stores into an empty
        // folder.
        Session s;
        // If the simulator does not answer, the benchmark is marked as failed and left at once.
        // g_loaderSeconds then stays 0, and main prints no ratio.
        if (!Connect(s.link, s.main)) {
            state.SkipWithError("no simulator");
            return;
        }
        RecordLoader loader(s.ctx, g_records);
        QElapsedTimer timer;
        timer.start();
        RunRecordLoader(loader);
        // nsecsElapsed is in nanoseconds, so dividing by 1e9 gives seconds.
        g_loaderSeconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(g_loaderSeconds);   // the handshake is not part of it
        // The run still reports its time, but it is flagged if fewer or more records than
        // requested were stored.
        if (loader.StoredCount() != g_records)
            state.SkipWithError("not every record was stored");
        s.link.ClosePort();
    }
    state.counters["records"] = g_records;
}

// The same requests and blocks with nothing but the line and the pauses.
void BM_Baseline_WireAndPauses(benchmark::State &state)
{
    for (auto _ : state) {
        QtSerialPortDevice port;
        port.open(g_port);
        qint64 bytes = 0;
        QElapsedTimer timer;
        timer.start();
        // Records are requested from 1 to g_records, one "D,n" line each.
        for (int n = 1; n <= g_records; ++n) {
            port.clear();
            port.write(QByteArray("D,") + QByteArray::number(n) + "\r\n");
            // Waits until the request has left the output buffer, so that the fixed 100 ms pause
            // counts from the end of sending and not from the write call.
            while (port.bytesToWrite() > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            QByteArray block;
            // Polls every 0.5 ms until the collected bytes end with the reply's "End" line,
            // appending whatever has arrived.
            while (!block.endsWith("End\r\n")) {
                if (port.bytesAvailable() > 0)
                    block += port.readAll();
                else
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            bytes += block.size();
        }
        // One interval covers all records, including the pauses.
        g_baselineSeconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(g_baselineSeconds);
        g_blockBytes = bytes;
        port.close();
    }
}

}  // namespace

int main(int argc, char **argv)
{
    // Strips --records=N from the arguments before benchmark::Initialize sees them. A non-number
    // makes atoi return 0, which is raised to 1, and a count above kStoredRecordCount is cut down
    // to it.
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0)
            g_records = std::max(1, std::min(kStoredRecordCount, std::atoi(argv[i] + 10)));
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    QCoreApplication app(argc, argv);

    QProcess sim;
    // The simulator binary is looked for in the build's binary folder and is told how many records
    // to hold.
    sim.setProgram(QDir(QStringLiteral(VT27_BIN_DIR)).filePath(QStringLiteral("vt27-sim")));
    sim.setArguments({QStringLiteral("--records"), QString::number(g_records)});
    sim.start();
    // Waits up to 5 s for the process to start and 5 s for its first output, whose first line is
    // then taken as the port name.
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "vt27-sim did not start\n");
        return 1;
    }
    g_port = QString::fromLocal8Bit(sim.readLine()).trimmed();

    // Manual time means each benchmark reports only the interval it passes to SetIterationTime.
    // For the loader, that interval leaves out the session setup and the connect.
    benchmark::RegisterBenchmark("BM_LoadRecords", BM_LoadRecords)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
    benchmark::RegisterBenchmark("BM_Baseline_WireAndPauses", BM_Baseline_WireAndPauses)
        ->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The simulator is stopped only after both benchmarks have used it.
    sim.terminate();
    sim.waitForFinished(3000);

    // A skipped benchmark leaves its time at 0, so the ratios are printed only when both have run.
    if (g_baselineSeconds > 0 && g_loaderSeconds > 0) {
        // 3840 bytes per second is 38400 baud at ten bits per byte, plus 0.1 s of pause per
        // record. For example, 30,000 bytes over 3 records give 7.8125 + 0.3 = 8.1125 s.
        const double lineSeconds = g_blockBytes / 3840.0 + g_records * 0.1;
        std::printf("records %d, %lld block bytes\n", g_records, static_cast<long long>(g_blockBytes));
        std::printf("load %.3f s, baseline %.3f s, ratio %.4f (goal <= 1.05)\n", g_loaderSeconds, g_baselineSeconds,
                    g_loaderSeconds / g_baselineSeconds);
        std::printf("against the nominal 38400-baud line time plus pauses (%.3f s): ratio %.4f\n", lineSeconds,
                    g_loaderSeconds / lineSeconds);
    }
    return 0;
}
