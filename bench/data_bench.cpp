// Data files at scale: the folder scan over 9,999 files, loading with the
// STC conversion, and the CSV conversion of 1,000 records. Each is paired with
// a plain C++ baseline on the same files in the same run; the ratios are
// printed at the end: median [first quartile, third quartile] of the pairs,
// by wall time and by the thread's CPU time.
//
// Ratios on the shared 2-core build machine (load 1.5 to 2.5; scan six runs,
// load and convert four):
//   scan      1.06 to 1.24 (cpu 1.07 to 1.24), quartiles within 0.96 to 1.31
//   load      8.1 to 8.5 (cpu the same), quartiles within 7.0 to 9.8
//   convert   1.69 to 1.73 (cpu 2.09 to 2.28), quartiles within 1.34 to 2.38
// (Without the warm caches, which favour the baseline's plain read, load gave
// 4.8 to 5.2 with quartiles 3.5 to 8.5, convert 1.62 to 1.65, cpu 1.93 to 2.14.)
// The same benchmark on the code before the number parse and formats, the
// loading path and the CSV writer were reworked: scan 1.07, load 23.0,
// convert cpu 3.18 (its wall times too unsteady to tell: quartiles 0.57 to
// 2.98). Goals: scan 1.5, convert 2. What is left of convert's CPU time is
// mostly the file system: a CSV replaced through a new file and a rename
// costs some 1.4 times the plain overwrite of the baseline here, and that
// replacement keeps an earlier file whole when writing fails.

#include "data/Convert.h"
#include "data/CsvExport.h"
#include "data/DataFile.h"
#include "data/DataIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <algorithm>
#include <chrono>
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
            csvBytes.push_back(RecordCsvBytes(record));
        }
    }
};

Folder &folder()
{
    static Folder f;
    return f;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[size_t(q * double(values.size() - 1) + 0.5)];
}

// Runs the subject and its baseline on the same block of work, block after
// block, the order swapped from block to block, so that whatever else the machine is
// doing slows both alike; every block pair gives one ratio. The reported time
// is the subject's; the counters give the median ratio with its quartiles, by
// wall time and by the thread's CPU time (user and system, so the file system
// work stays in; on a busy shared machine the wall times also hold waits for a
// core and for the disk, the CPU times do not).
//
// Blocks are numbered on from round to round (block n is part n % blocks of
// round n / blocks), so that a writer can spread its rounds over several
// folders. `warmUpRounds` untimed rounds come first: the timed ones then find
// every file in the page cache and replace files that exist.
//
// `warm`, when given, runs untimed before each side of a pair (reading the
// block's files again), so that neither side finds them in the processor's
// caches just because the other side has read them a moment before.
template <typename Subject, typename Baseline, typename Warm = void (*)(int)>
void runPaired(benchmark::State &state, int blocks, int warmUpRounds, Subject subject, Baseline baseline,
               Warm warm = [](int) {})
{
    using Clock = std::chrono::steady_clock;
    int n = 0;
    for (; n < warmUpRounds * blocks; ++n) {
        subject(n);
        baseline(n);
    }
    std::vector<double> ratios, cpuRatios;
    double baselineTotal = 0;
    for (auto _ : state) {
        double subjectTime = 0;
        for (int b = 0; b < blocks; ++b, ++n) {
            double times[2] = {0, 0};   // subject, baseline
            double cpu[2] = {0, 0};
            // Every block goes first as often as second over the rounds.
            const bool subjectFirst = (n % blocks + n / blocks) % 2 == 0;
            for (int k = 0; k < 2; ++k) {
                const bool runSubject = (k == 0) == subjectFirst;
                warm(n);
                const auto start = Clock::now();
                const double cpuStart = threadCpuSeconds();
                if (runSubject)
                    subject(n);
                else
                    baseline(n);
                cpu[runSubject ? 0 : 1] = threadCpuSeconds() - cpuStart;
                times[runSubject ? 0 : 1] = std::chrono::duration<double>(Clock::now() - start).count();
            }
            subjectTime += times[0];
            baselineTotal += times[1];
            if (times[1] > 0)
                ratios.push_back(times[0] / times[1]);
            if (cpu[1] > 0)
                cpuRatios.push_back(cpu[0] / cpu[1]);
        }
        state.SetIterationTime(subjectTime);
    }
    state.counters["baseline_ms"] = baselineTotal * 1e3 / std::max<double>(1, double(state.iterations()));
    state.counters["ratio"] = quantile(ratios, 0.5);
    state.counters["ratio_q1"] = quantile(ratios, 0.25);
    state.counters["ratio_q3"] = quantile(ratios, 0.75);
    state.counters["cpu_ratio"] = quantile(cpuRatios, 0.5);
    state.counters["cpu_q1"] = quantile(cpuRatios, 0.25);
    state.counters["cpu_q3"] = quantile(cpuRatios, 0.75);
    state.counters["pairs"] = double(ratios.size());
}

// Loading and conversion go in blocks of this many records (ten blocks).
constexpr int kBlockRecords = 100;
constexpr int kBlocks = kConvertedRecords / kBlockRecords;
// The conversions of one round go to one of this many folders (per side):
// a file is replaced only rounds after it was written, when the disk has long
// taken it, instead of waiting for its last write, which on a shared disk
// takes as long as the other work on it makes it take.
constexpr int kOutputSets = 3;

int firstRecord(int n) { return n % kBlocks * kBlockRecords; }
int outputSet(int n) { return n / kBlocks % kOutputSets; }

// Reads the data files of block n, as both sides are about to.
void readBlock(int n)
{
    static std::vector<char> buffer(1 << 16);
    for (int k = firstRecord(n); k < firstRecord(n) + kBlockRecords; ++k) {
        std::FILE *in = std::fopen(folder().paths[size_t(k)].c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
        std::fclose(in);
    }
}

}  // namespace

// The folder scan against opening, reading the first 21 lines and closing the
// same files with plain C++.
static void BM_ScanDataFolder(benchmark::State &state)
{
    Folder &f = folder();
    DataIndex index;
    SelectionFlags flags;
    std::string line;
    runPaired(
        state, 1, 1,
        [&](int) {
            ScanDataFolder(f.data, index, flags);
            benchmark::DoNotOptimize(index.Entries.data());
        },
        [&](int) {
            for (const std::string &path : f.paths) {
                std::ifstream in(path, std::ios::binary);
                for (int i = 0; i < 21 && std::getline(in, line); ++i)
                    benchmark::DoNotOptimize(line.data());
            }
        });
    if (index.size() != kFolderFiles)
        state.SkipWithError("scan incomplete");
}
BENCHMARK(BM_ScanDataFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(25);

// Loading 1,000 records (parse, scaling, STC conversion) against reading the
// same bytes.
static void BM_LoadDataFile(benchmark::State &state)
{
    Folder &f = folder();
    MeasurementRecord record;
    std::vector<char> buffer(1 << 16);
    std::vector<QString> paths;
    for (int k = 0; k < kConvertedRecords; ++k)
        paths.push_back(QString::fromStdString(f.paths[k]));
    runPaired(
        state, kBlocks, 1,
        [&](int n) {
            for (int k = firstRecord(n); k < firstRecord(n) + kBlockRecords; ++k)
                benchmark::DoNotOptimize(LoadDataFile(paths[k], record));
        },
        [&](int n) {
            for (int k = firstRecord(n); k < firstRecord(n) + kBlockRecords; ++k) {
                std::FILE *in = std::fopen(f.paths[k].c_str(), "rb");
                benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
                std::fclose(in);
            }
        },
        readBlock);
}
BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// Convert "Selected Data" over 1,000 records against reading the same data
// files and writing the same CSV bytes with plain C++.
static void BM_ConvertSelectedData(benchmark::State &state)
{
    Folder &f = folder();
    std::vector<ConvertContext> contexts(kOutputSets);
    std::vector<std::string> baselineFolders;
    for (int set = 0; set < kOutputSets; ++set) {
        const QString suffix = QString::number(set);
        QDir().mkpath(f.out + suffix);
        QDir().mkpath(f.outBaseline + suffix);
        contexts[size_t(set)].DataFolder = f.data;
        contexts[size_t(set)].ConvertedFolder = f.out + suffix;
        baselineFolders.push_back(QFile::encodeName(f.outBaseline + suffix).toStdString());
    }
    MeasurementRecord record;
    std::vector<char> buffer(1 << 16);
    std::vector<SelectionFlags> blockFlags(kBlocks);
    for (int k = 0; k < kConvertedRecords; ++k)
        blockFlags[size_t(k / kBlockRecords)].set(k, true);
    bool ok = true;
    runPaired(
        state, kBlocks, kOutputSets,
        [&](int n) {
            const ConvertResult result =
                ConvertSelectedData(f.index, blockFlags[size_t(n % kBlocks)], contexts[size_t(outputSet(n))], record);
            ok = ok && result.WrittenPaths.size() == kBlockRecords;
        },
        [&](int n) {
            const std::string &outFolder = baselineFolders[size_t(outputSet(n))];
            for (int k = firstRecord(n); k < firstRecord(n) + kBlockRecords; ++k) {
                std::FILE *in = std::fopen(f.paths[k].c_str(), "rb");
                benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
                std::fclose(in);
                const std::string path = outFolder + "/" + std::to_string(k) + ".CSV";
                std::FILE *out = std::fopen(path.c_str(), "wb");
                std::fwrite(f.csvBytes[k].constData(), 1, f.csvBytes[k].size(), out);
                std::fclose(out);
            }
        },
        readBlock);
    if (!ok)
        state.SkipWithError("conversion failed");
}
BENCHMARK(BM_ConvertSelectedData)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

namespace {

// Prints the ratios again after the table, one line each.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const auto value = [&r](const char *name) {
                const auto it = r.counters.find(name);
                return it == r.counters.end() ? 0.0 : it->second.value;
            };
            if (r.error_occurred || r.counters.find("ratio") == r.counters.end())
                continue;
            char line[256];
            std::snprintf(line, sizeof line, "%-24s / baseline = %.2f [%.2f, %.2f] (cpu %.2f [%.2f, %.2f]) over %.0f pairs",
                          r.run_name.function_name.c_str(), value("ratio"), value("ratio_q1"), value("ratio_q3"),
                          value("cpu_ratio"), value("cpu_q1"), value("cpu_q3"), value("pairs"));
            m_lines.push_back(line);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const std::string &l : m_lines)
            std::printf("ratio %s\n", l.c_str());
    }

private:
    std::vector<std::string> m_lines;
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
