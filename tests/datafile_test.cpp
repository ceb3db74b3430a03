// Data files: the name, the write rules, loading back into the record, and
// the mended write path (refused names, atomic replace, short replies).

#include "common/Conventions.h"
#include "data/DataFile.h"
#include "support/DataFileFixture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QStringEncoder>
#include <cmath>
#include <gtest/gtest.h>

using namespace vt27;
using vt27::test::RecordValues;
using vt27::test::TempDir;

namespace {

// Every folder lies inside the temporary folder. ConvertedFolder is only a path, so each test
// decides whether it exists.
DataWriteContext contextFor(const TempDir &dir)
{
    DataWriteContext c;
    c.DataFolder = dir.path();
    c.ConvertedFolder = dir.file(QStringLiteral("converted"));
    c.ProgramFolder = dir.path();
    c.Location = QStringLiteral("Roof");
    c.DeviceType = QStringLiteral("Poly");
    c.TemporaryFolder = dir.path();
    return c;
}

// Splits on CR LF and drops the single empty item after the final line end, so a file of N ended
// lines gives N items.
QStringList fileLines(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

// `valid` holds only for exactly 17 digits. 1000 gives 18 characters, and a negative number,
// letters or path characters in the date leave digits out.
TEST(DataFileName, BuiltFromDateTimeAndNumber)
{
    struct Case {
        int number;
        QString date, time;
        QString expected;
        bool valid;
    };
    const Case cases[] = {
        {7, "2013/05/21", "14:30:05", "20130521143005007", true},
        {0, "2013/05/21", "14:30:05", "20130521143005000", true},
        {999, "2013/05/21", "14:30:05", "20130521143005999", true},
        {1000, "2013/05/21", "14:30:05", "201305211430051000", false},   // 18 characters
        {7, "", "14:30:05", "143005007", false},                           // empty date line
        {7, "../../x/y", "14:30:05", ".././xy143005007", false},
        {7, "2013/aa/21", "14:30:05", "2013aa21143005007", false},        // 17 but not digits
        {-7, "2013/05/21", "14:30:05", "20130521143005-007", false},
    };
    for (const Case &c : cases) {
        RecordValues v;
        v.DataNumber = c.number;
        v.Date = c.date;
        v.Time = c.time;
        // MakeReplyElements supplies the number, date and time lines the name is built from.
        const QString name = BuildDataFileBaseName(test::MakeReplyElements(v));
        EXPECT_EQ(name, c.expected) << c.number << " " << c.date.toStdString();
        EXPECT_EQ(IsValidDataFileBaseName(name), c.valid) << name.toStdString();
    }
    EXPECT_FALSE(IsValidDataFileBaseName(QString()));
    // With no elements the name is the number 0 padded to "000", and no date or time is added.
    EXPECT_EQ(BuildDataFileBaseName({}), QStringLiteral("000"));
}

TEST(WriteDataFile, StoresReplyBehindHeaderWithSiteAndType)
{
    TempDir dir;
    RecordValues v;
    MeasurementRecord record;
    // The second argument picks the data folder over the scratch file. The third is false here,
    // and CsvPath comes back empty.
    const DataWriteResult r = WriteDataFile(test::MakeReplyElements(v), true, false, contextFor(dir), record);
    EXPECT_EQ(r.Status, DataWriteStatus::Written);
    EXPECT_TRUE(r.Written);
    EXPECT_TRUE(r.Complete);
    EXPECT_EQ(r.Path, QDir(dir.path()).filePath(QStringLiteral("20130521143005007.VDF")));
    EXPECT_TRUE(r.CsvPath.isEmpty());

    const QByteArray bytes = dir.read(QStringLiteral("20130521143005007.VDF"));
    // The file is a header, the reply lines and then the Locate and Type lines from the context.
    EXPECT_EQ(bytes, test::DataFileBytesFromLines(test::MakeReplyLines(v), "Roof", "Poly"));
    // 444 CR LF pairs and 444 LF bytes, so every line end is CR LF and none is a bare LF.
    EXPECT_EQ(bytes.count("\r\n"), 444);
    EXPECT_EQ(bytes.count('\n'), 444);
    // Only the data file is left: the temporary file was renamed into place.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"20130521143005007.VDF"});
}

TEST(WriteDataFile, LineRules)
{
    TempDir dir;
    RecordValues v;
    QStringList reply = test::MakeReplyElements(v);
    // A 13-character name line is stored with one space added (checked below).
    reply[3] = QStringLiteral("3,Name,ABCDEF");          // exactly 13 characters
    reply[5] = QStringLiteral("5,IRange,Endless");       // "End" anywhere
    // The empty line is dropped, so the file still has 444 lines: 1 header, 441 reply lines,
    // Locate and Type.
    reply.insert(10, QString());                         // empty lines are dropped
    MeasurementRecord record;
    ASSERT_TRUE(WriteDataFile(reply, true, false, contextFor(dir), record).Written);
    const QStringList lines = fileLines(dir.read(QStringLiteral("20130521143005007.VDF")));
    ASSERT_EQ(lines.size(), 444);
    EXPECT_EQ(lines[0], QStringLiteral("VT-27 Data File"));
    // File line i+1 holds reply element i, because of the header.
    EXPECT_EQ(lines[4], QStringLiteral("3,Name,ABCDEF "));
    EXPECT_EQ(lines[6], QStringLiteral("End"));
    EXPECT_EQ(lines[441], QStringLiteral("End"));
    EXPECT_EQ(lines[442], QStringLiteral("Locate,Roof"));
    EXPECT_EQ(lines[443], QStringLiteral("Type,Poly"));

    ASSERT_TRUE(LoadDataFile(dir.file(QStringLiteral("20130521143005007.VDF")), record));
    EXPECT_EQ(record.DeviceName, QStringLiteral("ABCDEF "));
    EXPECT_EQ(record.CurrentRange, 0);   // "End" has no third field

    // A name holding "End" loses its value but the file still loads.
    reply = test::MakeReplyElements(v);
    // "Endurance" contains "End", so the whole line becomes "End" and the name loads as empty.
    reply[3] = QStringLiteral("3,Name,Endurance 1");
    ASSERT_TRUE(WriteDataFile(reply, true, false, contextFor(dir), record).Written);
    EXPECT_EQ(fileLines(dir.read(QStringLiteral("20130521143005007.VDF")))[4], QStringLiteral("End"));
    ASSERT_TRUE(LoadDataFile(dir.file(QStringLiteral("20130521143005007.VDF")), record));
    EXPECT_EQ(record.DeviceName, QString());
}

// The link hands over the instrument's bytes one character each; a name in
// Shift_JIS is stored as those bytes, and the site name the program adds
// follows the encoding of the reply so that the file reads as one text.
TEST(WriteDataFile, InstrumentBytesAreStoredAsTheyArrived)
{
    const QString name = QStringLiteral("太陽電池");
    // The Shift_JIS bytes are carried in a QString through fromLatin1 below, so each character
    // stands for one byte, as the link hands them over.
    const QByteArray sjisName = QStringEncoder("Shift_JIS").encode(name);
    const struct {
        const char *what;
        QByteArray nameBytes;
        QByteArray locationBytes;
    } cases[] = {
        {"Shift_JIS", sjisName, QStringEncoder("Shift_JIS").encode(QStringLiteral("屋上"))},
        {"UTF-8", name.toUtf8(), QStringLiteral("屋上").toUtf8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RecordValues v;
        QStringList reply = test::MakeReplyElements(v);
        reply[3] = QStringLiteral("3,Name,") + QString::fromLatin1(c.nameBytes);
        DataWriteContext context = contextFor(dir);
        // The site name is written in the encoding of the reply: Shift_JIS bytes in the first case
        // and UTF-8 in the second.
        context.Location = QStringLiteral("屋上");
        MeasurementRecord record;
        ASSERT_TRUE(WriteDataFile(reply, true, false, context, record).Written);
        const QByteArray bytes = dir.read(QStringLiteral("20130521143005007.VDF"));
        // Splitting on '\n' leaves each line's '\r' in place, hence the "\r" in the expected
        // lines.
        const QList<QByteArray> lines = bytes.split('\n');
        EXPECT_EQ(lines[4], "3,Name," + c.nameBytes + "\r");
        EXPECT_EQ(lines[442], "Locate," + c.locationBytes + "\r");
        ASSERT_TRUE(LoadDataFile(dir.file(QStringLiteral("20130521143005007.VDF")), record));
        // Loading decodes either encoding back to the same Unicode text.
        EXPECT_EQ(record.DeviceName, name);
        EXPECT_EQ(record.Location, QStringLiteral("屋上"));
    }
}

TEST(WriteDataFile, RecomputesMissingFillFactorAtStc)
{
    struct Case {
        QString ffLine;
        double isc, voc, pm;
        QString written;
        double loaded;
    };
    // With Isc 5, Voc 40 and Pm 150, FF = 150 / (5 × 40) = 0.75, written with six decimals. A
    // zero, an unreadable or a "0.000" value is recomputed. Isc 0 gives 0.000000, not a division
    // by zero. A nonzero stored value is kept as written.
    const Case cases[] = {
        {"27,FF,0", 5, 40, 150, "27,FF,0.750000", 0.75},
        {"27,FF,0.000", 5, 40, 150, "27,FF,0.750000", 0.75},
        {"27,FF,abc,extra", 5, 40, 150, "27,FF,0.750000", 0.75},
        {"27,FF,0", 0, 40, 150, "27,FF,0.000000", 0.0},
        {"27,FF,0.812", 5, 40, 150, "27,FF,0.812", 0.812},   // a stored value is kept
    };
    for (const Case &c : cases) {
        TempDir dir;
        RecordValues v;
        v.Stc[0] = c.isc;
        v.Stc[1] = c.voc;
        v.Stc[2] = c.pm;
        QStringList reply = test::MakeReplyElements(v);
        reply[27] = c.ffLine;
        MeasurementRecord record;
        ASSERT_TRUE(WriteDataFile(reply, true, false, contextFor(dir), record).Written);
        const QString path = dir.file(QStringLiteral("20130521143005007.VDF"));
        EXPECT_EQ(fileLines(dir.read(QStringLiteral("20130521143005007.VDF")))[28], c.written) << c.ffLine.toStdString();
        ASSERT_TRUE(LoadDataFile(path, record));
        EXPECT_DOUBLE_EQ(record.Characteristics[FF].Stc, c.loaded) << c.ffLine.toStdString();
    }
}

TEST(WriteDataFile, RefusesNamesThatAreNotSeventeenDigits)
{
    TempDir dir;
    MeasurementRecord record;
    // Each date gives a name that is not 17 digits. The result is BadName with an empty Path, even
    // with the third argument true.
    for (const QString &date : {QStringLiteral("../../etc"), QStringLiteral(""), QStringLiteral("2013/05/2x")}) {
        RecordValues v;
        v.Date = date;
        const DataWriteResult r = WriteDataFile(test::MakeReplyElements(v), true, true, contextFor(dir), record);
        EXPECT_EQ(r.Status, DataWriteStatus::BadName) << date.toStdString();
        EXPECT_FALSE(r.Written);
        EXPECT_TRUE(r.Path.isEmpty());
    }
    RecordValues v;
    // Number 1000 gives an 18-character name, which is also refused.
    v.DataNumber = 1000;
    EXPECT_EQ(WriteDataFile(test::MakeReplyElements(v), true, false, contextFor(dir), record).Status,
              DataWriteStatus::BadName);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(WriteDataFile, ShortReplyNeverReplacesAnEarlierFile)
{
    TempDir dir;
    RecordValues v;
    MeasurementRecord record;
    // The first 300 elements, well short of a full reply.
    QStringList shortReply = test::MakeReplyElements(v).mid(0, 300);

    // No earlier file: the short reply is kept, without the appended lines.
    DataWriteResult r = WriteDataFile(shortReply, true, false, contextFor(dir), record);
    EXPECT_EQ(r.Status, DataWriteStatus::ShortWritten);
    EXPECT_TRUE(r.Written);
    EXPECT_FALSE(r.Complete);
    const QStringList lines = fileLines(dir.read(QStringLiteral("20130521143005007.VDF")));
    // 300 reply lines plus the header. Without Locate and Type lines the file does not load.
    EXPECT_EQ(lines.size(), 301);
    EXPECT_FALSE(lines.last().startsWith(QStringLiteral("Type,")));
    EXPECT_FALSE(LoadDataFile(r.Path, record));

    // 441 elements (no trailing empty one) is still short.
    EXPECT_FALSE(WriteDataFile(test::MakeReplyLines(v), true, false, contextFor(dir), record).Complete);

    // A complete download replaces the short file; a later short one keeps it.
    ASSERT_EQ(WriteDataFile(test::MakeReplyElements(v), true, false, contextFor(dir), record).Status,
              DataWriteStatus::Written);
    const QByteArray complete = dir.read(QStringLiteral("20130521143005007.VDF"));
    // A later short reply finds the complete file. It reports ShortKept with that file's path and
    // leaves its bytes unchanged.
    r = WriteDataFile(shortReply, true, true, contextFor(dir), record);
    EXPECT_EQ(r.Status, DataWriteStatus::ShortKept);
    EXPECT_FALSE(r.Written);
    EXPECT_EQ(r.Path, dir.file(QStringLiteral("20130521143005007.VDF")));
    EXPECT_EQ(dir.read(QStringLiteral("20130521143005007.VDF")), complete);
}

TEST(WriteDataFile, TemporaryFileWhenNotSaving)
{
    TempDir dir;
    RecordValues v;
    MeasurementRecord record;
    DataWriteContext c = contextFor(dir);
    QDir().mkpath(c.ConvertedFolder);
    // Not saving sends the reply to a fixed name in TemporaryFolder. No CSV is written even with
    // the third argument true, and the data-folder name is never created.
    DataWriteResult r = WriteDataFile(test::MakeReplyElements(v), false, true, c, record);
    EXPECT_EQ(r.Path, dir.file(QStringLiteral("VT27_Temporary_File.temp")));
    EXPECT_TRUE(r.Written);
    EXPECT_TRUE(r.CsvPath.isEmpty());
    EXPECT_TRUE(QDir(c.ConvertedFolder).isEmpty());
    EXPECT_FALSE(dir.exists(QStringLiteral("20130521143005007.VDF")));
    // The scratch file always takes the newest reply, even a short one.
    r = WriteDataFile(test::MakeReplyElements(v).mid(0, 50), false, false, c, record);
    EXPECT_EQ(r.Status, DataWriteStatus::ShortWritten);
    // 50 elements plus the header make 51 lines.
    EXPECT_EQ(fileLines(dir.read(QStringLiteral("VT27_Temporary_File.temp"))).size(), 51);
}

TEST(WriteDataFile, AutomaticCsvLoadsTheRecordAndWritesWithPrefix)
{
    TempDir dir;
    RecordValues v;
    DataWriteContext c = contextFor(dir);
    c.FilePrefix = QStringLiteral("ABC");
    MeasurementRecord record;

    // Converted folder missing: the CSV goes to the program folder.
    DataWriteResult r = WriteDataFile(test::MakeReplyElements(v), true, true, c, record);
    // The prefix goes before the base name. With ConvertedFolder missing, the CSV lands in
    // ProgramFolder, which is dir.path() here.
    EXPECT_EQ(r.CsvPath, dir.file(QStringLiteral("ABC20130521143005007.csv")));
    EXPECT_EQ(record.DataNumber, 7);
    EXPECT_EQ(record.Location, QStringLiteral("Roof"));

    QDir().mkpath(c.ConvertedFolder);
    r = WriteDataFile(test::MakeReplyElements(v), true, true, c, record);
    EXPECT_EQ(r.CsvPath, QDir(c.ConvertedFolder).filePath(QStringLiteral("ABC20130521143005007.csv")));
    QFile csv(r.CsvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The CSV has 438 lines when read back.
    EXPECT_EQ(fileLines(csv.readAll()).size(), 438);

    // A record whose time cannot be read is stored but gets no CSV with the
    // previous record's content.
    RecordValues bad;
    bad.DataNumber = 8;
    QStringList reply = test::MakeReplyElements(bad);
    // Second 99 makes the time unreadable. The data file is still written, but no CSV is made,
    // which would otherwise carry the previous record's content.
    reply[2] = QStringLiteral("2,Time,14:30:99");
    r = WriteDataFile(reply, true, true, c, record);
    EXPECT_TRUE(r.Written);
    EXPECT_TRUE(r.CsvPath.isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(c.ConvertedFolder).filePath(QStringLiteral("ABC20130521143099008.csv"))));
}

TEST(WriteDataFile, MissingDataFolderFails)
{
    TempDir dir;
    DataWriteContext c = contextFor(dir);
    // The folder does not exist, and the result is Failed with nothing written.
    c.DataFolder = dir.file(QStringLiteral("nowhere"));
    MeasurementRecord record;
    const DataWriteResult r = WriteDataFile(test::MakeReplyElements(RecordValues{}), true, true, c, record);
    EXPECT_EQ(r.Status, DataWriteStatus::Failed);
    EXPECT_FALSE(r.Written);
    EXPECT_TRUE(r.CsvPath.isEmpty());
}

TEST(LoadDataFile, ReadsEveryField)
{
    TempDir dir;
    RecordValues v;
    v.SensorFlags = 5;
    // The trailing comments give the loaded factors: 2000 loads as 2.0 and 500 as 0.5.
    v.VoltageScale = 2000;   // x2
    v.CurrentScale = 500;    // x0.5
    v.SeriesCount = 3;
    v.ParallelCount = 2;
    const QString path = test::WriteDataFileFixture(dir.path(), v);
    MeasurementRecord r;
    r.FileName = QStringLiteral("kept");
    // FileName is not read from the file, so the value set before the load survives.
    ASSERT_TRUE(LoadDataFile(path, r));
    EXPECT_EQ(r.FileName, QStringLiteral("kept"));
    EXPECT_EQ(r.DataNumber, 7);
    EXPECT_EQ(r.MeasureDate, QDate(2013, 5, 21));
    EXPECT_EQ(r.MeasureTime, QTime(14, 30, 5));
    EXPECT_EQ(r.DeviceName, QStringLiteral("BATT No1"));
    EXPECT_EQ(r.VoltageRange, 100);
    EXPECT_EQ(r.CurrentRange, 10);
    EXPECT_EQ(r.SensorType, QStringLiteral("Standard Cell"));
    EXPECT_EQ(r.SweepTime, 120);
    EXPECT_DOUBLE_EQ(r.VoltageScale, 2.0);
    EXPECT_DOUBLE_EQ(r.CurrentScale, 0.5);
    for (int k = 0; k < kCharacteristicCount; ++k) {
        EXPECT_DOUBLE_EQ(r.Characteristics[k].Measured, v.Measured[k]) << k;
        EXPECT_DOUBLE_EQ(r.Characteristics[k].Stc, v.Stc[k]) << k;
    }
    EXPECT_DOUBLE_EQ(r.AirTemperature, 25.5);
    EXPECT_DOUBLE_EQ(r.SensorConstant, 7);
    EXPECT_DOUBLE_EQ(r.DeviceArea, 1.2);
    EXPECT_DOUBLE_EQ(r.Alpha, 0.002);
    EXPECT_DOUBLE_EQ(r.Beta, -0.1);
    EXPECT_DOUBLE_EQ(r.Rs, 0.5);
    EXPECT_DOUBLE_EQ(r.Kappa, 0.001);
    EXPECT_EQ(r.SeriesCount, 3);
    EXPECT_EQ(r.ParallelCount, 2);
    EXPECT_EQ(r.Location, QStringLiteral("Site A"));
    EXPECT_EQ(r.DeviceType, QStringLiteral("Mono-Si"));
    for (int i : {0, 1, 200, 399}) {
        const auto [rawV, rawI] = test::DefaultPoint(v, i);
        // Each raw point is the fixture's point scaled by the loaded factors.
        EXPECT_DOUBLE_EQ(r.RawCurve[i].Voltage, rawV * 2.0) << i;
        EXPECT_DOUBLE_EQ(r.RawCurve[i].Current, rawI * 0.5) << i;
    }
    // The STC curve was computed (G 800 -> 1000 raises the current).
    EXPECT_GT(r.StcCurve[0].Current, r.RawCurve[0].Current);
    // Entry 400 comes after the last point checked (399) and is zero in both curves.
    EXPECT_EQ(r.RawCurve[400].Current, 0.0);
    EXPECT_EQ(r.RawCurve[400].Voltage, 0.0);
    EXPECT_EQ(r.StcCurve[400].Current, 0.0);
    EXPECT_EQ(r.StcCurve[400].Voltage, 0.0);
}

TEST(LoadDataFile, SensorFlagBitFour)
{
    TempDir dir;
    // The type is "Standard Cell" whenever the 4 bit is set (4, 5, 6, 7 and 12 = 8+4) and
    // "Pyranometer" otherwise (0 to 3 and 8).
    const std::pair<int, const char *> cases[] = {
        {4, "Standard Cell"}, {5, "Standard Cell"}, {6, "Standard Cell"}, {7, "Standard Cell"},
        {12, "Standard Cell"}, {0, "Pyranometer"},  {1, "Pyranometer"},   {2, "Pyranometer"},
        {3, "Pyranometer"},    {8, "Pyranometer"},
    };
    for (const auto &[flags, expected] : cases) {
        RecordValues v;
        v.SensorFlags = flags;
        MeasurementRecord r;
        ASSERT_TRUE(LoadDataFile(test::WriteDataFileFixture(dir.path(), v), r));
        EXPECT_EQ(r.SensorType, QString::fromLatin1(expected)) << flags;
    }
}

TEST(LoadDataFile, HeaderMustMatchWholeAndLeavesRecordUnchanged)
{
    TempDir dir;
    MeasurementRecord r;
    ASSERT_TRUE(LoadDataFile(test::WriteDataFileFixture(dir.path(), RecordValues{}), r));
    const MeasurementRecord before = r;
    QByteArray good = test::MakeDataFileBytes(RecordValues{});
    // replace(0, 15, ...) swaps out the 15-character header. A trailing space, other case, a
    // prefix or nothing at all each fail.
    for (const QByteArray &header : {QByteArray("VT-27 Data File "), QByteArray("vt-27 data file"),
                                     QByteArray("x VT-27 Data File"), QByteArray("")}) {
        QByteArray bytes = good;
        bytes.replace(0, 15, header);
        dir.write(QStringLiteral("h.VDF"), bytes);
        EXPECT_FALSE(LoadDataFile(dir.file(QStringLiteral("h.VDF")), r)) << header.toStdString();
        // A failed header check leaves the record as it was.
        EXPECT_EQ(r.DataNumber, before.DataNumber);
        EXPECT_EQ(r.DeviceName, before.DeviceName);
    }
    // Missing and empty files fail as well.
    EXPECT_FALSE(LoadDataFile(dir.file(QStringLiteral("missing.VDF")), r));
    dir.write(QStringLiteral("empty.VDF"), QByteArray());
    EXPECT_FALSE(LoadDataFile(dir.file(QStringLiteral("empty.VDF")), r));
}

TEST(LoadDataFile, FailuresPartWayKeepFieldsReadSoFar)
{
    struct Case {
        const char *what;
        int line;           // 1-based file line to replace, or remove when text is null
        const char *text;
        bool keepsDate;     // the date was read before the failure
    };
    const Case cases[] = {
        {"bad date", 3, "2,Date,2013/13/45", false},
        {"empty date", 3, "2,Date,", false},
        {"bad time", 4, "3,Time,noon", true},
        {"short curve line", 100, "57,1.5", true},
        {"missing Type line", 444, nullptr, true},
        {"Locate without field", 443, "Locate", true},
    };
    for (const Case &c : cases) {
        TempDir dir;
        RecordValues v;
        v.DataNumber = 42;
        v.Date = QStringLiteral("2014/06/01");
        v.DeviceName = QStringLiteral("New name");
        // Splitting leaves an empty last item, so joining puts the final CR LF back.
        QStringList lines = QString::fromUtf8(test::MakeDataFileBytes(v)).split(QStringLiteral("\r\n"));
        if (c.text)
            lines[c.line - 1] = QString::fromLatin1(c.text);
        else
            lines.removeAt(c.line - 1);
        dir.write(QStringLiteral("f.VDF"), lines.join(QStringLiteral("\r\n")).toUtf8());

        MeasurementRecord r;
        r.DataNumber = 1;
        r.MeasureDate = QDate(2000, 1, 1);
        r.DeviceName = QStringLiteral("Old name");
        r.Location = QStringLiteral("Old site");
        EXPECT_FALSE(LoadDataFile(dir.file(QStringLiteral("f.VDF")), r)) << c.what;
        // The number comes before any of the damaged lines, so it is always read, even though the
        // load fails.
        EXPECT_EQ(r.DataNumber, 42) << c.what;
        EXPECT_EQ(r.MeasureDate, c.keepsDate ? QDate(2014, 6, 1) : QDate(2000, 1, 1)) << c.what;
        // Location is never taken from a failed load, even when only its own line is damaged.
        EXPECT_EQ(r.Location, QStringLiteral("Old site")) << c.what;
    }
}

TEST(LoadDataFile, ValuesThatAreNotNumbersReadAsZero)
{
    TempDir dir;
    QStringList lines = test::MakeReplyLines(RecordValues{});
    // An unreadable range, a Voc line with no value and a curve line whose current is "x".
    lines[4] = QStringLiteral("4,VRange,abc");
    lines[13] = QStringLiteral("13,Voc");           // fewer than three fields
    lines[40] = QStringLiteral("0,1.5V,x");          // leading number of a field
    dir.write(QStringLiteral("f.VDF"), test::DataFileBytesFromLines(lines, "a", "b"));
    MeasurementRecord r;
    ASSERT_TRUE(LoadDataFile(dir.file(QStringLiteral("f.VDF")), r));
    EXPECT_EQ(r.VoltageRange, 0);
    EXPECT_EQ(r.Characteristics[Voc].Measured, 0.0);
    // "1.5V" reads as its leading number, 1.5, and "x" reads as 0.
    EXPECT_DOUBLE_EQ(r.RawCurve[0].Voltage, 1.5);
    EXPECT_EQ(r.RawCurve[0].Current, 0.0);
}

TEST(LoadDataFile, CurveFieldsReadAsTheirLeadingNumbers)
{
    // Voltage and current are the leading numbers of fields 1 and 2, whatever
    // the rest of the field or the line holds.
    const char *const curveLines[] = {
        "0,1.5,2.5",      "0, 1.5 ,  2.5 ", "0,1.5V,2.5A,x", "0,,",          "0,-.5,+2",   "0,1.2.3,4.5.6",
        "0,1e2,3E-1",     "0,1e,2d1",        "0,x1,2",        "0,12,3,4,5,6", "0,-0,-0.000", "0,9007199254740993,1",
        "0,0.1234567890123456789,7",       "0,1,\t3",       "0,5.,6.",    "0,.25,.5e1",
    };
    for (const char *curveLine : curveLines) {
        TempDir dir;
        QStringList lines = test::MakeReplyLines(RecordValues{});
        lines[40] = QString::fromLatin1(curveLine);   // point 0
        dir.write(QStringLiteral("f.VDF"), test::DataFileBytesFromLines(lines, "a", "b"));
        MeasurementRecord r;
        ASSERT_TRUE(LoadDataFile(dir.file(QStringLiteral("f.VDF")), r)) << curveLine;
        const QStringList fields = QString::fromLatin1(curveLine).split(u',');
        // The expected values come from NumericValue itself, so the load must read curve fields
        // the same way.
        const double voltage = NumericValue(fields[1]), current = NumericValue(fields[2]);
        EXPECT_EQ(r.RawCurve[0].Voltage, voltage) << curveLine;
        // The sign bits are compared as well, so "-0" must load as negative zero, which EXPECT_EQ
        // alone cannot tell from zero.
        EXPECT_EQ(std::signbit(r.RawCurve[0].Voltage), std::signbit(voltage)) << curveLine;
        EXPECT_EQ(r.RawCurve[0].Current, current) << curveLine;
        EXPECT_EQ(std::signbit(r.RawCurve[0].Current), std::signbit(current)) << curveLine;
    }
}

TEST(LoadDataFile, ReadsShiftJisAndOtherLineEnds)
{
    TempDir dir;
    RecordValues v;
    v.DeviceName = QStringLiteral("太陽電池Ａ");
    v.Location = QStringLiteral("屋上");
    // One text written as UTF-8, Shift_JIS, LF only, no final line end, CR only, and with
    // Shift_JIS text after the last line read. Every form must load the same three strings.
    const QString text = QString::fromUtf8(test::MakeDataFileBytes(v));
    QStringEncoder sjis("Shift_JIS");
    ASSERT_TRUE(sjis.isValid());
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"utf8.VDF", text.toUtf8()},
        {"sjis.VDF", sjis.encode(text)},
        {"lf.VDF", QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8()},
        {"nofinal.VDF", text.chopped(2).toUtf8()},
        {"cr.VDF", QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).toUtf8()},
        // Text after the last line the load reads cannot change how the lines are decoded.
        {"trailing.VDF", text.toUtf8() + sjis.encode(QStringLiteral("余分な行\r\n"))},
    };
    for (const auto &f : files) {
        dir.write(QString::fromLatin1(f.name), f.bytes);
        MeasurementRecord r;
        ASSERT_TRUE(LoadDataFile(dir.file(QString::fromLatin1(f.name)), r)) << f.name;
        EXPECT_EQ(r.DeviceName, v.DeviceName) << f.name;
        EXPECT_EQ(r.Location, v.Location) << f.name;
        EXPECT_EQ(r.DeviceType, v.DeviceType) << f.name;
    }
}

TEST(LoadDataFile, HugeFilesAreReadOnlyAsFarAsNeeded)
{
    TempDir dir;
    const QByteArray junk(6 * 1024 * 1024, 'x');
    // "junk" is a header followed by one 6 MiB line. "tail" is a whole valid file followed by the
    // same junk.
    dir.write(QStringLiteral("junk.VDF"), QByteArray("VT-27 Data File\r\n") + junk);
    dir.write(QStringLiteral("tail.VDF"), test::MakeDataFileBytes(RecordValues{}) + junk);
    MeasurementRecord r;
    EXPECT_FALSE(LoadDataFile(dir.file(QStringLiteral("junk.VDF")), r));
    // The valid file loads because reading stops before the junk matters.
    EXPECT_TRUE(LoadDataFile(dir.file(QStringLiteral("tail.VDF")), r));
    EXPECT_EQ(r.DeviceType, QStringLiteral("Mono-Si"));
    DataLineReader reader;
    ASSERT_TRUE(reader.open(dir.file(QStringLiteral("junk.VDF"))));
    QString line;
    ASSERT_TRUE(reader.readLine(line));
    ASSERT_TRUE(reader.readLine(line));
    // The 17 bytes of "VT-27 Data File\r\n" plus the second line make exactly 4 MiB: 4 × 1024 ×
    // 1024 − 17.
    EXPECT_EQ(line.size(), 4 * 1024 * 1024 - 17);   // reading stops at 4 MiB
}

TEST(DataLineReader, LineEndsAcrossReadChunks)
{
    // CR LF pairs split between two reads must not count as two line ends.
    TempDir dir;
    for (int pad : {1018, 1019, 1020}) {   // CR at byte 1022, 1023 (the end of the first read), 1024
        // The line is "a,b," (4 bytes), then `pad` bytes, then CR LF, so the CR sits at byte 4 +
        // pad.
        QByteArray bytes = "a,b," + QByteArray(pad, 'v') + "\r\n";
        for (int k = 0; k < 30; ++k)
            bytes += "x,y," + QByteArray::number(k) + "\r\n";
        dir.write(QStringLiteral("f.txt"), bytes);
        DataLineReader reader;
        // The file has 31 lines, but with 21 the reader is at its end after the first 21.
        ASSERT_TRUE(reader.openHead(dir.file(QStringLiteral("f.txt")), 21));
        // The first line's third field is its padding alone, so its length equals `pad`, and the
        // CR LF must not be counted in it.
        EXPECT_EQ(ReadHeaderValue(reader).size(), pad) << pad;
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(ReadHeaderValue(reader), QString::number(k)) << pad << " " << k;
        EXPECT_TRUE(reader.atEnd()) << pad;
    }
}

TEST(ReadHeaderValue, ThirdFieldOrEmpty)
{
    DataLineReader reader;
    // Four lines: a fourth field, only two fields, three empty fields, and spaces around the third
    // field.
    reader.setBytes("a,b,c,d\r\na,b\r\n,,\r\na,b, c \r\n");
    // Only the third field is returned; a fourth field is ignored.
    EXPECT_EQ(ReadHeaderValue(reader), QStringLiteral("c"));
    EXPECT_EQ(ReadHeaderValue(reader), QString());
    EXPECT_EQ(ReadHeaderValue(reader), QString());
    // Spaces around the field are kept as they are.
    EXPECT_EQ(ReadHeaderValue(reader), QStringLiteral(" c "));
    EXPECT_EQ(ReadHeaderValue(reader), QString());   // past the end
    EXPECT_TRUE(reader.atEnd());
}
