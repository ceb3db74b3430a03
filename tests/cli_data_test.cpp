// vt27-tool info, csv, paramlist and scan on files written by WriteDataFile.

#include "data/CsvExport.h"
#include "data/DataFile.h"
#include "data/DataIndex.h"
#include "data/DataIndexCache.h"
#include "support/DataFileFixture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vt27;
using vt27::test::RecordValues;
using vt27::test::TempDir;

namespace {

// A status of -1 means the tool did not finish within the wait or did not exit normally.
struct ToolRun {
    int status = -1;
    QByteArray out, err;
};

// Runs the built tool against the test's home folder with English texts; args is taken by value,
// so the added options stay local to this call.
ToolRun tool(const TempDir &home, QStringList args)
{
    const QString program = QStringLiteral(VT27_BIN_DIR "/vt27-tool");
    args << QStringLiteral("--home") << home.path() << QStringLiteral("--lang") << QStringLiteral("en");
    QProcess p;
    p.start(program, args);
    ToolRun r;
    // After 60 seconds with no exit, the ToolRun keeps status -1 and empty output.
    if (!p.waitForFinished(60000))
        return r;
    // A crash counts as -1 instead of being read as an exit code.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

class CliData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the built tool there is nothing to run, so the whole test is skipped instead of
        // failing.
        if (!QFileInfo::exists(QStringLiteral(VT27_BIN_DIR "/vt27-tool")))
            GTEST_SKIP() << "vt27-tool not built";
        DataWriteContext c;
        c.DataFolder = dir.path();
        c.Location = QStringLiteral("Roof");
        c.DeviceType = QStringLiteral("Poly");
        MeasurementRecord r;
        // Writes two records, numbered 7 and 8. Record 7 is "BATT No1" with 800 in Measured[7] and
        // record 8 is "Other" with 90; these values show up as Er in info and in scan's sixth
        // column.
        for (int n : {7, 8}) {
            RecordValues v;
            v.DataNumber = n;
            v.DeviceName = n == 7 ? QStringLiteral("BATT No1") : QStringLiteral("Other");
            v.Measured[7] = n == 7 ? 800 : 90;
            paths << WriteDataFile(test::MakeReplyElements(v), true, false, c, r).Path;
        }
    }
    // home holds the tool's own settings, and dir holds the data files written in SetUp.
    TempDir home, dir;
    QStringList paths;
};

}  // namespace

TEST_F(CliData, InfoPrintsTheRecordWithItsStcCurve)
{
    const ToolRun r = tool(home, {QStringLiteral("info"), paths[0]});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The tool prints the record as one JSON object; the same file read through LoadDataFile
    // supplies the expected curve points.
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    MeasurementRecord record;
    ASSERT_TRUE(LoadDataFile(paths[0], record));
    // The name is built from the record's date, time and data number: 2013/05/21 14:30:05 with 7
    // gives "20130521143005007".
    EXPECT_EQ(o["FileName"].toString(), QStringLiteral("20130521143005007.VDF"));
    EXPECT_EQ(o["MeasureDate"].toString(), QStringLiteral("2013/05/21"));
    EXPECT_EQ(o["MeasureTime"].toString(), QStringLiteral("14:30:05"));
    EXPECT_EQ(o["DataNumber"].toInt(), 7);
    EXPECT_EQ(o["Location"].toString(), QStringLiteral("Roof"));
    EXPECT_EQ(o["SensorType"].toString(), QStringLiteral("Pyranometer"));
    EXPECT_EQ(o["Characteristics"]["Er"]["Measured"].toDouble(), 800.0);
    EXPECT_EQ(o["Characteristics"]["FF"]["Stc"].toDouble(), 0.771);
    const QJsonArray stc = o["StcCurve"].toArray();
    ASSERT_EQ(stc.size(), 400);
    ASSERT_EQ(o["RawCurve"].toArray().size(), 400);
    // The first point, a middle point and the last point are enough to check that the curve
    // matches, point for point, the record's StcCurve.
    for (int i : {0, 150, 399}) {
        EXPECT_DOUBLE_EQ(stc[i][0].toDouble(), record.StcCurve[i].Voltage) << i;
        EXPECT_DOUBLE_EQ(stc[i][1].toDouble(), record.StcCurve[i].Current) << i;
    }

    // A file that cannot be read gives exit status 1 with text on stderr; info with no file at all
    // gives 2.
    const ToolRun bad = tool(home, {QStringLiteral("info"), dir.file(QStringLiteral("missing.VDF"))});
    EXPECT_EQ(bad.status, 1);
    EXPECT_FALSE(bad.err.isEmpty());
    EXPECT_EQ(tool(home, {QStringLiteral("info")}).status, 2);
}

TEST_F(CliData, CsvAndParamList)
{
    TempDir out;
    // Each output file is named from the --prefix followed by the data file's name, with the
    // extension .CSV.
    ToolRun r = tool(home, {QStringLiteral("csv"), paths[0], paths[1], QStringLiteral("--out"), out.path(),
                        QStringLiteral("--prefix"), QStringLiteral("ABC")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray bytes = out.read(QStringLiteral("ABC20130521143005007.CSV"));
    // Equal counts of "\r\n" and '\n' mean that every line ends in CRLF and that no bare LF
    // appears.
    EXPECT_EQ(bytes.count("\r\n"), 438);
    EXPECT_EQ(bytes.count('\n'), 438);
    EXPECT_TRUE(bytes.endsWith("40.500,0.000\r\n"));
    MeasurementRecord record;
    ASSERT_TRUE(LoadDataFile(paths[0], record));
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // Splitting on CRLF leaves an empty string after the last line end, which is removed here.
    lines.removeLast();
    QStringList expected = RecordCsvLines(record);
    // Date and time follow the tool's locale; everything else is fixed.
    lines.remove(1, 2);
    expected.remove(1, 2);
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(out.exists(QStringLiteral("ABC20130521143005008.CSV")));

    // One missing input makes the run exit with 1, but the readable file is still written, here
    // with no prefix and the ".txt" extension taken from --ext.
    r = tool(home, {QStringLiteral("csv"), paths[0], dir.file(QStringLiteral("missing.VDF")), QStringLiteral("--out"),
                    out.path(), QStringLiteral("--ext"), QStringLiteral("txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(out.exists(QStringLiteral("20130521143005007.txt")));

    r = tool(home, {QStringLiteral("paramlist"), paths[0], paths[1], QStringLiteral("--out"), out.file("list.csv")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QList<QByteArray> list = out.read(QStringLiteral("list.csv")).split('\n');
    ASSERT_EQ(list.size(), 4);   // three lines and the empty rest after the last line end
    // The header line ends with a comma before the CR.
    EXPECT_TRUE(list[0].endsWith(",\r"));
    // Rows follow the order of the input files, so the third line (index 2) belongs to record 8,
    // "Other".
    EXPECT_TRUE(list[2].startsWith("Other,"));
    // paramlist with only one file and no --out is a usage error (status 2).
    EXPECT_EQ(tool(home, {QStringLiteral("paramlist"), paths[0]}).status, 2);
}

TEST_F(CliData, ScanPrintsDayListRows)
{
    ToolRun r = tool(home, {QStringLiteral("scan"), dir.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // One tab-separated row per record, numbered from 1, with the data number padded to three
    // digits and then the date, time, name and values.
    EXPECT_EQ(r.out, "1\t007\t2013/05/21\t14:30:05\tBATT No1\t800\t40.5\t5.123\t150.25\t0.724\t14.2\t31.63\t4.75\n"
                     "2\t008\t2013/05/21\t14:30:05\tOther\t90\t40.5\t5.123\t150.25\t0.724\t14.2\t31.63\t4.75\n");
    // With the threshold at 90, record 8 (Er 90) counts as low, so a value equal to the threshold
    // is excluded and only record 7 remains.
    r = tool(home, {QStringLiteral("scan"), dir.path(), QStringLiteral("--date"), QStringLiteral("2013/05/21"),
                    QStringLiteral("--exclude-low"), QStringLiteral("--threshold"), QStringLiteral("90")});
    EXPECT_TRUE(r.out.startsWith("1\t007\t"));
    EXPECT_EQ(r.out.count('\n'), 1);
    // The name filter "oth" finds "Other" even though the case differs.
    r = tool(home, {QStringLiteral("scan"), dir.path(), QStringLiteral("--name"), QStringLiteral("oth")});
    EXPECT_TRUE(r.out.startsWith("2\t008\t"));
    EXPECT_EQ(r.out.count('\n'), 1);
    // A date that cannot be read is a usage error (2); a folder that does not exist is a run
    // failure (1).
    EXPECT_EQ(tool(home, {QStringLiteral("scan"), dir.path(), QStringLiteral("--date"), QStringLiteral("May")}).status, 2);
    EXPECT_EQ(tool(home, {QStringLiteral("scan"), dir.file(QStringLiteral("nowhere"))}).status, 1);
}

TEST_F(CliData, ScanSharesTheApplicationsIndexCacheUnlessTold)
{
    for (const QString &path : paths) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Both files get the same fixed modification time before any cache for the folder exists.
        f.setFileTime(QDateTime(QDate(2013, 5, 21), QTime(18, 0)), QFileDevice::FileModificationTime);
    }
    // The tool runs with this program's cache folder (the test's own).
    DataIndexCache app;
    // The cache file belongs to this folder and lives in the test's own cache folder; it is
    // removed so that the first scan begins without one.
    const QString cacheFile = app.FileFor(dir.path());
    QFile::remove(cacheFile);
    const ToolRun plain = tool(home, {QStringLiteral("scan"), dir.path(), QStringLiteral("--no-cache")});
    ASSERT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(cacheFile)) << "--no-cache leaves the cache alone";
    const ToolRun cached = tool(home, {QStringLiteral("scan"), dir.path()});
    ASSERT_EQ(cached.status, 0) << cached.err.toStdString();
    // A scan that builds the cache prints exactly what the scan without a cache printed.
    EXPECT_EQ(cached.out, plain.out);
    ASSERT_TRUE(QFileInfo::exists(cacheFile));
    // What the tool read, the application reuses.
    DataIndex index;
    SelectionFlags flags;
    // loaded with read 0 means the application took both entries from the file the tool wrote and
    // opened no data file itself.
    ScanDataFolder(dir.path(), index, flags, &app);
    EXPECT_TRUE(app.LastScan().loaded);
    EXPECT_EQ(app.LastScan().read, 0);
    EXPECT_EQ(index.size(), 2);
    // A third tool run, now reading the existing cache, still prints the same rows.
    EXPECT_EQ(tool(home, {QStringLiteral("scan"), dir.path()}).out, plain.out);
}
