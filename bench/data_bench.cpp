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
#include "PairedRuns.h"
#include "SampleData.h"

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
using namespace vt27::bench;

namespace {

constexpr int kFolderFiles = 9999;
constexpr int kConvertedRecords = 1000;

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
            const QByteArray bytes = sampleDataFileBytes(reply);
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
