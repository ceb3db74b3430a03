// CSV writers and the Convert command's CSV branches.

#include "common/Conventions.h"
#include "data/Convert.h"
#include "data/CsvExport.h"
#include "data/DataFile.h"
#include "common/UiText.h"
#include "support/DataFileFixture.h"
#include "support/OfficeFiles.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QStringEncoder>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace vt27;
using vt27::test::RecordValues;
using vt27::test::TempDir;

namespace {

// Gets a record the way the program does: the fixture values are written as a data file in a
// temporary folder and read back through LoadDataFile. A failed load is recorded as a test failure
// rather than stopping the test, so the caller may then receive a default record.
MeasurementRecord loaded(const RecordValues &v)
{
    TempDir dir;
    MeasurementRecord r;
    EXPECT_TRUE(LoadDataFile(test::WriteDataFileFixture(dir.path(), v), r));
    return r;
}

// The three-byte UTF-8 byte-order mark that the writers put in front of files whose text goes
// beyond ASCII.
const QByteArray kBom = "\xEF\xBB\xBF";

// A CSV file's lines as a reader that accepts the byte-order mark sees them.
QStringList csvLines(QByteArray bytes)
{
    // Every CSV file must end with CRLF; the split then leaves one empty trailing element, which
    // removeLast drops, so the list length equals the number of line endings.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    if (bytes.startsWith(kBom))
        bytes.remove(0, kBom.size());
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// The bytes a CSV file of these lines holds: UTF-8, the mark in front of
// anything beyond ASCII.
QByteArray csvFileBytes(const QStringList &lines)
{
    // Mirrors the writers' rule: the joined lines are encoded as UTF-8, and the mark is added only
    // if some byte is 0x80 or above, that is, if any character is outside ASCII.
    const QByteArray text = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return kBom + text;
    return text;
}

// Switches the texts to Japanese for the life of the object and back to English when it goes out
// of scope, so a failing check cannot leave later tests in Japanese. It restores English whatever
// language was set before.
class JapaneseTexts {
public:
    JapaneseTexts() { SetLanguageOffset(kJapaneseOffset); }
    ~JapaneseTexts() { SetLanguageOffset(kEnglishOffset); }
};

}  // namespace

// CsvPlainNumber pads the general form with a space on each side, with a minus sign taking the
// place of the leading space; CsvFixedNumber gives three unpadded decimals and drops the sign of a
// value that rounds to zero.
TEST(CsvValueForms, PlainAndFixed)
{
    const std::pair<double, const char *> plain[] = {
        {25.5, " 25.5 "}, {-3.5, "-3.5 "}, {0, " 0 "}, {10, " 10 "}, {0.002, " 0.002 "}, {-0.1, "-0.1 "},
        {1000, " 1000 "},
    };
    for (const auto &[v, text] : plain)
        EXPECT_EQ(CsvPlainNumber(v), QString::fromLatin1(text)) << v;
    const std::pair<double, const char *> fixed[] = {
        {5.123, "5.123"}, {40.5, "40.500"}, {0, "0.000"}, {-0.0004, "0.000"}, {12.3456, "12.346"},
    };
    for (const auto &[v, text] : fixed)
        EXPECT_EQ(CsvFixedNumber(v), QString::fromLatin1(text)) << v;
}

// With the fixture values the file has the parameter lines at indices 0 to 33, an empty line at
// 34, the column titles at 35 and one line per raw curve point from 36 to 437. SensorFlags 4
// selects "Standard Cell", where the default fixture gives "Pyranometer".
TEST(RecordCsv, LayoutOf438Lines)
{
    RecordValues v;
    v.SensorFlags = 4;
    const MeasurementRecord r = loaded(v);
    const QStringList lines = RecordCsvLines(r);
    ASSERT_EQ(lines.size(), 438);
    EXPECT_EQ(lines[0], QStringLiteral("Name,BATT No1"));
    EXPECT_EQ(lines[1], QStringLiteral("Date,") + FormatShortDate(QDate(2013, 5, 21)));
    EXPECT_EQ(lines[2], QStringLiteral("Time,") + FormatSystemTime(QTime(14, 30, 5)));
    EXPECT_EQ(lines[3], QStringLiteral("Temperature[degC], 25.5 "));
    EXPECT_EQ(lines[4], QStringLiteral("Voltge Range[V], 100 "));
    EXPECT_EQ(lines[6], QStringLiteral("Sampling Pitch[uS], 10 "));
    EXPECT_EQ(lines[7], QStringLiteral("Sensor,Standard Cell"));
    EXPECT_EQ(lines[8], QStringLiteral("Caribration Constant (Er cal)[mV/kW/m^2], 7 "));
    EXPECT_EQ(lines[11], QStringLiteral("Voltage Temp. Coef.[V/degC],-0.1 "));
    EXPECT_EQ(lines[14], QStringLiteral("Series Modules, 1 "));
    EXPECT_EQ(lines[16], QStringLiteral("Solar Irradiance (Er)[W/m^2], 800 "));
    EXPECT_EQ(lines[17], QStringLiteral("PV Device Temp.[degC], 45 "));
    EXPECT_EQ(lines[18], QStringLiteral("Isc[A], 5.123 "));
    EXPECT_EQ(lines[24], QStringLiteral("FF, 0.724 "));
    EXPECT_EQ(lines[25], QStringLiteral("Er (stc)[W/m^2], 1000 "));
    EXPECT_EQ(lines[26], QStringLiteral("T (stc)[degC], 25 "));
    EXPECT_EQ(lines[27], QStringLiteral("Isc (stc)[A], 6.4 "));
    EXPECT_EQ(lines[33], QStringLiteral("FF(stc), 0.771 "));
    EXPECT_EQ(lines[34], QString());
    EXPECT_EQ(lines[35], QStringLiteral("Voltage[V],Current[A]"));
    EXPECT_EQ(lines[36], QStringLiteral("0.000,5.123"));
    // The raw curve after scaling, not the STC curve.
    EXPECT_EQ(lines[37], CsvFixedNumber(r.RawCurve[0].Voltage) + u',' + CsvFixedNumber(r.RawCurve[0].Current));
    EXPECT_EQ(lines[37], QStringLiteral("0.000,5.123"));
    EXPECT_EQ(lines[436], QStringLiteral("40.500,0.000"));
    EXPECT_EQ(lines[437], QStringLiteral("40.500,0.000"));
    // An English record with an ASCII name gives exactly the joined lines plus a final CRLF, with
    // no mark.
    EXPECT_EQ(RecordCsvBytes(r), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// Switching the language changes only the labels and leaves the values as they were; the Japanese
// labels are outside ASCII, so the bytes begin with the mark.
TEST(RecordCsv, JapaneseLabels)
{
    JapaneseTexts japanese;
    const QStringList lines = RecordCsvLines(loaded(RecordValues{}));
    EXPECT_EQ(lines[0], QStringLiteral("名称,BATT No1"));
    EXPECT_EQ(lines[3], QStringLiteral("気温[℃], 25.5 "));
    EXPECT_EQ(lines[35], QStringLiteral("電圧[V],電流[A]"));
    EXPECT_EQ(RecordCsvBytes(loaded(RecordValues{})), kBom + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

TEST(RecordCsv, BytesAreTheLinesForAnyValues)
{
    // The file bytes are written without the line strings; any record, in
    // either language, must give the same text. Huge values and a long name
    // make the bytes outgrow their first buffer.
    std::mt19937_64 random(438);
    // Magnitudes run from 1e-12 to 1e12 times a factor in [-1, 1), and the seed is fixed, so every
    // run builds the same records.
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 12), decimals(0, 7);
    // kind % 4 picks the shape of the value: rounded to three decimals, read back from text with 0
    // to 7 decimals, the raw double, or else a value near 1e300 when kind % 8 is 3 and NaN when it
    // is 7.
    auto value = [&](int kind) {
        const double v = unit(random) * std::pow(10.0, exponent(random));
        switch (kind % 4) {
        case 0: return std::round(v * 1000) / 1000;
        case 1: return QString::number(v, 'f', decimals(random)).toDouble();
        case 2: return v;
        default: return kind % 8 == 3 ? 1e300 * unit(random) : std::nan("");
        }
    };
    // Picked by n % 4, so each name (ASCII, Japanese with a full-width letter, empty, and 20000
    // characters) appears in ten of the forty records.
    const QString names[] = {QStringLiteral("BATT No1"), QStringLiteral("太陽電池Ａ"), QString(),
                             QString(20000, u'x')};
    // The inner loop leaves the Japanese offset set; this object restores English when the test
    // ends, including after a failed ASSERT.
    JapaneseTexts restoresEnglish;
    for (int n = 0; n < 40; ++n) {
        MeasurementRecord r;
        r.DeviceName = names[n % 4];
        // Month 1 to 12 and day 1 to 28 keep every date valid, and hour n % 24 with seconds (7 *
        // n) % 60 keeps every time valid.
        r.SensorType = SensorTypeFromFlags(n);
        r.MeasureDate = QDate(2013, 1 + n % 12, 1 + n % 28);
        r.MeasureTime = QTime(n % 24, n % 60, (7 * n) % 60);
        r.AirTemperature = value(n);
        r.VoltageRange = std::int16_t(n * 997);
        r.CurrentRange = std::int16_t(-n);
        r.SensorConstant = value(n + 1);
        r.Rs = value(n + 2);
        r.SeriesCount = std::int16_t(n);
        for (auto &c : r.Characteristics) {
            c.Measured = value(n + 3);
            c.Stc = value(n);
        }
        // Voltages vary with i % 3 and currents use value(n), so some points carry NaN or huge
        // values whenever their kind selects them.
        for (int i = 0; i < kCurvePointCount; ++i)
            r.RawCurve[i] = CurvePoint{value(n + i % 3), value(n), 0.0};
        // Each record is written in both languages, so the byte writer's label encoding and its
        // choice of mark are both compared with csvFileBytes.
        for (int offset : {kEnglishOffset, kJapaneseOffset}) {
            SetLanguageOffset(offset);
            const QStringList lines = RecordCsvLines(r);
            // ASSERT stops at the first mismatch and names the record and the language in its
            // message.
            ASSERT_EQ(RecordCsvBytes(r), csvFileBytes(lines))
                << "record " << n << " language " << offset;
        }
    }
}

TEST(RecordCsv, WrittenToConvertedFolderOrProgramFolder)
{
    TempDir dir;
    const MeasurementRecord r = loaded(RecordValues{});
    const QString converted = dir.file(QStringLiteral("out"));
    // Missing converted folder: the program folder.
    QString path = WriteRecordCsv(r, QStringLiteral("A.CSV"), converted, dir.path());
    EXPECT_EQ(path, dir.file(QStringLiteral("A.CSV")));
    const QByteArray bytes = dir.read(QStringLiteral("A.CSV"));
    EXPECT_EQ(csvLines(bytes), RecordCsvLines(r));
    // Equal counts of CRLF and of LF show that every line ends with CRLF and no bare LF appears
    // anywhere in the file.
    EXPECT_EQ(bytes.count("\r\n"), 438);
    EXPECT_EQ(bytes.count('\n'), 438);

    QDir().mkpath(converted);
    path = WriteRecordCsv(r, QStringLiteral("A.CSV"), converted, dir.path());
    EXPECT_EQ(path, QDir(converted).filePath(QStringLiteral("A.CSV")));

    // A folder that cannot be written: nothing reported as written.
    EXPECT_TRUE(WriteRecordCsv(r, QStringLiteral("x/A.CSV"), converted, dir.path()).isEmpty());
}

// The first call with the create flag writes only the header, whatever the record; each later call
// without it appends one row, and creating again truncates the file back to the header alone.
TEST(ParameterList, HeaderEndsWithCommaRowsDoNot)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("list.csv"));
    ASSERT_TRUE(WriteParameterListCsv(path, true, MeasurementRecord{}));
    RecordValues v;
    const MeasurementRecord r = loaded(v);
    ASSERT_TRUE(WriteParameterListCsv(path, false, r));
    ASSERT_TRUE(WriteParameterListCsv(path, false, r));
    const QStringList lines = csvLines(dir.read(QStringLiteral("list.csv")));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Name,Date,Time,Temperature[degC],")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Eta (stc)[%],FF(stc),")));
    // The header ends with a comma, so it has 34 commas to the rows' 33 although both name the
    // same 34 fields.
    EXPECT_EQ(lines[0].count(u','), 34);
    EXPECT_EQ(lines[1].count(u','), 33);
    EXPECT_FALSE(lines[1].endsWith(u','));
    // Numbers use the padded plain form, while the date and time follow the display locale's short
    // formats rather than the fixed patterns.
    EXPECT_EQ(lines[1], QStringLiteral("BATT No1,%1,%2, 25.5 , 100 , 10 , 10 ,Pyranometer, 7 , 1.2 , 0.002 ,-0.1 , 0.5 , "
                                       "0.001 , 1 , 1 , 800 , 45 , 5.123 , 40.5 , 150.25 , 4.75 , 31.63 , 14.2 , 0.724 , "
                                       "1000 , 25 , 6.4 , 37.6 , 185.5 , 5.9 , 31.4 , 15.1 , 0.771 ")
                            .arg(FormatShortDate(QDate(2013, 5, 21)), FormatSystemTime(QTime(14, 30, 5))));
    // Creating again starts afresh.
    ASSERT_TRUE(WriteParameterListCsv(path, true, r));
    // One line left means the earlier header and two rows were discarded, not kept ahead of the
    // new header.
    EXPECT_EQ(csvLines(dir.read(QStringLiteral("list.csv"))).size(), 1);
}

// TesterGridRows puts the header at index 0, sorts the records by number (2 and 1 become 1, 2) and
// stops at the first record with an empty number, so record 4 never appears. Each row is padded to
// kTesterColumns, which is 20 here: four values and sixteen empty fields.
TEST(TesterCsv, HeaderUnitsFollowTheLanguage)
{
    TempDir dir;
    std::vector<TesterRecord> records;
    records.push_back(QStringList{"2", "2013/05/21", "10:00:00", "120"});
    records.push_back(QStringList{"1", "2013/05/20", "09:00:00", "110"});
    records.push_back(QStringList{"", "x"});   // ends the rows
    records.push_back(QStringList{"4", "never"});
    const std::vector<QStringList> rows = TesterGridRows(records);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], QStringLiteral("1"));
    EXPECT_EQ(rows[2][0], QStringLiteral("2"));
    EXPECT_EQ(rows[1].size(), kTesterColumns);

    ASSERT_TRUE(WriteTesterCsv(dir.file(QStringLiteral("t.csv")), rows));
    const QStringList lines = csvLines(dir.read(QStringLiteral("t.csv")));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Number,Date,Time,Estimated Power[W],Test Point,Angle(Tilt.)[deg],"
                                       "Angle(Dirc.)[deg],Nominal[W],Cal[mV/kW/m^2],Er1[W/m^2],Er2[W/m^2],"
                                       "Er3[W/m^2],Er4[W/m^2],Er5[W/m^2],Er6[W/m^2],Er7[W/m^2],Er8[W/m^2],"
                                       "Er9[W/m^2],Er10[W/m^2],Er11[W/m^2]"));
    EXPECT_EQ(lines[1], QStringLiteral("1,2013/05/20,09:00:00,110") + QString(16, u','));

    // TesterCsvHeader builds the titles from the current language's texts, so this call after the
    // switch gives the Japanese header, while the file above was written with English titles.
    JapaneseTexts japanese;
    const QStringList header = TesterCsvHeader(TesterHeaders());
    EXPECT_EQ(header.join(u','), QStringLiteral("番号,日付,時間,推定発電量[W],計測回数,傾斜角[°],方位角[°],規格値[W],"
                                               "感度定数[mV/kW/m^2],日射強度1[W/m^2],日射強度2[W/m^2],日射強度3[W/m^2],"
                                               "日射強度4[W/m^2],日射強度5[W/m^2],日射強度6[W/m^2],日射強度7[W/m^2],"
                                               "日射強度8[W/m^2],日射強度9[W/m^2],日射強度10[W/m^2],日射強度11[W/m^2]"));
}

// --- Byte-order mark ---------------------------------------------------------

// Without the mark a spreadsheet program on a Japanese system reads UTF-8 as
// Shift_JIS; English files stay byte for byte as they were.
TEST(CsvByteOrderMark, OnlyFilesWithTextBeyondAsciiBeginWithTheMark)
{
    TempDir dir;
    RecordValues japaneseName;
    japaneseName.DeviceName = QStringLiteral("太陽電池");
    const MeasurementRecord ascii = loaded(RecordValues{});
    const MeasurementRecord named = loaded(japaneseName);
    const std::vector<TesterRecord> testerRecords{QStringList{"1", "2013/05/20", "09:00:00", "110"}};
    // JapaneseTexts switches to Japanese on construction, so the English round sets the offset
    // back at once; each round still ends with English restored.
    for (const bool japanese : {false, true}) {
        JapaneseTexts restoresEnglish;
        if (!japanese)
            SetLanguageOffset(kEnglishOffset);
        SCOPED_TRACE(japanese ? "Japanese" : "English");
        // Each case writes its file and then reads back its bytes, the comma operator ordering the
        // two. WriteRecordCsv gets no converted folder, so it writes into the program folder, and
        // its returned path gives the file name to read. The ASCII record is marked only when its
        // labels are Japanese, while the record with a Japanese name is always marked.
        const struct { QString name; QByteArray bytes; bool marked; } cases[] = {
            {"record", dir.read(QFileInfo(WriteRecordCsv(ascii, "a.csv", {}, dir.path())).fileName()), japanese},
            {"named record", dir.read(QFileInfo(WriteRecordCsv(named, "n.csv", {}, dir.path())).fileName()), true},
            {"tester", (WriteTesterCsv(dir.file("t.csv"), TesterGridRows(testerRecords)), dir.read("t.csv")), japanese},
            {"list", (WriteParameterListCsv(dir.file("l.csv"), true, ascii), dir.read("l.csv")), japanese},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name.toStdString());
            ASSERT_FALSE(c.bytes.isEmpty());
            EXPECT_EQ(c.bytes.startsWith(kBom), c.marked);
            // The mark may appear only as the first three bytes, never again inside the file.
            EXPECT_FALSE(c.bytes.mid(3).contains(kBom));
            if (!c.marked)
                EXPECT_EQ(c.bytes, QString::fromUtf8(c.bytes).toLatin1());   // pure ASCII
        }
        if (!japanese)   // the English file of an ASCII record starts with its first line
            EXPECT_EQ(dir.read("a.csv").left(14), QByteArray("Name,BATT No1\r"));
    }
}

// Once an appended row goes beyond ASCII, the whole file gets the mark in front, with the earlier
// bytes unchanged after it; later rows, ASCII or not, add no second mark.
TEST(CsvByteOrderMark, ARowBeyondAsciiPutsTheMarkInFrontOfTheWholeList)
{
    TempDir dir;
    const QString path = dir.file("list.csv");
    RecordValues japaneseName;
    japaneseName.DeviceName = QStringLiteral("太陽電池");
    const MeasurementRecord ascii = loaded(RecordValues{});
    const MeasurementRecord named = loaded(japaneseName);
    ASSERT_TRUE(WriteParameterListCsv(path, true, ascii));
    ASSERT_TRUE(WriteParameterListCsv(path, false, ascii));
    const QByteArray before = dir.read("list.csv");
    EXPECT_FALSE(before.startsWith(kBom));
    ASSERT_TRUE(WriteParameterListCsv(path, false, named));
    ASSERT_TRUE(WriteParameterListCsv(path, false, named));
    ASSERT_TRUE(WriteParameterListCsv(path, false, ascii));
    const QByteArray after = dir.read("list.csv");
    EXPECT_TRUE(after.startsWith(kBom + before));   // the earlier rows as they were
    EXPECT_EQ(after.count(kBom), 1);
    const QStringList lines = csvLines(after);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("太陽電池,")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("太陽電池,")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("BATT No1,")));

    // A list an older program wrote in Shift_JIS becomes UTF-8 with the mark,
    // its rows kept; a new list of a Japanese name alone gets the mark too.
    dir.write("old.csv", QStringEncoder("Shift_JIS").encode(QStringLiteral("名称,日付\r\n屋上,x\r\n")));
    ASSERT_TRUE(WriteParameterListCsv(dir.file("old.csv"), false, named));
    // The two Shift_JIS lines are read back as text and kept, and the new row is added after them.
    const QStringList old = csvLines(dir.read("old.csv"));
    ASSERT_EQ(old.size(), 3);
    EXPECT_EQ(old[1], QStringLiteral("屋上,x"));
    EXPECT_TRUE(dir.read("old.csv").startsWith(kBom));
    // With the create flag off and no file present, no header is written, so the file starts with
    // the mark and then the row itself.
    ASSERT_TRUE(WriteParameterListCsv(dir.file("new.csv"), false, named));
    EXPECT_TRUE(dir.read("new.csv").startsWith(kBom + QStringLiteral("太陽電池,").toUtf8()));
}

// The office opens a Japanese CSV with its labels and name as written; the
// mark does not end up in the first cell.
TEST(CsvByteOrderMark, TheOfficeReadsTheLabelsOfAJapaneseCsv)
{
    // Needs an installed office suite to open the file; without one the test is skipped, not
    // failed.
    if (!test::OfficeInstalled())
        GTEST_SKIP() << "no office installed";
    TempDir dir;
    RecordValues v;
    v.DeviceName = QStringLiteral("太陽電池Ａ");
    const MeasurementRecord r = loaded(v);
    JapaneseTexts japanese;
    const QString csv = WriteRecordCsv(r, "ja.csv", {}, dir.path());
    ASSERT_TRUE(dir.read("ja.csv").startsWith(kBom));
    const test::SheetCells sheet = test::ReadCsvThroughOffice(csv);
    EXPECT_EQ(sheet.cell("A1"), QStringLiteral("名称"));
    EXPECT_EQ(sheet.cell("B1"), QStringLiteral("太陽電池Ａ"));
    EXPECT_EQ(sheet.cell("A4"), QStringLiteral("気温[℃]"));
    EXPECT_EQ(sheet.cell("A36"), QStringLiteral("電圧[V]"));
    EXPECT_EQ(sheet.cell("B36"), QStringLiteral("電流[A]"));
    // Sheet rows count from 1, so line index 36, the first curve point, is row 37; its second
    // field is the current 5.123.
    EXPECT_EQ(sheet.cell("B37").toDouble(), 5.123);
}

// --- Convert ---------------------------------------------------------------

namespace {

// Sets up a data folder holding three records numbered 7, 8 and 9 with distinct names and
// temperatures, plus an output folder. ScanDataFolder then fills the index and the selection
// flags, which start with nothing selected. Selected-data files are named from Prefix and the data
// file's base name, and the parameter list from the picker time.
struct ConvertFolder {
    TempDir dir;
    DataIndex index;
    SelectionFlags flags;
    ConvertContext context;

    ConvertFolder()
    {
        QDir(dir.path()).mkdir(QStringLiteral("data"));
        QDir(dir.path()).mkdir(QStringLiteral("out"));
        context.DataFolder = dir.file(QStringLiteral("data"));
        context.ConvertedFolder = dir.file(QStringLiteral("out"));
        context.ProgramFolder = dir.path();
        context.Prefix = QStringLiteral("ABC");
        context.PickerValue = QDateTime(QDate(2013, 5, 21), QTime(9, 8, 7));
        for (int n : {7, 8, 9}) {
            RecordValues v;
            v.DataNumber = n;
            v.DeviceName = QStringLiteral("Module %1").arg(n);
            v.AirTemperature = 20 + n;
            test::WriteDataFileFixture(context.DataFolder, v);
        }
        ScanDataFolder(context.DataFolder, index, flags);
    }
    QString out(const QString &name) const { return QDir(context.ConvertedFolder).filePath(name); }
};

}  // namespace

// Flags 0 and 2 select records 7 and 9 in index order. OnFileWritten is called for each file in
// the order written, and the result lists the same paths.
TEST(Convert, SelectedDataWritesOneCsvPerSelectedRecord)
{
    ConvertFolder f;
    ASSERT_EQ(f.index.size(), 3);
    f.flags.set(0, true);
    f.flags.set(2, true);
    QStringList shown;
    f.context.OnFileWritten = [&shown](const QString &p) { shown << p; };
    MeasurementRecord record;
    const ConvertResult r = ConvertSelectedData(f.index, f.flags, f.context, record);
    EXPECT_TRUE(r.ok());
    const QStringList expected{f.out("ABC20130521143005007.CSV"), f.out("ABC20130521143005009.CSV")};
    EXPECT_EQ(r.WrittenPaths, expected);
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(QFile::exists(f.out("ABC20130521143005008.CSV")));
    // Each selected record is loaded into the caller's record in turn, so afterwards it holds the
    // last one.
    EXPECT_EQ(record.DataNumber, 9);   // the current record is the last one loaded

    // CsvExtension replaces the extension, and a converted folder that does not exist sends the
    // files to the program folder.
    f.context.CsvExtension = QStringLiteral("txt");
    f.context.ConvertedFolder = f.dir.file(QStringLiteral("gone"));
    EXPECT_EQ(ConvertSelectedData(f.index, f.flags, f.context, record).WrittenPaths.value(0),
              f.dir.file(QStringLiteral("ABC20130521143005007.txt")));
}

TEST(Convert, RecordThatFailsToLoadIsSkippedAndNamed)
{
    ConvertFolder f;
    // Damage the middle record after indexing: it is listed but cannot load.
    QFile damaged(QDir(f.context.DataFolder).filePath(QStringLiteral("20130521143005008.VDF")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is damaged after ScanDataFolder has run, so it stays in the index, but its
    // unreadable time makes it fail to load.
    damaged.write("VT-27 Data File\r\n0,No,8\r\n1,Date,2013/05/21\r\n2,Time,bad\r\n");
    damaged.close();
    for (int k = 0; k < 3; ++k)
        f.flags.set(k, true);
    MeasurementRecord record;
    ConvertResult r = ConvertSelectedData(f.index, f.flags, f.context, record);
    // A failed record is named by its file name alone and produces no CSV; the records around it
    // are still written.
    EXPECT_EQ(r.FailedFiles, QStringList{"20130521143005008.VDF"});
    EXPECT_EQ(r.WrittenPaths.size(), 2);
    EXPECT_FALSE(QFile::exists(f.out("ABC20130521143005008.CSV")));
    QFile last(f.out("ABC20130521143005009.CSV"));
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_TRUE(last.readLine().startsWith("Name,Module 9"));

    // The parameter list skips the same record, leaving the header and two rows in index order.
    r = ConvertParameterList(f.index, f.flags, f.context, record);
    EXPECT_EQ(r.FailedFiles, QStringList{"20130521143005008.VDF"});
    QFile list(f.out("CHARA20130521090807.CSV"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QStringList lines = csvLines(list.readAll());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Module 7,")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Module 9,")));
}

TEST(Convert, ParameterListHasHeaderAndOneRowPerSelectedRecord)
{
    ConvertFolder f;
    MeasurementRecord record;
    // Nothing selected: only the header.
    ConvertResult r = ConvertParameterList(f.index, f.flags, f.context, record);
    EXPECT_EQ(r.WrittenPaths, QStringList{f.out("CHARA20130521090807.CSV")});
    QFile list(f.out("CHARA20130521090807.CSV"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(csvLines(list.readAll()), QStringList{ParameterListHeader()});
    list.close();

    for (int k = 0; k < 3; ++k)
        f.flags.set(k, true);
    r = ConvertParameterList(f.index, f.flags, f.context, record);
    EXPECT_TRUE(r.ok());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QStringList lines = csvLines(list.readAll());
    ASSERT_EQ(lines.size(), 4);
    // In the file written by the Convert command, as in WriteParameterListCsv, only the header
    // ends with a comma.
    EXPECT_TRUE(lines[0].endsWith(u','));
    for (int k = 1; k <= 3; ++k) {
        EXPECT_FALSE(lines[k].endsWith(u',')) << k;
        EXPECT_TRUE(lines[k].startsWith(QStringLiteral("Module %1,").arg(6 + k))) << k;
    }
    // The CSV name is the prefix, the data file's name without its extension, and the given
    // extension.
    EXPECT_EQ(SelectedDataCsvName(QStringLiteral("P"), QStringLiteral("20130521143005007.VDF"), QStringLiteral("CSV")),
              QStringLiteral("P20130521143005007.CSV"));
}
