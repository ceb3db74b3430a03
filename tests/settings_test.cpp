/*
 * Checks how settings are loaded from and saved to the VT27.INI file in a temporary program
 * folder, comparing both the Settings values and the exact bytes left on disk. The SettingsFile
 * fixture writes raw bytes, loads them through LoadSettings, and reads the result back either as
 * text lines (entries) or through a fresh ProfileFile parse (stored). Loading moves the process's
 * current directory, so the fixture records it in SetUp and restores it in TearDown. Later cases
 * drive ProfileFile directly with loadBytes, setValue and toBytes, repeating the round trip to
 * check that the output settles. One case also runs the built tool's settings command.
 */
#include "settings/Settings.h"
#include "settings/ProfileFile.h"
#include "common/AppTables.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <functional>
#include <gtest/gtest.h>

using namespace vt27;
using vt27::test::TempDir;

namespace {

// Each test gets its own program folder; loading moves the current
// directory, so it is put back afterwards.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { m_cwd = QDir::currentPath(); }
    void TearDown() override { QDir::setCurrent(m_cwd); }

    QString home() const { return m_home.path(); }
    // Writes the bytes as given, with no line-end change, unlike loadFrom.
    void writeIni(const QByteArray &bytes) const { m_home.write(QStringLiteral("VT27.INI"), bytes); }
    QByteArray ini() const { return m_home.read(QStringLiteral("VT27.INI")); }

    // Loads a file holding `lines` (LF line ends are turned into CRLF).
    Settings loadFrom(const QByteArray &lines)
    {
        QByteArray bytes = lines;
        // Every LF becomes CRLF, so the input must use bare LF only; a CRLF already present would
        // turn into CR CR LF.
        bytes.replace("\n", "\r\n");
        writeIni(bytes);
        return load();
    }
    Settings load()
    {
        // A failed load is recorded as a test failure, but the Settings are still returned so the
        // later checks run on the defaults.
        Settings s;
        EXPECT_TRUE(LoadSettings(s, home()));
        return s;
    }
    // The file's sections and keys as "[Section]" and "key=value" lines,
    // blank lines left out.
    QStringList entries() const
    {
        QStringList out;
        // The split is on CRLF only, so a line ending in a bare LF would stay joined to the next
        // one.
        for (const QString &line : QString::fromUtf8(ini()).split(QStringLiteral("\r\n")))
            if (!line.isEmpty())
                out << line;
        return out;
    }
    std::optional<QString> stored(const QString &section, const QString &key) const
    {
        // A fresh parse of the file on disk shows what was written, not what the Settings hold;
        // nullopt means the key is absent.
        ProfileFile f;
        f.loadBytes(ini());
        return f.value(section, key);
    }

    TempDir m_home;
    QString m_cwd;
};

QByteArray toShiftJis(const QString &text)
{
    // Builds bytes in the Shift_JIS encoding that some settings files use, so that decoding can be
    // checked.
    QStringEncoder enc("Shift_JIS");
    return enc.encode(text);
}

}  // namespace

TEST_F(SettingsFile, FirstStartCreatesExactlyThePersistedKeysInOrder)
{
    // With no file present, the load writes a complete one.
    const Settings s = load();
    const QString h = home();
    // The whole file, in order, with no key besides these; the folders default to the program
    // folder and the times come from the locale-dependent helpers.
    const QStringList expected = {
        "[Communication]", "Port Number=1",
        "[Folder]", "Data=" + h, "Slit=" + h, "Extension=CSV", "Prefix String=",
        "[Auto Measurement]", "Flag=0", "Beginning time=" + DefaultStartTimeText(),
        "End time=" + DefaultEndTimeText(), "Interval=" + DefaultIntervalText(),
        "[Color]", "I-V(Raw)=0", "P-V(Raw)=65280", "I-V(Cnv)=65535", "P-V(Cnv)=255", "I-T=16776960",
        "V-T=16711935", "Diff=16711680", "Irr-Voc=0", "Irr-Isc=65280", "Irr-Pmax=65535", "Irr-FF=255",
        "[Parameter]", "Auto CSV=1", "SU=1", "Range=0", "VRange=1000", "IRange=30",
    };
    EXPECT_EQ(entries(), expected);
    // No blank line is written, and every LF belongs to a CRLF.
    EXPECT_FALSE(ini().contains("\n\n")) << "every line ends with CRLF";
    EXPECT_EQ(ini().count("\n"), ini().count("\r\n"));

    // The times are the system's format (en_US in tests: no leading zero).
    EXPECT_EQ(DefaultStartTimeText(), QStringLiteral("6:00:00 AM"));
    EXPECT_TRUE(s.UseBuiltInLogo);
    EXPECT_EQ(s.LogFolder, h);
    // Curve colours 7 and 12 have no key in [Color] (Diff is 6, and Irr-Voc to Irr-FF are 8 to
    // 11), and after the load they hold 0, not their defaults.
    CurveColourTable colours = kDefaultCurveColors;
    colours[7] = colours[12] = 0;
    EXPECT_EQ(s.CurveColors, colours);
}

TEST_F(SettingsFile, ASecondLoadAndSaveChangesNothing)
{
    // The first load creates the file; a second load, and then a save of what it read, must both
    // leave it byte for byte the same.
    load();
    const QByteArray first = ini();
    Settings s = load();
    EXPECT_EQ(ini(), first);
    EXPECT_TRUE(SaveSettings(s, home()));
    EXPECT_EQ(ini(), first);
}

TEST_F(SettingsFile, MissingEmptyAndOddValues)
{
    // Each case loads a file holding one key and reads one setting back; an empty number keeps its
    // default, empty text such as Extension stays empty, and section and key names match in any
    // case, as [color] and irr-ff show.
    const struct {
        const char *file;
        std::function<QString(const Settings &)> get;
        QString expected;
    } cases[] = {
        {"[Communication]\nPort Number=\n", [](auto &s) { return QString::number(s.PortNumber); }, "1"},
        {"[Communication]\nPort Number=7abc\n", [](auto &s) { return QString::number(s.PortNumber); }, "7"},
        {"[Communication]\nPort Number=2.5\n", [](auto &s) { return QString::number(s.PortNumber); }, "2"},
        // Cut to 7 characters first: "0000000".
        {"[Communication]\nPort Number=00000000042\n", [](auto &s) { return QString::number(s.PortNumber); }, "0"},
        // Too large for the setting: the read fails and the start value stays.
        {"[Communication]\nPort Number=99999\n", [](auto &s) { return QString::number(s.PortNumber); }, "1"},
        {"[Folder]\nExtension=\n", [](auto &s) { return s.CsvExtension; }, ""},
        {"[Folder]\nExtension=txt\n", [](auto &s) { return s.CsvExtension; }, "txt"},
        {"[Auto Measurement]\nFlag=\n", [](auto &s) { return QString::number(s.AutoMode); }, "0"},
        {"[Auto Measurement]\nFlag=1\n", [](auto &s) { return QString::number(s.AutoMode); }, "1"},
        {"[Auto Measurement]\nBeginning time=\n", [](auto &s) { return s.StartTime; }, DefaultStartTimeText()},
        {"[Auto Measurement]\nEnd time=19:30:00\n", [](auto &s) { return s.EndTime; }, "19:30:00"},
        {"[Auto Measurement]\nInterval=\n", [](auto &s) { return s.IntervalTime; }, DefaultIntervalText()},
        {"[Color]\nI-T=\n", [](auto &s) { return QString::number(s.CurveColors[4]); }, "16776960"},
        {"[Color]\nI-T=255\n", [](auto &s) { return QString::number(s.CurveColors[4]); }, "255"},
        {"[Color]\nI-T=red\n", [](auto &s) { return QString::number(s.CurveColors[4]); }, "0"},
        {"[color]\nirr-ff=65280\n", [](auto &s) { return QString::number(s.CurveColors[11]); }, "65280"},
        {"[Parameter]\nAuto CSV=\n", [](auto &s) { return QString::number(s.AutoCsv); }, "1"},
        {"[Parameter]\nAuto CSV=0\n", [](auto &s) { return QString::number(s.AutoCsv); }, "0"},
        {"[Parameter]\nSU=5\n", [](auto &s) { return QString::number(s.UseSensorUnit); }, "1"},
        {"[Parameter]\nSU=abc\n", [](auto &s) { return QString::number(s.UseSensorUnit); }, "1"},
        {"[Parameter]\nSU=\n", [](auto &s) { return QString::number(s.UseSensorUnit); }, "1"},
        {"[Parameter]\nSU=0\n", [](auto &s) { return QString::number(s.UseSensorUnit); }, "0"},
        {"[Parameter]\nRange=5\n", [](auto &s) { return QString::number(s.ManualRange); }, "0"},
        {"[Parameter]\nRange=1\n", [](auto &s) { return QString::number(s.ManualRange); }, "1"},
        {"[Parameter]\nRange=abc\n", [](auto &s) { return QString::number(s.ManualRange); }, "0"},
        {"[Parameter]\nVRange=\n", [](auto &s) { return s.VoltageRangeText; }, "1000"},
        {"[Parameter]\nVRange=600\n", [](auto &s) { return s.VoltageRangeText; }, "600"},
        {"[Parameter]\nIRange=\n", [](auto &s) { return s.CurrentRangeText; }, "30"},
        {"[Parameter]\nCMD Log=2\n", [](auto &s) { return QString::number(s.CommandLog); }, "2"},
        {"[Parameter]\nCMD Log=\n", [](auto &s) { return QString::number(s.CommandLog); }, "0"},
        // Blanks around a value and enclosing quotes are not part of it.
        {"[Parameter]\nVRange=  100  \n", [](auto &s) { return s.VoltageRangeText; }, "100"},
        {"[Folder]\nPrefix String=\"AB \"\n", [](auto &s) { return s.FilePrefix; }, "AB "},
    };
    // Numbers come from their leading digits after the cut ("7abc" gives 7, "2.5" gives 2); a
    // colour that is not a number gives 0 but an empty one keeps the default; SU is 0 only for
    // "0", and Range is 1 only for "1".
    for (const auto &c : cases) {
        const Settings s = loadFrom(c.file);
        EXPECT_EQ(c.get(s), c.expected) << c.file;
    }
}

TEST_F(SettingsFile, OverlongValuesAreCutAndWrittenBackCut)
{
    // The limits shown here: Extension and VRange keep 7 characters, Prefix String and Beginning
    // time keep 31; e.g. 40 'p' become 31 and "123456789" becomes "1234567".
    const Settings s = loadFrom("[Folder]\nExtension=ABCDEFGHIJ\nPrefix String=" + QByteArray(40, 'p')
                                + "\n[Auto Measurement]\nBeginning time=" + QByteArray(40, 't')
                                + "\n[Parameter]\nVRange=123456789\n");
    EXPECT_EQ(s.CsvExtension, QStringLiteral("ABCDEFG"));
    EXPECT_EQ(s.FilePrefix, QString(31, u'p'));
    EXPECT_EQ(s.StartTime, QString(31, u't'));
    EXPECT_EQ(s.VoltageRangeText, QStringLiteral("1234567"));
    // The cut values, not the long ones, are what the file holds after the load.
    EXPECT_EQ(stored("Folder", "Extension"), QStringLiteral("ABCDEFG"));
    EXPECT_EQ(stored("Folder", "Prefix String"), QString(31, u'p'));
    EXPECT_EQ(stored("Parameter", "VRange"), QStringLiteral("1234567"));
}

TEST_F(SettingsFile, LogoVariantsAndTheKeysNeverWritten)
{
    // An absent Logo key means the built-in logo; any value present, even an empty one or
    // "default", is taken as a logo file name just as written.
    const struct {
        const char *line;
        bool builtIn;
        QString file;
    } cases[] = {
        {"", true, ""},
        {"Logo=default\n", false, "default"},
        {"Logo=\n", false, ""},
        {"Logo=default2\n", false, "default2"},
        {"Logo=/pictures/site.gif\n", false, "/pictures/site.gif"},
    };
    for (const auto &c : cases) {
        // Each file also holds Log and CMD Log, which the load reads but never writes.
        const QByteArray file = "[Folder]\n" + QByteArray(c.line) + "Log=/var/log/vt27-missing\n"
                                + "[Parameter]\nCMD Log=2\n";
        const Settings s = loadFrom(file);
        EXPECT_EQ(s.UseBuiltInLogo, c.builtIn) << c.line;
        EXPECT_EQ(s.LogoFile, c.file) << c.line;
        EXPECT_EQ(s.CommandLog, 2);
        // Logo, Log and CMD Log stay exactly as the file had them.
        const QString text = QString::fromUtf8(ini());
        // The saved file names Logo only when the input did, and then keeps the same line, trimmed
        // and ending in CRLF.
        EXPECT_EQ(text.contains(QStringLiteral("Logo")), QByteArray(c.line).contains("Logo")) << c.line;
        if (*c.line)
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.line).trimmed() + QStringLiteral("\r\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Log=/var/log/vt27-missing\r\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("CMD Log=2\r\n")));
    }
}

TEST_F(SettingsFile, CommandLogChangedInMemoryIsNotWritten)
{
    // The first load writes a fresh file, so none of the keys checked below are in it beforehand.
    Settings s = load();
    s.CommandLog = 2;
    s.LogFolder = QStringLiteral("/elsewhere");
    s.UseBuiltInLogo = false;
    s.LogoFile = QStringLiteral("/x.gif");
    ASSERT_TRUE(SaveSettings(s, home()));
    // Changes to CommandLog, LogFolder and the logo in memory are not saved: none of their keys
    // appear.
    EXPECT_FALSE(stored("Parameter", "CMD Log"));
    EXPECT_FALSE(stored("Folder", "Log"));
    EXPECT_FALSE(stored("Folder", "Logo"));
}

TEST_F(SettingsFile, FoldersThatNameNoDirectoryBecomeTheProgramFolder)
{
    TempDir data, converted, log;
    // A plain file with this name exists, so the path names something that is not a directory.
    const QString plainFile = data.file(QStringLiteral("notafolder.txt"));
    data.write(QStringLiteral("notafolder.txt"), "x");
    const struct {
        QString value;
        QString expected;
    } cases[] = {
        {data.path(), data.path()},
        {data.path() + QStringLiteral("/gone"), home()},
        {QString(), home()},        // an empty folder names nothing
        {plainFile, home()},        // a file is not a folder
    };
    for (const auto &c : cases) {
        const Settings s = loadFrom("[Folder]\nData=" + c.value.toUtf8() + "\nSlit=" + converted.path().toUtf8()
                                    + "\nLog=" + log.path().toUtf8() + "\n");
        EXPECT_EQ(s.DataFolder, c.expected) << c.value.toStdString();
        // The replacement folder is also stored in the file in place of the old value.
        EXPECT_EQ(stored("Folder", "Data"), c.expected) << "the replacement is written back";
        EXPECT_EQ(s.ConvertedFolder, converted.path());
        EXPECT_EQ(s.LogFolder, log.path());
        // The current directory ends at the log folder (the temporary data
        // file is written there).
        EXPECT_EQ(QDir::currentPath(), QDir(log.path()).canonicalPath());
    }

    // A missing log folder: replaced in memory only, and the current
    // directory stays where the converted folder took it.
    const Settings s = loadFrom("[Folder]\nSlit=" + converted.path().toUtf8() + "\nLog=/no/such/log\n");
    EXPECT_EQ(s.LogFolder, home());
    // The file still holds the missing log path, since Log is never written.
    EXPECT_EQ(stored("Folder", "Log"), QStringLiteral("/no/such/log"));
    EXPECT_EQ(QDir::currentPath(), QDir(converted.path()).canonicalPath());
}

TEST_F(SettingsFile, AWindowsFileKeepsEverythingElseAndIsUpdatedInPlace)
{
    TempDir data;
    // A folder with a non-ASCII name, written in Shift_JIS below, shows that the stored path is
    // decoded before the folder is checked.
    const QString japaneseFolder = data.path() + QStringLiteral("/測定データ");
    ASSERT_TRUE(QDir().mkpath(japaneseFolder));

    // The file mixes lowercase section and key names, an unknown key, a line without "=", a blank
    // line, comments, an unknown section, a key with no name and an unclosed header.
    const QByteArray windowsFile =
        "; VT-27 settings\r\n"
        "[communication]\r\n"
        "port number=3\r\n"
        "Baud=38400\r\n"
        "  a line without equals sign\r\n"
        "\r\n"
        "[Folder]\r\n"
        "DATA=" + toShiftJis(japaneseFolder) + "\r\n"
        "; site logo\r\n"
        "Logo=C:\\VT27\\logo.gif\r\n"
        "[Customer]\r\n"
        "Owner=" + toShiftJis(QStringLiteral("山田")) + "\r\n"
        "Notes=keep me\r\n"
        "=orphan value\r\n"
        "[broken header\r\n"
        "[Parameter]\r\n"
        "su=0\r\n"
        "CMD Log=1\r\n"
        "; end of file\r\n";
    writeIni(windowsFile);
    const Settings s = load();
    EXPECT_EQ(s.PortNumber, 3);
    EXPECT_EQ(s.DataFolder, japaneseFolder);
    EXPECT_EQ(s.UseSensorUnit, 0);
    EXPECT_EQ(s.CommandLog, 1);
    EXPECT_EQ(s.LogoFile, QStringLiteral("C:\\VT27\\logo.gif"));

    const QString text = QString::fromUtf8(ini());
    // Everything that was there is still there, in its order; Shift_JIS
    // text is now UTF-8.
    const QStringList kept = {
        "; VT-27 settings", "[communication]", "Port Number=3", "Baud=38400", "  a line without equals sign", "[Folder]",
        "Data=" + japaneseFolder, "; site logo", "Logo=C:\\VT27\\logo.gif", "[Customer]", "Owner=山田",
        "Notes=keep me", "=orphan value", "[broken header", "[Parameter]", "SU=0", "CMD Log=1", "; end of file",
    };
    qsizetype pos = 0;
    for (const QString &line : kept) {
        // Each line must be found at or after the previous match, which checks the order; the
        // match ignores case, and pos moves only on a hit, so one missing line does not hide the
        // later ones.
        const qsizetype at = text.indexOf(line + QStringLiteral("\r\n"), pos, Qt::CaseInsensitive);
        EXPECT_GE(at, pos) << line.toStdString() << " missing or out of order in\n" << text.toStdString();
        if (at >= 0)
            pos = at;
    }
    // Keys the file lacked were added to their sections, once each.
    EXPECT_EQ(text.count(QStringLiteral("[Folder]")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Slit=")), 1);
    // The CRLF in the pattern keeps the VRange and IRange lines from matching.
    EXPECT_EQ(text.count(QStringLiteral("Range=0\r\n")), 1);
    EXPECT_EQ(ini().count("\n"), ini().count("\r\n"));

    const QByteArray first = ini();
    load();
    // A further load leaves the updated file unchanged.
    EXPECT_EQ(ini(), first);
}

TEST_F(SettingsFile, PortNameIsWrittenAfterPortNumberOnlyWhileSet)
{
    writeIni("[Communication]\r\nPort Number=2\r\nTimeout=5\r\n");
    Settings s = load();
    // A file with no Port Name leaves it empty, and the load does not add the key.
    EXPECT_TRUE(s.PortName.isEmpty());
    EXPECT_FALSE(stored("Communication", "Port Name"));

    s.PortName = QStringLiteral("/dev/ttyUSB0");
    ASSERT_TRUE(SaveSettings(s, home()));
    const QStringList lines = entries();
    // Once set, Port Name is written directly after Port Number and before the Timeout key that
    // was already there.
    const qsizetype number = lines.indexOf(QStringLiteral("Port Number=2"));
    ASSERT_GE(number, 0);
    EXPECT_EQ(lines.value(number + 1), QStringLiteral("Port Name=/dev/ttyUSB0"));
    EXPECT_EQ(lines.value(number + 2), QStringLiteral("Timeout=5"));
    EXPECT_EQ(load().PortName, QStringLiteral("/dev/ttyUSB0"));

    // Clearing it removes the key on the next save, while the unknown Timeout key stays.
    s.PortName.clear();
    ASSERT_TRUE(SaveSettings(s, home()));
    EXPECT_FALSE(stored("Communication", "Port Name"));
    EXPECT_EQ(stored("Communication", "Timeout"), QStringLiteral("5"));
}

TEST_F(SettingsFile, ALineBreakInAValueCannotAddKeys)
{
    Settings s = load();
    // The CR and LF are written as two spaces, so "SU=0" stays inside the prefix value and SU
    // keeps its 1.
    s.FilePrefix = QStringLiteral("A\r\nSU=0");
    ASSERT_TRUE(SaveSettings(s, home()));
    EXPECT_EQ(stored("Parameter", "SU"), QStringLiteral("1"));
    EXPECT_EQ(load().FilePrefix, QStringLiteral("A  SU=0"));
}

TEST_F(SettingsFile, ACommentLikeTheInternalMarkStaysAComment)
{
    // Found by fuzzing: a comment starting with ";" and the unit separator
    // lost both on the first save and came back as the key "V(Raw)".
    const QByteArray file = "[Color]\r\n;\x1FV(Raw)=7\r\nI-T=5\r\n";
    ProfileFile f;
    f.loadBytes(file);
    // The line is read as a comment, so the section has no V(Raw) key.
    EXPECT_FALSE(f.value(QStringLiteral("Color"), QStringLiteral("V(Raw)")));
    f.setValue(QStringLiteral("Color"), QStringLiteral("I-T"), QStringLiteral("6"));
    const QByteArray written = f.toBytes();
    // A save that changes another key keeps the comment exactly, and a second parse writes the
    // same bytes again.
    EXPECT_TRUE(written.contains(";\x1FV(Raw)=7\r\n")) << written.toStdString();
    ProfileFile again;
    again.loadBytes(written);
    EXPECT_FALSE(again.value(QStringLiteral("Color"), QStringLiteral("V(Raw)")));
    EXPECT_EQ(again.toBytes(), written);
}

TEST_F(SettingsFile, AFileThatCannotBeWrittenIsLeftAlone)
{
    // The settings file's name is taken by a folder: nothing can be read or
    // written, the defaults hold and the load goes on.
    ASSERT_TRUE(QDir(home()).mkdir(QStringLiteral("VT27.INI")));
    Settings s;
    // The load returns false but still leaves the defaults in place.
    EXPECT_FALSE(LoadSettings(s, home()));
    EXPECT_EQ(s.PortNumber, 1);
    EXPECT_EQ(s.DataFolder, home());
    // The folder in the file's place is not replaced.
    EXPECT_TRUE(QFileInfo(SettingsFilePath(home())).isDir());

    // A program folder that does not exist.
    Settings t;
    EXPECT_FALSE(LoadSettings(t, home() + QStringLiteral("/missing")));
    // A missing program folder is not created by the load.
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/missing")));
}

TEST_F(SettingsFile, ToolPrintsTheLoadedSettingsAsJson)
{
    // VT27_BIN_DIR is set at build time; the test skips when the tool is not there.
    const QString tool = QStringLiteral(VT27_BIN_DIR "/vt27-tool");
    if (!QFileInfo(tool).isExecutable())
        GTEST_SKIP() << "vt27-tool is not built";
    // SU=5 should read as 1 and VRange=600 should be kept.
    writeIni("[Parameter]\r\nSU=5\r\nVRange=600\r\n");
    QProcess p;
    p.start(tool, {QStringLiteral("settings"), QStringLiteral("--home"), home()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The JSON keys are the Settings member names, and CurveColors holds 13 entries with the I-T
    // colour at index 4.
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    EXPECT_EQ(o.value("PortNumber").toInt(), 1);
    EXPECT_EQ(o.value("DataFolder").toString(), home());
    EXPECT_EQ(o.value("UseSensorUnit").toInt(), 1);
    EXPECT_EQ(o.value("VoltageRangeText").toString(), QStringLiteral("600"));
    EXPECT_TRUE(o.value("UseBuiltInLogo").toBool());
    EXPECT_EQ(o.value("CurveColors").toArray().size(), 13);
    EXPECT_EQ(o.value("CurveColors").toArray().at(4).toInt(), 16776960);
    EXPECT_TRUE(o.contains("StartTime") && o.contains("CommandLog") && o.contains("LogFolder"));
    // The tool's load also saved the file, so SU now holds the value it was read as.
    EXPECT_EQ(stored("Parameter", "SU"), QStringLiteral("1"));

    p.start(tool, {QStringLiteral("settings"), QStringLiteral("--home"), home() + QStringLiteral("/missing")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // The same command with a missing home folder exits with code 1.
    EXPECT_EQ(p.exitCode(), 1);
}

TEST_F(SettingsFile, UnixLineEndsBecomeCrlfAndAByteOrderMarkStays)
{
    // A file with a UTF-8 byte-order mark and bare LF line ends.
    writeIni("\xEF\xBB\xBF[Parameter]\nVRange=600\n[Extra]\nx=1\n");
    EXPECT_EQ(load().VoltageRangeText, QStringLiteral("600"));
    const QByteArray bytes = ini();
    // The mark stays at the start, every line end becomes CRLF, and the unknown section is kept.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[Parameter]\r\nVRange=600\r\n"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    EXPECT_EQ(stored("Extra", "x"), QStringLiteral("1"));
}

// Notepad's "Unicode": UTF-16 with a byte-order mark is read as text and
// written back as it was saved.
TEST_F(SettingsFile, Utf16FilesAreReadAndKeepTheirEncoding)
{
    const QString text = QStringLiteral("[Communication]\r\nPort Number=3\r\n[Folder]\r\nPrefix String=東京\r\n"
                                        "[Parameter]\r\nVRange=600\r\nIRange=10\r\n");
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        SCOPED_TRACE(encoding == QStringConverter::Utf16LE ? "LE" : "BE");
        // The encoder below writes no byte-order mark, so the mark is put in front by hand.
        const QByteArray bom = encoding == QStringConverter::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        writeIni(bom + QStringEncoder(encoding).encode(text));
        bool ignored = true;
        Settings s;
        // The third argument reports whether the file was ignored; for valid UTF-16 it is set to
        // false.
        EXPECT_TRUE(LoadSettings(s, home(), &ignored));
        EXPECT_FALSE(ignored);
        EXPECT_EQ(s.PortNumber, 3);
        EXPECT_EQ(s.FilePrefix, QStringLiteral("東京"));
        EXPECT_EQ(s.VoltageRangeText, QStringLiteral("600"));
        EXPECT_EQ(s.CurrentRangeText, QStringLiteral("10")) << "the keys after the first NUL byte too";

        const QByteArray bytes = ini();
        ASSERT_TRUE(bytes.startsWith(bom));
        QStringDecoder decode(encoding);
        // The two mark bytes are skipped before decoding the rest.
        const QString written = decode(bytes.mid(2));
        EXPECT_TRUE(written.contains(QStringLiteral("Prefix String=東京\r\n")));
        EXPECT_TRUE(written.contains(QStringLiteral("IRange=10\r\n")));
        EXPECT_EQ(load().CurrentRangeText, QStringLiteral("10"));
    }
}

// A file holding bytes that are no text is never half read nor overwritten
// with defaults: it stays as it is, and the load says so.
TEST_F(SettingsFile, AFileThatIsNoTextIsLeftUntouched)
{
    // Three kinds of input: 8-bit text with a NUL byte, UTF-16 without its mark, and a UTF-16 file
    // of 7 bytes that ends in the middle of a character.
    const QList<QByteArray> files = {
        QByteArray("[Communication]\r\nPort Number=3\r\n") + QByteArray(1, '\0') + "[Parameter]\r\nVRange=600\r\n",
        QByteArray("[Commu", 6) + QByteArray("\0n\0i\0c", 6),          // UTF-16 without its mark
        QByteArray("\xFF\xFE[\0C\0o", 7),                             // UTF-16 cut in a character
    };
    for (const QByteArray &bytes : files) {
        writeIni(bytes);
        bool ignored = false;
        Settings s;
        // Each load fails, reports the file as ignored and keeps the defaults.
        EXPECT_FALSE(LoadSettings(s, home(), &ignored));
        EXPECT_TRUE(ignored);
        EXPECT_EQ(s.PortNumber, 1) << "the defaults";
        EXPECT_EQ(s.DataFolder, home());
        EXPECT_EQ(ini(), bytes) << "not rewritten";
        s.VoltageRangeText = QStringLiteral("100");
        // A later save also refuses and returns false, leaving the bytes untouched.
        EXPECT_FALSE(SaveSettings(s, home()));
        EXPECT_EQ(ini(), bytes) << "nor by a later save";
    }
}

TEST_F(SettingsFile, CommentsAtTheTopStayWhereTheyAre)
{
    // Found by fuzzing: the parser took a comment at the very top for the
    // file's own comment, written with blank lines after it, so a file with
    // leading blank lines changed on each of its first saves.
    struct Case {
        QByteArray file, firstSave;
    };
    // Blank lines before the first comment and between that comment and the first section are
    // dropped on the first save, but a blank line between two comments stays; e.g. "\n\n;c" starts
    // the save with ";c".
    const Case cases[] = {
        {";c\n[Folder]\nData=x\n", ";c\r\n[Folder]\r\nData=y\r\n"},
        {"\n\n;c\n[Folder]\nData=x\n", ";c\r\n[Folder]\r\nData=y\r\n"},
        {";c\n\n\n[Folder]\nData=x\n", ";c\r\n[Folder]\r\nData=y\r\n"},
        {";c\n\n;d\n[Folder]\nData=x\n", ";c\r\n\r\n;d\r\n[Folder]\r\nData=y\r\n"},
        {"\n\nm-\n[Folder]\nData=x\n", "m-\r\n[Folder]\r\nData=y\r\n"},
        // An empty section name and a stray line: settled from the second save.
        {"[]\rm-\n\n\n[c[Folder]\n[Folder]\nData=x\n", {}},
    };
    for (const Case &c : cases) {
        QByteArray text = c.file;
        QList<QByteArray> saves;
        // Three rounds of load, set and save, each on the bytes of the one before; saves[1] equal
        // to saves[2] means the output no longer changes after the second save.
        for (int k = 0; k < 3; ++k) {
            ProfileFile f;
            f.loadBytes(text);
            f.setValue(QStringLiteral("Folder"), QStringLiteral("Data"), QStringLiteral("y"));
            text = f.toBytes();
            saves.append(text);
        }
        // An empty firstSave means only that later check applies.
        if (!c.firstSave.isEmpty())
            EXPECT_EQ(saves[0], c.firstSave) << c.file.toPercentEncoding().toStdString();
        EXPECT_EQ(saves[1], saves[2]) << c.file.toPercentEncoding().toStdString();
    }
}

TEST_F(SettingsFile, AStrayLineLikeAByteOrderMarkNeverOpensTheFile)
{
    // Found by fuzzing: a stray line beginning with the bytes FE FF came to
    // the top on a save, and the next load took the whole file for UTF-16,
    // losing every section.
    const QByteArray marks[] = {"\xFE\xFF", "\xFF\xFE", "\xEF\xBB\xBF"};
    for (const QByteArray &mark : marks) {
        // After an empty section header, a stray line begins with one of the marks; it must not
        // make the next load read the file as UTF-16 or UTF-8.
        QByteArray text = "[]\n" + mark + "\xEF\xE6\xE6lt\r\n[Auto ]:r]\n[Folder]\nData=x\n";
        QList<QByteArray> saves;
        for (int k = 0; k < 3; ++k) {
            ProfileFile f;
            // Each round must parse, and Data reads "x" at first and "y" after each save.
            ASSERT_TRUE(f.loadBytes(text));
            EXPECT_EQ(f.value(QStringLiteral("Folder"), QStringLiteral("Data")).value_or(QString()),
                      k == 0 ? QStringLiteral("x") : QStringLiteral("y"))
                << "save " << k << ": " << text.toPercentEncoding().toStdString();
            f.setValue(QStringLiteral("Folder"), QStringLiteral("Data"), QStringLiteral("y"));
            text = f.toBytes();
            saves.append(text);
        }
        EXPECT_EQ(saves[1], saves[2]) << saves[1].toPercentEncoding().toStdString();
    }
}
