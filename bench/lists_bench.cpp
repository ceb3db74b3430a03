// The day lists at the scale of years of scheduled measurements: the folder
// scan over 100,000 data files with and without the index cache, and filling
// a day list of 5,000 rows. Each subject is paired with its physical floor
// measured in the same run (see PairedRuns.h); the ratios are printed at the end.
//
//   warm tab-switch scan / directory read + status of every file    goal 1.5
//   cold scan (empty cache) / a minimal reader of the same 21 lines   goal 1.3
//   day list of 5,000 rows shown and painted / the rows' texts alone  goal 2

#include "data/DataFile.h"
#include "data/DataIndex.h"
#include "data/DataIndexCache.h"
#include "ui/DayListGrid.h"
#include "ui/frmMainListTabs.h"
#include "PairedRuns.h"
#include "SampleData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vt27;
using namespace vt27::bench;

namespace {

constexpr int kFolderFiles = 100000;
constexpr int kDayRows = 5000;

struct Folder {
    QTemporaryDir dir;
    QString data, cache;
    std::string nativeData;

    Folder()
    {
        data = dir.filePath(QStringLiteral("data"));
        cache = dir.filePath(QStringLiteral("cache"));
        QDir().mkpath(data);
        nativeData = QFile::encodeName(data).toStdString();
        // A hundred distinct records under 100,000 names, written as plain
        // files (no flush to the disk each) so that setting up stays quick.
        std::vector<QByteArray> records;
        for (int k = 0; k < 100; ++k)
            records.push_back(sampleDataFileBytes(sampleReply(k)));
        char name[64];
        for (int n = 0; n < kFolderFiles; ++n) {
            std::snprintf(name, sizeof name, "%s/2014010100%07d.VDF", nativeData.c_str(), n);
            std::FILE *out = std::fopen(name, "wb");
            const QByteArray &bytes = records[size_t(n % 100)];
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
            std::fclose(out);
        }
    }
};

Folder &folder()
{
    static Folder f;
    return f;
}

bool isDataFileName(const char *name)
{
    const size_t n = std::strlen(name);
    return n > 4 && name[0] != '.' && strcasecmp(name + n - 4, ".VDF") == 0;
}

// The floor of any scan that notices changed files: the directory read and
// one status call per data file.
long long listWithStatus(const std::string &folder)
{
    long long total = 0;
    DIR *dir = ::opendir(folder.c_str());
    const int fd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        struct stat st;
        if (isDataFileName(e->d_name) && ::fstatat(fd, e->d_name, &st, 0) == 0)
            total += st.st_size + st.st_mtim.tv_nsec;
    }
    ::closedir(dir);
    return total;
}

// A minimal reader of the first 21 lines of every data file of the folder.
long long readHeads(const std::string &folder)
{
    long long lines = 0;
    char buffer[4096];
    DIR *dir = ::opendir(folder.c_str());
    const int dirFd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        if (!isDataFileName(e->d_name))
            continue;
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        int seen = 0;
        for (ssize_t got; seen < 21 && (got = ::read(fd, buffer, 1024)) > 0;)
            for (ssize_t i = 0; i < got && seen < 21; ++i)
                seen += buffer[i] == '\n';
        ::close(fd);
        lines += seen;
    }
    ::closedir(dir);
    return lines;
}

// An index entry of a day of scheduled measurements.
DataIndexEntry dayEntry(int n)
{
    DataIndexEntry e;
    e.FileName = QStringLiteral("2014010100%1.VDF").arg(n, 7, 10, QChar(u'0'));
    e.DataNumber = QStringLiteral("%1").arg(n % 1000, 3, 10, QChar(u'0'));
    e.Date = QStringLiteral("2014/01/01");
    e.Time = QStringLiteral("%1:%2:%3").arg(6 + n / 3600 % 12, 2, 10, QChar(u'0'))
                 .arg(n / 60 % 60, 2, 10, QChar(u'0')).arg(n % 60, 2, 10, QChar(u'0'));
    e.Name = QStringLiteral("Module %1").arg(n % 17);
    for (QString *v : {&e.Isc, &e.Voc, &e.Pm, &e.Ipm, &e.Vpm, &e.Eta, &e.FF, &e.Er})
        *v = QString::number(1.0 + (n % 977) / 7.0, 'f', 3);
    return e;
}

}  // namespace

// A switch to a list tab with the cache warm: the application keeps it
// between scans, so only the folder's sizes and times are looked at.
static void BM_TabSwitchScanWarm(benchmark::State &state)
{
    Folder &f = folder();
    DataIndexCache cache(f.cache);
    DataIndex index;
    SelectionFlags flags;
    runPaired(
        state, 1, 1,
        [&](int) { ScanDataFolder(f.data, index, flags, &cache); },
        [&](int) { benchmark::DoNotOptimize(listWithStatus(f.nativeData)); });
    if (index.size() != kFolderFiles || cache.LastScan().read != 0)
        state.SkipWithError("scan incomplete or not warm");
}
BENCHMARK(BM_TabSwitchScanWarm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The first scan of a program start with the cache file warm: the file is
// read and checked instead of the data files.
static void BM_StartUpScanWarmFile(benchmark::State &state)
{
    Folder &f = folder();
    DataIndex index;
    SelectionFlags flags;
    bool loaded = true;
    runPaired(
        state, 1, 1,
        [&](int) {
            DataIndexCache cache(f.cache);
            ScanDataFolder(f.data, index, flags, &cache);
            loaded = loaded && cache.LastScan().loaded && cache.LastScan().read == 0;
        },
        [&](int) { benchmark::DoNotOptimize(listWithStatus(f.nativeData)); });
    if (index.size() != kFolderFiles || !loaded)
        state.SkipWithError("cache file not used");
}
BENCHMARK(BM_StartUpScanWarmFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The first scan of a program start without a cache file: every file read,
// the cache file written. Each starts from nothing, as a program does; the
// previous round's index and cache are put away untimed.
static void BM_ColdScan(benchmark::State &state)
{
    Folder &f = folder();
    std::optional<DataIndex> index{std::in_place};
    std::optional<DataIndexCache> cache{std::in_place, f.cache};
    SelectionFlags flags;
    bool complete = true;
    runPaired(
        state, 1, 1,
        [&](int) {
            ScanDataFolder(f.data, *index, flags, &*cache);
            complete = complete && index->size() == kFolderFiles;
        },
        [&](int) { benchmark::DoNotOptimize(readHeads(f.nativeData)); },
        [&](int) {
            index.emplace();
            cache.emplace(f.cache);
            QDir(f.cache).removeRecursively();
        });
    if (!complete)
        state.SkipWithError("scan incomplete");
}
BENCHMARK(BM_ColdScan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The same without any cache (vt27-tool scan --no-cache), from nothing.
static void BM_PlainScan(benchmark::State &state)
{
    Folder &f = folder();
    std::optional<DataIndex> index{std::in_place};
    SelectionFlags flags;
    bool complete = true;
    runPaired(
        state, 1, 1,
        [&](int) {
            ScanDataFolder(f.data, *index, flags);
            complete = complete && index->size() == kFolderFiles;
        },
        [&](int) { benchmark::DoNotOptimize(readHeads(f.nativeData)); }, [&](int) { index.emplace(); });
    if (!complete)
        state.SkipWithError("scan incomplete");
}
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A day list of 5,000 rows filled into the grid (and painted), against
// building the same rows' texts without a window.
static void BM_FillDayList(benchmark::State &state, bool paint)
{
    DataIndex index;
    for (int n = 0; n < kDayRows; ++n)
        index.Entries.push_back(dayEntry(n));
    const DayListFilter filter{QDate(2014, 1, 1), 1, true, 0.0, {}};
    SelectionFlags flags;
    DayListGrid grid;
    grid.resize(600, 300);
    grid.show();
    QApplication::processEvents();
    runPaired(
        state, 1, 3,
        [&](int) {
            ShowDayListRows(&grid, RefillDayList(index, filter, flags), flags);
            if (paint)
                grid.viewport()->repaint();
        },
        [&](int) { benchmark::DoNotOptimize(RefillDayList(index, filter, flags)); });
    if (grid.rowCount() != kDayRows)
        state.SkipWithError("rows missing");
}
BENCHMARK_CAPTURE(BM_FillDayList, painted, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK_CAPTURE(BM_FillDayList, unpainted, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
