// Data files at scale: the folder scan over 9,999 files, loading with the
// STC conversion, and the CSV conversion of 1,000 records. Each is paired with
// a plain C++ baseline on the same files in the same run; the ratios are
// printed at the end.

#include "data/Convert.h"
#include "data/CsvExport.h"
#include "data/DataFile.h"
#include "data/DataIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace vt27;

namespace {

constexpr int kFolderFiles = 9999;
constexpr int kConvertedRecords = 1000;

// A plausible reply of 441 lines and the empty element after the last CR LF.
QStringList sampleReply(int number)
{
    QStringList r;
    const auto line = [&r](const QString &label, const QString &value) {
        r << QStringLiteral("%1,%2,%3").arg(r.size()).arg(label, value);
    };
    line("No", QString::number(number));
    line("Date", QStringLiteral("2013/05/%1").arg(1 + number % 28, 2, 10, QChar(u'0')));
    line("Time", QStringLiteral("%1:%2:%3").arg(number / 3600 % 24, 2, 10, QChar(u'0'))
                     .arg(number / 60 % 60, 2, 10, QChar(u'0')).arg(number % 60, 2, 10, QChar(u'0')));
    line("Name", QStringLiteral("Module %1").arg(number % 17));
    const char *rest[] = {"100", "10", "4", "120", "1000", "1", "1000", "2", "5.123", "40.5", "150.25", "4.75",
                          "31.63", "14.2", "0.724", "812.5", "45.5", "6.4", "37.6", "185.5", "5.9", "31.4", "15.1",
                          "0", "1000", "25", "25.5", "7", "1.2", "0.002", "-0.1", "0.5", "0.001", "2", "1"};
    for (const char *v : rest)
        line(QStringLiteral("V"), QString::fromLatin1(v));
    r << QStringLiteral("No,Voltage,Current");
    for (int i = 0; i < 400; ++i) {
        const double v = 40.5 * i / 399.0;
        const double c = 5.123 * (1.0 - std::pow(v / 40.5, 12));
        r << QStringLiteral("%1,%2,%3").arg(i).arg(v, 0, 'f', 3).arg(c, 0, 'f', 3);
    }
    r << QStringLiteral("End") << QString();
    return r;
}

struct Folder {
    QTemporaryDir dir;
    QString data, out, outBaseline;
    std::vector<std::string> paths;      // all data files
    std::vector<QByteArray> csvBytes;    // CSV of the first kConvertedRecords
    DataIndex index;
    SelectionFlags flags;

    Folder()
    {
        data = dir.filePath(QStringLiteral("data"));
        out = dir.filePath(QStringLiteral("out"));
        outBaseline = dir.filePath(QStringLiteral("base"));
        for (const QString &f : {data, out, outBaseline})
            QDir().mkpath(f);
        // Written as WriteDataFile lays them out, without its flush to the disk
        // per file, so that setting up 9,999 files stays quick.
        for (int n = 0; n < kFolderFiles; ++n) {
            QStringList reply = sampleReply(n % 1000);
            reply[2] = QStringLiteral("2,Time,%1:%2:%3").arg(n / 3600, 2, 10, QChar(u'0'))
                           .arg(n / 60 % 60, 2, 10, QChar(u'0')).arg(n % 60, 2, 10, QChar(u'0'));
            reply.removeLast();
            const QByteArray bytes = (QStringLiteral("VT-27 Data File\r\n") + reply.join(QStringLiteral("\r\n"))
                                      + QStringLiteral("\r\nLocate,Site\r\nType,Type\r\n")).toUtf8();
            const QString path = QDir(data).filePath(BuildDataFileBaseName(reply) + QStringLiteral(".VDF"));
            paths.push_back(QFile::encodeName(path).toStdString());
            std::FILE *out = std::fopen(paths.back().c_str(), "wb");
            std::fwrite(bytes.constData(), 1, bytes.size(), out);
            std::fclose(out);
        }
        MeasurementRecord record;
        ScanDataFolder(data, index, flags);
        for (int k = 0; k < kConvertedRecords; ++k) {
            flags.set(k, true);
            LoadDataFile(QDir(data).filePath(index.Entries[k].FileName), record);
            QByteArray bytes;
            for (const QString &l : RecordCsvLines(record))
                bytes += l.toUtf8() + "\r\n";
            csvBytes.push_back(bytes);
        }
    }
};

Folder &folder()
{
    static Folder f;
    return f;
}

}  // namespace

static void BM_ScanDataFolder(benchmark::State &state)
{
    Folder &f = folder();
    DataIndex index;
    SelectionFlags flags;
    for (auto _ : state) {
        ScanDataFolder(f.data, index, flags);
        benchmark::DoNotOptimize(index.Entries.data());
    }
    state.counters["files"] = index.size();
}
BENCHMARK(BM_ScanDataFolder)->Unit(benchmark::kMillisecond);

static void BM_Baseline_ReadHeads(benchmark::State &state)
{
    Folder &f = folder();
    std::string line;
    for (auto _ : state) {
        for (const std::string &path : f.paths) {
            std::ifstream in(path, std::ios::binary);
            for (int i = 0; i < 21 && std::getline(in, line); ++i)
                benchmark::DoNotOptimize(line.data());
        }
    }
}
BENCHMARK(BM_Baseline_ReadHeads)->Unit(benchmark::kMillisecond);

static void BM_LoadDataFile(benchmark::State &state)
{
    Folder &f = folder();
    MeasurementRecord record;
    for (auto _ : state)
        for (int k = 0; k < kConvertedRecords; ++k)
            benchmark::DoNotOptimize(LoadDataFile(QString::fromStdString(f.paths[k]), record));
}
BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond);

static void BM_Baseline_ReadFiles(benchmark::State &state)
{
    Folder &f = folder();
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        for (int k = 0; k < kConvertedRecords; ++k) {
            std::FILE *in = std::fopen(f.paths[k].c_str(), "rb");
            benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
            std::fclose(in);
        }
    }
}
BENCHMARK(BM_Baseline_ReadFiles)->Unit(benchmark::kMillisecond);

static void BM_ConvertSelectedData(benchmark::State &state)
{
    Folder &f = folder();
    ConvertContext context;
    context.DataFolder = f.data;
    context.ConvertedFolder = f.out;
    MeasurementRecord record;
    for (auto _ : state) {
        const ConvertResult r = ConvertSelectedData(f.index, f.flags, context, record);
        if (r.WrittenPaths.size() != kConvertedRecords)
            state.SkipWithError("conversion failed");
    }
}
BENCHMARK(BM_ConvertSelectedData)->Unit(benchmark::kMillisecond);

static void BM_Baseline_ReadAndWriteFiles(benchmark::State &state)
{
    Folder &f = folder();
    std::vector<char> buffer(1 << 16);
    const std::string outFolder = QFile::encodeName(f.outBaseline).toStdString();
    for (auto _ : state) {
        for (int k = 0; k < kConvertedRecords; ++k) {
            std::FILE *in = std::fopen(f.paths[k].c_str(), "rb");
            benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
            std::fclose(in);
            const std::string path = outFolder + "/" + std::to_string(k) + ".CSV";
            std::FILE *out = std::fopen(path.c_str(), "wb");
            std::fwrite(f.csvBytes[k].constData(), 1, f.csvBytes[k].size(), out);
            std::fclose(out);
        }
    }
}
BENCHMARK(BM_Baseline_ReadAndWriteFiles)->Unit(benchmark::kMillisecond);

namespace {

// Prints each subject's time over its baseline's after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const std::pair<const char *, const char *> pairs[] = {
            {"BM_ScanDataFolder", "BM_Baseline_ReadHeads"},
            {"BM_LoadDataFile", "BM_Baseline_ReadFiles"},
            {"BM_ConvertSelectedData", "BM_Baseline_ReadAndWriteFiles"},
        };
        for (const auto &[subject, baseline] : pairs) {
            const auto s = m_times.find(subject), b = m_times.find(baseline);
            if (s != m_times.end() && b != m_times.end() && b->second > 0)
                std::printf("ratio %-24s / %-30s = %.2f\n", subject, baseline, s->second / b->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    folder();   // build the files before any timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
