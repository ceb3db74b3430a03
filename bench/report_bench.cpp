// Spreadsheet reports: 100 reports from one office, each loading its data
// file, drawing the graph and writing the workbook, against the office's bare
// open-and-save of the same workbook in the same run (goal: ratio <= 1.5).
// Office start and stop are outside both measurements.
//
// Measured on the shared 2-core build machine (load average 1.5 to 3), five
// pairs of runs, the previous plugin and this one back to back:
//   per report, wall:        before 67-82 ms (median 72), now 47-64 ms (median 57)
//   office CPU per report:   before 50-58 ms (median 53), now 30-42 ms (median 37)
//   ratio, wall time:        before 1.69-2.66 (median 2.10), now 1.62-2.17 (median 1.73)
//   ratio, CPU time:         before 1.74-2.63 (median 2.03), now 1.44-1.88 (median 1.55)
// The baseline swung from 28 to 52 ms between runs (most of a save is the
// office waiting for the disk), which moves the ratio more than the report
// does: compare runs made back to back. The goal of 1.5 is reached in CPU
// time at best, not in wall time: most of what is left is the office
// building a workbook (a new document, the copied page, the picture shape)
// where the baseline only loads one.

#include "data/DataFile.h"
#include "data/MeasurementRecord.h"
#include "surface/ImageSurface.h"
#include "report/ExcelReport.h"
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

constexpr int kReports = 100;

// A data file as the instrument's download stores it.
QByteArray DataFileBytes()
{
    const char *names[] = {"Isc", "Voc", "Pm", "Ipm", "Vpm", "Eta", "FF", "Er", "T"};
    const double measured[] = {5.2, 21.37, 82.1, 4.8, 17.1, 14.2, 0.739, 812, 41.5};
    const double stc[] = {6.3, 20.1, 99.2, 5.8, 16.9, 15.1, 0.78, 1000, 25};
    QStringList l{"VT-27 Data File", "0,No,1", "1,Date,2014/02/11", "2,Time,09:30:15", "3,Name,South roof",
                  "4,VRange,100", "5,IRange,10", "6,Sensor,0", "7,Sweep,120", "8,VScale,1000", "9,VCh,1",
                  "10,IScale,1000", "11,ICh,2"};
    for (int k = 0; k < 9; ++k)
        l << QStringLiteral("%1,%2,%3").arg(12 + k).arg(names[k]).arg(measured[k]);
    for (int k = 0; k < 9; ++k)
        l << QStringLiteral("%1,%2,%3").arg(21 + k).arg(names[k]).arg(stc[k]);
    l << "30,Air,25.5" << "31,Cal,7" << "32,Area,1.2" << "33,Alpha,0.002" << "34,Beta,-0.1" << "35,Rs,0.5"
      << "36,Kappa,0.001" << "37,Ns,1" << "38,Np,1" << "No,Voltage,Current";
    for (int i = 0; i < 400; ++i) {
        const double v = std::round(21.37 * i / 399.0 * 1000) / 1000;
        const double c = std::round(5.2 * (1 - std::pow(v / 21.37, 12)) * 1000) / 1000;
        l << QStringLiteral("%1,%2,%3").arg(i).arg(v).arg(c);
    }
    l << "End" << "Locate,Site A" << "Type,Mono-Si";
    return (l.join("\r\n") + "\r\n").toUtf8();
}

struct Setup {
    QTemporaryDir dir;
    QString dataFile;
    vt27::ReportContext context;
    bool ok = false;

    Setup()
    {
        QDir(dir.path()).mkpath("home");
        QDir(dir.path()).mkpath("out");
        dataFile = dir.filePath("20140211093015001.VDF");
        QFile f(dataFile);
        f.open(QIODevice::WriteOnly);
        f.write(DataFileBytes());
        f.close();
        vt27::ReportOpenOptions options;
        options.ProgramFolder = dir.filePath("home");
        ok = vt27::OpenReportContext(context, options);
        if (!ok)
            std::fprintf(stderr, "office not available: %s\n", qPrintable(context.Error));
    }
    ~Setup() { vt27::CloseReportContext(context); }
};

// CPU seconds spent so far by the office: the launcher's child processes.
// With other work on the machine wall time swings widely; CPU time much less.
double OfficeCpuSeconds(qint64 launcherPid)
{
    double ticks = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // Fields after the command name in parentheses: state, ppid, ...
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 12 && (f[1].toLongLong() == launcherPid || entry.toLongLong() == launcherPid))
            ticks += f[11].toDouble() + f[12].toDouble();   // utime, stime
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Setup *g_setup = nullptr;
std::map<std::string, double> g_secondsPerItem;
std::map<std::string, double> g_cpuPerItem;

void BM_Report(benchmark::State &state)
{
    if (!g_setup->ok) {
        state.SkipWithError("no office");
        return;
    }
    const std::unique_ptr<vt27::ImageSurface> picture = vt27::MakeReportPicture();
    const QString out = g_setup->dir.filePath("out/LAB20140211093015001.xls");
    const qint64 office = g_setup->context.Backend->OfficeProcessId();
    const double cpuBefore = OfficeCpuSeconds(office);
    for (auto _ : state) {
        vt27::MeasurementRecord record;
        // The whole per-record path of a run: load, draw, build, save.
        vt27::LoadDataFile(g_setup->dataFile, record);
        const vt27::ReportOutcome o = vt27::CreateReport(g_setup->context, out, record, *picture,
                                                         vt27::kDefaultCurveColors, vt27::ReportCurveFlags(), {});
        if (o != vt27::ReportOutcome::Saved)
            state.SkipWithError("report failed");
    }
    state.counters["office_cpu_ms"] = 1e3 * (OfficeCpuSeconds(office) - cpuBefore) / static_cast<double>(state.iterations());
}

void BM_Baseline_OpenAndSave(benchmark::State &state)
{
    if (!g_setup->ok) {
        state.SkipWithError("no office");
        return;
    }
    const QString source = g_setup->dir.filePath("out/LAB20140211093015001.xls");
    const QString target = g_setup->dir.filePath("out/resaved.xls");
    const qint64 office = g_setup->context.Backend->OfficeProcessId();
    const double cpuBefore = OfficeCpuSeconds(office);
    for (auto _ : state) {
        if (!g_setup->context.Backend->Resave(source, target))
            state.SkipWithError("open-and-save failed");
    }
    state.counters["office_cpu_ms"] = 1e3 * (OfficeCpuSeconds(office) - cpuBefore) / static_cast<double>(state.iterations());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.iterations > 0) {
                g_secondsPerItem[r.benchmark_name()] = r.GetAdjustedRealTime() / 1e3;   // ms -> s
                const auto c = r.counters.find("office_cpu_ms");
                // This process's CPU time and the office's, per item.
                g_cpuPerItem[r.benchmark_name()] =
                    r.GetAdjustedCPUTime() / 1e3 + (c != r.counters.end() ? c->second.value / 1e3 : 0.0);
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Setup setup;
    g_setup = &setup;
    // The report first: the workbook the baseline re-saves is the one the
    // report writes, so both handle the same file in the same folder.
    benchmark::RegisterBenchmark("BM_Report", BM_Report)->Iterations(kReports)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Baseline_OpenAndSave", BM_Baseline_OpenAndSave)
        ->Iterations(kReports)->Unit(benchmark::kMillisecond)->UseRealTime();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto report = g_secondsPerItem.find("BM_Report/iterations:100/real_time");
    const auto base = g_secondsPerItem.find("BM_Baseline_OpenAndSave/iterations:100/real_time");
    if (report != g_secondsPerItem.end() && base != g_secondsPerItem.end() && base->second > 0) {
        std::printf("report / bare open-and-save, wall time: %.2f\n", report->second / base->second);
        const double cpuBase = g_cpuPerItem[base->first];
        if (cpuBase > 0)
            std::printf("report / bare open-and-save, CPU time (program + office): %.2f\n",
                        g_cpuPerItem[report->first] / cpuBase);
    }
    benchmark::Shutdown();
    return 0;
}
