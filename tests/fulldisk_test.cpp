// Writers on a full disk (a small file system of the test's own): each one
// reports its failure and leaves the file it would have replaced as it was;
// vt27-tool turns such a failure into exit status 1.

#include "data/CsvExport.h"
#include "data/DataFile.h"
#include "surface/ImageSurface.h"
#include "surface/PdfSurface.h"
#include "surface/RecordingSurface.h"
#include "settings/ParameterFile.h"
#include "settings/Settings.h"
#include "support/DataFileFixture.h"
#include "support/QtPrinters.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "support/TinyDisk.h"
#include "support/ToolProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Skips the test with the disk's reason when the small file system is not mounted; it is used as
// the first statement of a test.
#define REQUIRE_TINY_DISK(disk)                          \
    if (!(disk).mounted())                               \
    GTEST_SKIP() << (disk).why().toStdString()

// Empty bytes when the file cannot be opened, so a missing file reads the same as an empty one.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file in a folder with its content.
QMap<QString, QByteArray> FolderContent(const QString &folder)
{
    QMap<QString, QByteArray> content;
    // Hidden files are included, so a leftover dot-file temporary changes the map.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        content[name] = ReadFile(QDir(folder).filePath(name));
    return content;
}

MeasurementRecord SomeRecord()
{
    // The data file lives only in this temporary folder; the loaded record is returned by value
    // and outlives it.
    TempDir dir;
    dir.write(QStringLiteral("r.VDF"), DataFileBytesFromLines(MakeReplyLines(RecordValues{}), "Roof", "Poly"));
    MeasurementRecord record;
    EXPECT_TRUE(LoadDataFile(dir.file(QStringLiteral("r.VDF")), record));
    return record;
}

// Lines in changing colours, a circle and a text, giving every graph writer something to store.
void DrawSomething(Surface &surface)
{
    for (int i = 0; i < 200; ++i)
        surface.line(100 + i * 20, 200, 4000 - i * 10, 3000 + i * 5, Rgb(i, 255 - i, 40));
    surface.circle(2000, 2000, 700, Rgb(0, 0, 255));
    surface.printText(300, 300, QStringLiteral("Pm 123.45 W"));
}

// One writer of one file, run again over the same name.
struct Writer {
    const char *name;
    QString fileName;
    // True on success; run again in the same folder, it replaces fileName there.
    std::function<bool(const QString &folder)> write;
};

std::vector<Writer> Writers()
{
    // Loaded once, then captured by value by the record CSV writer.
    const MeasurementRecord record = SomeRecord();
    auto path = [](const QString &folder, const char *name) { return QDir(folder).filePath(QString::fromUtf8(name)); };
    return {
        {"settings", QStringLiteral("VT27.INI"),
         [](const QString &folder) {
             Settings s;
             s.FilePrefix = QStringLiteral("LAB");
             return SaveSettings(s, folder);
         }},
        {"data file", QStringLiteral("20130521143005007.VDF"),
         [](const QString &folder) {
             DataWriteContext c;
             c.DataFolder = folder;
             c.Location = QStringLiteral("Roof");
             c.DeviceType = QStringLiteral("Poly");
             MeasurementRecord r;
             // Only the Written status counts as success.
             return WriteDataFile(MakeReplyElements(RecordValues{}), true, false, c, r).Status
                    == DataWriteStatus::Written;
         }},
        {"parameter file", QStringLiteral("set.VPF"),
         [path](const QString &folder) { return SaveParameterFile(path(folder, "set.VPF"), PvParameters{}); }},
        {"record CSV", QStringLiteral("record.csv"),
         [record](const QString &folder) {
             // An empty return means failure.
             return !WriteRecordCsv(record, QStringLiteral("record.csv"), folder, folder).isEmpty();
         }},
        {"tester CSV", QStringLiteral("tester.csv"),
         [path](const QString &folder) {
             // 21 rows of 20 equal cells.
             std::vector<QStringList> rows(21, QStringList(20, QStringLiteral("812.500000")));
             return WriteTesterCsv(path(folder, "tester.csv"), rows);
         }},
        {"PNG graph", QStringLiteral("graph.png"),
         [path](const QString &folder) {
             ImageSurface surface(6000, 4500);
             DrawSomething(surface);
             return surface.save(path(folder, "graph.png"));
         }},
        {"BMP graph", QStringLiteral("graph.bmp"),
         [path](const QString &folder) {
             ImageSurface surface(3000, 2000);
             DrawSomething(surface);
             return surface.save(path(folder, "graph.bmp"));
         }},
        {"PDF graph", QStringLiteral("graph.pdf"),
         [path](const QString &folder) {
             PdfSurface surface(path(folder, "graph.pdf"));
             DrawSomething(surface);
             // The writer's result is the result of finish.
             return surface.finish();
         }},
        {"drawing operations", QStringLiteral("graph.ops"),
         [path](const QString &folder) {
             RecordingSurface surface;
             DrawSomething(surface);
             return surface.save(path(folder, "graph.ops"));
         }},
    };
}

// With no room at all, and with room for one page but not for the whole file
// (the write then fails part-way through).
TEST(FullDisk, EveryWriterFailsAndKeepsTheOldFile)
{
    // A file system of 2 MiB.
    TinyDisk disk(2 * 1024 * 1024);
    REQUIRE_TINY_DISK(disk);
    for (const Writer &w : Writers()) {
        SCOPED_TRACE(w.name);
        const QString folder = disk.file(QString::fromUtf8(w.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The first write, with room, makes the file that later failures must keep.
        ASSERT_TRUE(w.write(folder));   // with room
        const QString target = QDir(folder).filePath(w.fileName);
        const QByteArray before = ReadFile(target);
        ASSERT_FALSE(before.isEmpty());
        // No bytes free at all, then 4096 bytes, so the write starts and fails part-way.
        for (qint64 leaveFree : {0, 4096}) {
            if (leaveFree >= before.size())
                continue;   // it would fit
            // Fills the disk so that only leaveFree bytes remain.
            ASSERT_TRUE(disk.fill(leaveFree));
            EXPECT_FALSE(w.write(folder)) << "room: " << leaveFree;
            EXPECT_EQ(ReadFile(target), before) << "room: " << leaveFree;
            // Only the target file may remain in the folder.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{w.fileName})
                << "room: " << leaveFree << " (a temporary file left behind)";
            // Removes the filler before the next round.
            disk.empty();
        }
        EXPECT_TRUE(w.write(folder));   // room again
        // The same length as the first write, since the input is the same.
        EXPECT_EQ(ReadFile(target).size(), before.size());
    }
}

// The parameter list grows by appending a row: a row the disk cut short is
// taken off again, so the next append does not continue a broken line.
TEST(FullDisk, ParameterListRowIsAppendedWholeOrNotAtAll)
{
    TinyDisk disk;
    REQUIRE_TINY_DISK(disk);
    const MeasurementRecord record = SomeRecord();
    const QString list = disk.file(QStringLiteral("list.csv"));
    ASSERT_TRUE(WriteParameterListCsv(list, true, record));
    // Rows up to the end of a page, so that the next one needs a new page.
    const qint64 row = (ParameterListRow(record) + QStringLiteral("\r\n")).toUtf8().size();
    ASSERT_LT(row, 4096);
    // Appends while the next row still fits in the current 4096-byte page. With 4000 bytes in the
    // page and a 200-byte row, 4200 > 4096 ends the loop, so the next row needs a new page.
    while (QFileInfo(list).size() % 4096 + row <= 4096)
        ASSERT_TRUE(WriteParameterListCsv(list, false, record));
    const QByteArray before = ReadFile(list);
    // No bytes left free.
    ASSERT_TRUE(disk.fill(0));
    EXPECT_FALSE(WriteParameterListCsv(list, false, record));
    // The failed append leaves the file byte for byte as it was, with no part of a row.
    EXPECT_EQ(ReadFile(list), before);
    disk.empty();
    EXPECT_TRUE(WriteParameterListCsv(list, false, record));
    // Exactly one row longer once there is room again.
    EXPECT_EQ(ReadFile(list).size(), before.size() + row);
}

// Every start-up saves the settings: on a full disk the tool says so.
TEST(FullDisk, ToolSettingsReportsTheFailedSave)
{
    TinyDisk disk;
    REQUIRE_TINY_DISK(disk);
    const QStringList args{QStringLiteral("settings"), QStringLiteral("--home"), disk.path()};
    // The first run, with room, creates VT27.INI.
    const ToolResult first = RunToolProcess(args);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    const QByteArray before = disk.read(QStringLiteral("VT27.INI"));
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(disk.fill(0));
    const ToolResult full = RunToolProcess(args);
    // Exit status 1, with the reason on standard error.
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(full.err.contains(QStringLiteral("could not be written"))) << full.err.toStdString();
    EXPECT_EQ(disk.read(QStringLiteral("VT27.INI")), before);
    // No temporary file is left beside VT27.INI.
    EXPECT_EQ(disk.names(), QStringList{"VT27.INI"});
}

// Records downloaded again over complete earlier files, and a new measurement,
// on a disk with room for a page but not for a record.
TEST(FullDisk, ToolDownloadAndMeasureFailAndKeepTheRecords)
{
    TinyDisk disk;
    REQUIRE_TINY_DISK(disk);
    SimProcess sim;
    // The simulator holds two records.
    ASSERT_TRUE(sim.start({QStringLiteral("--fast"), QStringLiteral("--records"), QStringLiteral("2"),
                           QStringLiteral("--sweep-ms"), QStringLiteral("200")}))
        << sim.error().toStdString();
    TempDir home;
    const QString records = disk.file(QStringLiteral("records"));
    ASSERT_TRUE(QDir().mkpath(records));
    // Only the data folder lies on the small disk; the home folder with the settings is on normal
    // temporary space.
    home.write(QStringLiteral("VT27.INI"), ("[Folder]\r\nData=" + records + "\r\n").toUtf8());
    const QStringList device{QStringLiteral("device"), QStringLiteral("--home"), home.path(), QStringLiteral("--port"),
                             sim.path()};
    const QStringList download = device + QStringList{QStringLiteral("download"), QStringLiteral("--last"),
                                                      QStringLiteral("3")};

    // --last 3 asks for more records than the two the simulator holds; two files are stored.
    const ToolResult first = RunToolProcess(download);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    const QMap<QString, QByteArray> stored = FolderContent(records);
    ASSERT_EQ(stored.size(), 2);

    // 4096 bytes free: room for a page but not for a record.
    ASSERT_TRUE(disk.fill(4096));
    const ToolResult again = RunToolProcess(download);
    EXPECT_EQ(again.status, 1);
    // Both record numbers are listed as not stored.
    EXPECT_TRUE(again.err.contains(QStringLiteral("records not stored: 1, 2"))) << again.err.toStdString();
    EXPECT_EQ(FolderContent(records), stored);

    // A new measurement on the same full disk must fail too.
    const ToolResult measure = RunToolProcess(device + QStringList{QStringLiteral("measure")});
    EXPECT_EQ(measure.status, 1);
    // The measurement fails at its download step, writes nothing to standard output, and leaves
    // the stored records unchanged.
    EXPECT_TRUE(measure.err.contains(QStringLiteral("download error 5"))) << measure.err.toStdString();
    EXPECT_TRUE(measure.out.isEmpty()) << measure.out.toStdString();
    EXPECT_EQ(FolderContent(records), stored);
}

}  // namespace
