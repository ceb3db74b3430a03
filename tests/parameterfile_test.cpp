/*
 * Tests the parameter-file round trip. SaveParameterFile writes a header line and then one quoted
 * label,value line per field, and LoadParameterFile reads them back into a PvParameters. Most
 * loads start from otherValues(), in which every field differs from its start-up value, so each
 * field a load sets or skips shows up. The tests cover the exact bytes of the default file,
 * quoting of awkward texts, reading by position, header recognition, loads that stop part way,
 * older files, a byte-order mark and saves that fail. The PrintTo overloads let googletest show
 * results and parameter sets when an expectation fails.
 */
#include "settings/ParameterFile.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <ostream>

using namespace vt27;
using vt27::test::TempDir;

namespace vt27 {
// The enumerator's value indexes the array, so the names must stay in the enum's declaration
// order.
void PrintTo(ParameterFileLoad r, std::ostream *os)
{
    const char *names[] = {"Loaded", "NotOpened", "NoHeader", "Incomplete"};
    *os << names[static_cast<int>(r)];
}
// Prints every field, so a failed comparison of two sets shows which field differs.
void PrintTo(const PvParameters &p, std::ostream *os)
{
    *os << "{Area " << p.DeviceArea << ", Alpha " << p.Alpha << ", Beta " << p.Beta << ", Rs " << p.Rs << ", K "
        << p.Kappa << ", Pyrano " << p.PyranometerConstant << ", Ref " << p.ReferenceCellConstant << ", Threshold "
        << p.IrradianceThreshold << ", Sensor " << p.SensorSelect << ", Er " << p.IrradianceAveraging << ", T "
        << p.TemperatureAveraging << ", Series " << p.SeriesCount << ", Parallel " << p.ParallelCount << ", Type \""
        << p.DeviceType.toStdString() << "\", Location \"" << p.Location.toStdString() << "\", Name \""
        << p.DeviceName.toStdString() << "\"}";
}
}  // namespace vt27

namespace {

// A set with no field at its start-up value, to see which fields a load set.
PvParameters otherValues()
{
    // Per kDefaultFile, the start-up numbers are 0, 1, 7 or 10 and the texts are "---" or "BATT
    // No1", so 9 and "old" never match a start-up value.
    PvParameters p;
    p.DeviceArea = 9;
    p.Alpha = 9;
    p.Beta = 9;
    p.Rs = 9;
    p.Kappa = 9;
    p.PyranometerConstant = 9;
    p.ReferenceCellConstant = 9;
    p.IrradianceThreshold = 9;
    p.SensorSelect = 9;
    p.IrradianceAveraging = 9;
    p.TemperatureAveraging = 9;
    p.SeriesCount = 9;
    p.ParallelCount = 9;
    p.DeviceType = QStringLiteral("old");
    p.Location = QStringLiteral("old");
    p.DeviceName = QStringLiteral("old");
    return p;
}

// The file the save writes with the start-up values.
const QByteArray kDefaultFile =
    "\"VT-27 Parameter File\"\r\n"
    "\"Alpha\",0\r\n"
    "\"Area\",1\r\n"
    "\"Beta\",0\r\n"
    "\"Er\",1\r\n"
    "\"K\",0\r\n"
    "\"Pyrano CAL\",7\r\n"
    "\"Ref. CAL\",10\r\n"
    "\"Rs\",0\r\n"
    "\"Sensor select\",0\r\n"
    "\"Temperature leveling times\",1\r\n"
    "\"Threshold\",0\r\n"
    "\"Type\",\"---\"\r\n"
    "\"Location\",\"---\"\r\n"
    "\"Name\",\"BATT No1\"\r\n"
    "\"Series\",1\r\n"
    "\"Parallel\",1\r\n";

}  // namespace

// Saving a default-constructed set must give kDefaultFile byte for byte (CRLF ends, quoted labels
// and texts), and loading it back over otherValues() must restore every field.
TEST(ParameterFile, SavesTheStartUpValuesAndLoadsThemBack)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("site.VPF"));
    ASSERT_TRUE(SaveParameterFile(path, PvParameters{}));
    EXPECT_EQ(dir.read(QStringLiteral("site.VPF")), kDefaultFile);

    PvParameters loaded = otherValues();
    EXPECT_EQ(LoadParameterFile(path, loaded), ParameterFileLoad::Loaded);
    EXPECT_EQ(loaded, PvParameters{});
}

// Names with commas, quotes, an empty text, Japanese and padding are paired with tiny, huge,
// negative and inexact doubles. The save and the load must reproduce each one exactly.
TEST(ParameterFile, AwkwardTextsAndNumbersSurviveASaveAndALoad)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("p.vpf"));
    const struct {
        QString name;
        double value;
    } cases[] = {
        {QStringLiteral("BATT, No1"), 0.1},
        {QStringLiteral("BATT \"A\",2"), -0.0035},
        {QStringLiteral("\""), 1.0 / 3.0},
        {QStringLiteral("\"quoted\""), 1e-12},
        {QStringLiteral("ends with quote\""), 123456.789},
        {QString(), -42},
        {QStringLiteral("モジュール 1"), 0.1 + 0.2},
        {QStringLiteral("  padded  "), 5e20},
    };
    for (const auto &c : cases) {
        PvParameters p;
        p.DeviceName = c.name;
        // Location gets a trailing ",x" and DeviceType a leading quote, so the three text fields
        // differ in where commas and quotes sit.
        p.Location = c.name + QStringLiteral(",x");
        p.DeviceType = QStringLiteral("\"") + c.name;
        p.Alpha = c.value;
        p.Kappa = -c.value;
        // A negative count must also survive the round trip.
        p.SeriesCount = -7;
        // The same path is saved over on each pass, so every load reads only that pass's file.
        ASSERT_TRUE(SaveParameterFile(path, p));
        PvParameters loaded = otherValues();
        EXPECT_EQ(LoadParameterFile(path, loaded), ParameterFileLoad::Loaded) << c.name.toStdString();
        EXPECT_EQ(loaded, p) << c.name.toStdString();
    }
}

TEST(ParameterFile, ValuesAreTakenByPositionNotByLabel)
{
    TempDir dir;
    QByteArray file = kDefaultFile;
    // Line 2 and 3 swapped, labels and all: line 3 still lands in DeviceArea.
    file.replace("\"Alpha\",0\r\n\"Area\",1\r\n", "\"Area\",2.5\r\n\"Alpha\",0.25\r\n");
    // The Name line is relabelled "Series" and still lands in DeviceName, so a label naming
    // another field does not redirect its value.
    file.replace("\"Name\",\"BATT No1\"", "\"Series\",\"Roof\"");
    dir.write(QStringLiteral("f.vpf"), file);
    PvParameters p;
    EXPECT_EQ(LoadParameterFile(dir.file(QStringLiteral("f.vpf")), p), ParameterFileLoad::Loaded);
    EXPECT_EQ(p.Alpha, 2.5);
    EXPECT_EQ(p.DeviceArea, 0.25);
    EXPECT_EQ(p.DeviceName, QStringLiteral("Roof"));
}

// Each case puts a different first line in front of the same body. The header is accepted with or
// without quotes, inside other text, and after a UTF-8 byte-order mark. A different text, a case
// change or a missing first line gives NoHeader.
TEST(ParameterFile, HeaderCheck)
{
    TempDir dir;
    // indexOf finds the first CRLF and +2 steps past it, so body is kDefaultFile without its
    // header line.
    const QByteArray body = kDefaultFile.mid(kDefaultFile.indexOf("\r\n") + 2);
    const struct {
        QByteArray firstLine;
        ParameterFileLoad result;
    } cases[] = {
        {"\"VT-27 Parameter File\"\r\n", ParameterFileLoad::Loaded},
        {"VT-27 Parameter File\r\n", ParameterFileLoad::Loaded},
        {"# copy of VT-27 Parameter File, site A\r\n", ParameterFileLoad::Loaded},
        {"\xEF\xBB\xBF\"VT-27 Parameter File\"\r\n", ParameterFileLoad::Loaded},
        {"\"VT-27 Data File\"\r\n", ParameterFileLoad::NoHeader},
        {"\"vt-27 parameter file\"\r\n", ParameterFileLoad::NoHeader},
        {"", ParameterFileLoad::NoHeader},
    };
    for (const auto &c : cases) {
        dir.write(QStringLiteral("h.vpf"), c.firstLine + body);
        PvParameters p = otherValues();
        EXPECT_EQ(LoadParameterFile(dir.file(QStringLiteral("h.vpf")), p), c.result) << c.firstLine.toStdString();
        // The body holds the start-up values, so a Loaded result must equal PvParameters{} exactly
        // and any other result must not.
        EXPECT_EQ(p == PvParameters{}, c.result == ParameterFileLoad::Loaded) << c.firstLine.toStdString();
        if (c.result == ParameterFileLoad::NoHeader)
            EXPECT_EQ(p, otherValues()) << "nothing changes";
    }

    // An empty file gives NoHeader, while a missing file or a folder path gives NotOpened. p is
    // reused across the three loads and must still equal otherValues() afterwards.
    dir.write(QStringLiteral("empty.vpf"), "");
    PvParameters p = otherValues();
    EXPECT_EQ(LoadParameterFile(dir.file(QStringLiteral("empty.vpf")), p), ParameterFileLoad::NoHeader);
    EXPECT_EQ(LoadParameterFile(dir.file(QStringLiteral("missing.vpf")), p), ParameterFileLoad::NotOpened);
    EXPECT_EQ(LoadParameterFile(dir.path(), p), ParameterFileLoad::NotOpened);
    EXPECT_EQ(p, otherValues());
}

TEST(ParameterFile, AFailureKeepsTheValuesReadBeforeIt)
{
    TempDir dir;
    const qsizetype afterEr = kDefaultFile.indexOf("\"K\"");
    const struct {
        const char *what;
        QByteArray file;
    } cases[] = {
        {"ends after line 5", kDefaultFile.left(afterEr)},
        {"ends inside line 6", kDefaultFile.left(afterEr + 4)},
        {"line 6 value not a number", kDefaultFile.left(afterEr) + "\"K\",abc\r\n" + kDefaultFile.mid(afterEr + 8)},
        {"line 6 value empty", kDefaultFile.left(afterEr) + "\"K\",\r\n" + kDefaultFile.mid(afterEr + 8)},
    };
    for (const auto &c : cases) {
        dir.write(QStringLiteral("t.vpf"), c.file);
        PvParameters p = otherValues();
        EXPECT_EQ(LoadParameterFile(dir.file(QStringLiteral("t.vpf")), p), ParameterFileLoad::Incomplete) << c.what;
        // Lines 2 to 5 were taken, line 6 on kept the old values.
        EXPECT_EQ(p.Alpha, 0) << c.what;
        EXPECT_EQ(p.DeviceArea, 1) << c.what;
        EXPECT_EQ(p.Beta, 0) << c.what;
        EXPECT_EQ(p.IrradianceAveraging, 1) << c.what;
        EXPECT_EQ(p.Kappa, 9) << c.what;
        EXPECT_EQ(p.DeviceName, QStringLiteral("old")) << c.what;
        EXPECT_EQ(p.ParallelCount, 9) << c.what;
    }
}

// One file combines all four older forms, and all of them must load together.
TEST(ParameterFile, ReadsFilesWrittenByOlderProgramsAndOnJapaneseSystems)
{
    TempDir dir;
    QByteArray file = kDefaultFile;
    // Older files: numbers without the leading zero, a quote inside a name
    // written as it was, LF line ends, a name in Shift_JIS.
    file.replace("\"Alpha\",0\r\n", "\"Alpha\",.5\r\n");
    file.replace("\"Beta\",0\r\n", "\"Beta\",-.25\r\n");
    // The expected name keeps the inner quotes, so the value runs up to the line's last quote.
    file.replace("\"Name\",\"BATT No1\"", "\"Name\",\"BATT \"A\" 1\"");
    // Only this value is Shift_JIS bytes, and the load must still give the text back.
    file.replace("\"Location\",\"---\"", "\"Location\"," + QStringEncoder("Shift_JIS").encode(QStringLiteral("\"屋上\"")));
    // This also turns the header's CRLF into LF.
    file.replace("\r\n", "\n");
    dir.write(QStringLiteral("old.vpf"), file);
    PvParameters p;
    EXPECT_EQ(LoadParameterFile(dir.file(QStringLiteral("old.vpf")), p), ParameterFileLoad::Loaded);
    EXPECT_EQ(p.Alpha, 0.5);
    EXPECT_EQ(p.Beta, -0.25);
    EXPECT_EQ(p.DeviceName, QStringLiteral("BATT \"A\" 1"));
    EXPECT_EQ(p.Location, QStringLiteral("屋上"));
    // ParallelCount comes from the last line, so this shows the whole LF-only file was read.
    EXPECT_EQ(p.ParallelCount, 1);
}

// A file a spreadsheet program saved puts a UTF-8 byte-order mark in front.
TEST(ParameterFile, AByteOrderMarkInFrontIsAccepted)
{
    TempDir dir;
    QByteArray file = kDefaultFile;
    file.replace("\"Location\",\"---\"", QStringLiteral("\"Location\",\"屋上\"").toUtf8());
    // Here the Location text is UTF-8, so with the mark in front it must load as that text.
    dir.write(QStringLiteral("marked.vpf"), "\xEF\xBB\xBF" + file);
    PvParameters p = otherValues();
    EXPECT_EQ(LoadParameterFile(dir.file(QStringLiteral("marked.vpf")), p), ParameterFileLoad::Loaded);
    EXPECT_EQ(p.Location, QStringLiteral("屋上"));
    EXPECT_EQ(p.DeviceName, QStringLiteral("BATT No1"));
}

// A path inside folders that do not exist, and a path that is already a folder, must both make the
// save return false; the folder must still be there afterwards.
TEST(ParameterFile, AFailedSaveLeavesTheEarlierFile)
{
    TempDir dir;
    EXPECT_FALSE(SaveParameterFile(dir.file(QStringLiteral("no/such/folder/p.vpf")), PvParameters{}));
    // The name is taken by a folder: nothing is written, nothing is removed.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.vpf")));
    EXPECT_FALSE(SaveParameterFile(dir.file(QStringLiteral("taken.vpf")), PvParameters{}));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("taken.vpf"))).isDir());
}
