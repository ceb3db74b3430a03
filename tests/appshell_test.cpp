// Start-up, status indicator, busy-state and general-settings rules.

#include "device/DeviceLink.h"
#include "settings/Settings.h"
#include "app/AppGlobals.h"
#include "app/GeneralSettings.h"
#include "app/MainWindowRules.h"
#include "common/UiText.h"
#include "support/LinkFixture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

// Returns the index of the matching text, otherwise the given default; a default outside the list
// gives -1.
TEST(StartUpHelpers, SelectComboEntry)
{
    const QStringList volts{"1000", "600", "100"};
    EXPECT_EQ(SelectComboEntry("600", volts, 0), 1);
    EXPECT_EQ(SelectComboEntry("601", volts, 0), 0) << "unknown value: the default entry";
    EXPECT_EQ(SelectComboEntry("", volts, 5), -1) << "a default outside the list selects nothing";
}

// IsExistingFile answers 1 for a file, 0 for a directory and -1 for a missing or empty path.
// TrimAtNul cuts the text at its first NUL.
TEST(StartUpHelpers, IsExistingFileAndTrimAtNul)
{
    TempDir dir;
    dir.write("logo.gif", "GIF89a");
    EXPECT_EQ(IsExistingFile(dir.file("logo.gif")), 1);
    EXPECT_EQ(IsExistingFile(dir.path()), 0);
    EXPECT_EQ(IsExistingFile(dir.file("missing.gif")), -1);
    EXPECT_EQ(IsExistingFile(QString()), -1);
    EXPECT_EQ(TrimAtNul(QStringLiteral("C:\\tmp") + QChar(0) + QStringLiteral("junk")), "C:\\tmp");
    EXPECT_EQ(TrimAtNul("plain"), "plain");
}

// The box is 1215 × 1215 at (7920, 360). A 160 × 120 image fills the width, with height 1215 × 120
// / 160 = 911.25. A 60 × 120 image fills the height with width 607.5 and is pushed to the right
// edge, at left 8527.5. A larger square is scaled down to 1215.
TEST(StartUpHelpers, FitLogoKeepsAspectInTopRightCorner)
{
    struct Case {
        QSizeF natural;
        double left, width, height;
    };
    // Box 1215 x 1215 at (7920, 360).
    for (const Case &c : {Case{{160, 120}, 7920, 1215, 911.25}, Case{{60, 120}, 7920 + 607.5, 607.5, 1215},
                          Case{{2430, 2430}, 7920, 1215, 1215}}) {
        const auto fit = FitLogo(7920, 360, 1215, 1215, c.natural);
        ASSERT_TRUE(fit);
        EXPECT_DOUBLE_EQ(fit->left, c.left);
        EXPECT_DOUBLE_EQ(fit->top, 360);
        EXPECT_DOUBLE_EQ(fit->width, c.width);
        EXPECT_DOUBLE_EQ(fit->height, c.height);
    }
    // An image of zero width gives no placement.
    EXPECT_FALSE(FitLogo(0, 0, 10, 10, QSizeF(0, 5)));
}

TEST(StartUpHelpers, ExtractResourceToTemporaryFile)
{
    // The copy lands in a temporary file whose name starts with tmp, and the caller removes it. A
    // missing resource gives an empty path.
    const QString path = ExtractResourceToTemporaryFile(QStringLiteral(":/vt27/uitext.tsv"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("tmp"));
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().contains("Tarvik Control Software"));
    copy.close();
    QFile::remove(path);
    EXPECT_TRUE(ExtractResourceToTemporaryFile(QStringLiteral(":/no/such/resource")).isEmpty());
}

TEST(StartUp, SecondInstanceIsRefused)
{
    TempDir dir;
    const QString lock = dir.file("instance.lock");
    // The lock is held for the first object's lifetime, so a second Acquire on the same file
    // fails.
    SingleInstance first(lock);
    ASSERT_TRUE(first.Acquire());
    SingleInstance second(lock);
    EXPECT_FALSE(second.Acquire());
}

TEST(StartUp, InitializeWithoutSettingsFile)
{
    TempDir home;
    // The language and tester switches come from environment variables. Both these and the
    // language offset are process-wide, so the test clears them and restores English at the end.
    qputenv("VT27_LANG", "ja");
    qputenv("VT27_TESTER", "1");
    AppGlobals g;
    InitializeApplication(g, {}, home.path());
    EXPECT_TRUE(IsJapanese());
    EXPECT_TRUE(g.showTesterTab);
    // The unit is 56.7 twips with Japanese and 1440 twips with English, as the later call shows.
    EXPECT_DOUBLE_EQ(g.print.TwipsPerUnit, 56.7);
    // A missing settings file is created, and the parameters and index start empty.
    EXPECT_TRUE(QFile::exists(SettingsFilePath(home.path())));
    EXPECT_EQ(g.parameters, PvParameters{});
    EXPECT_EQ(g.index.size(), 0);

    qputenv("VT27_TESTER", "0");
    // Ctrl forces English even while the environment asks for Japanese; Shift alone turns the
    // tester tab on.
    InitializeApplication(g, {/*ctrlHeld=*/true, /*shiftHeld=*/false}, home.path());
    EXPECT_FALSE(IsJapanese()) << "Ctrl forces English";
    EXPECT_FALSE(g.showTesterTab);
    EXPECT_DOUBLE_EQ(g.print.TwipsPerUnit, 1440.0);
    InitializeApplication(g, {false, true}, home.path());
    EXPECT_TRUE(g.showTesterTab) << "Shift shows the tester tab";
    qunsetenv("VT27_LANG");
    qunsetenv("VT27_TESTER");
    SetLanguageOffset(kEnglishOffset);
}

TEST(StartUp, AnUnreadableSettingsFileIsNamedAndKept)
{
    TempDir home;
    // The trailing NUL byte makes the file unreadable as settings.
    const QByteArray bytes = QByteArray("[Communication]\r\nPort Number=3\r\n") + QByteArray(1, '\0');
    home.write("VT27.INI", bytes);
    AppGlobals g;
    InitializeApplication(g, {}, home.path());
    // The unreadable file's path is recorded, and its bytes are left untouched.
    EXPECT_EQ(g.ignoredSettingsFile, SettingsFilePath(home.path()));
    EXPECT_EQ(home.read("VT27.INI"), bytes);
    SetLanguageOffset(kEnglishOffset);

    home.write("VT27.INI", "[Communication]\r\nPort Number=3\r\n");
    // A clean file is read normally, and ignoredSettingsFile is cleared again on each
    // initialization.
    InitializeApplication(g, {}, home.path());
    EXPECT_TRUE(g.ignoredSettingsFile.isEmpty());
    EXPECT_EQ(g.settings.PortNumber, 3);
    SetLanguageOffset(kEnglishOffset);
}

TEST(ShutDownSteps, ConfirmOnlyWhileMeasuringAndWriteSettings)
{
    // Only DeviceState value 2 asks for confirmation before closing.
    for (int s = 0; s <= 3; ++s)
        EXPECT_EQ(ShutDownNeedsConfirmation(DeviceState(s)), s == 2);
    LinkFixture f;
    TempDir home;
    f.link.OpenPort();
    ASSERT_TRUE(f.link.PortOpen());
    // Finishing marks the application as closing, closes the port and writes the settings file.
    EXPECT_TRUE(FinishShutDown(f.link, f.settings, home.path()));
    EXPECT_TRUE(f.link.AppClosing());
    EXPECT_FALSE(f.link.PortOpen());
    EXPECT_TRUE(QFile::exists(SettingsFilePath(home.path())));
}

TEST(StatusIndicator, FontSizeColoursAndRedrawOnChange)
{
    struct Case {
        DeviceState state;
        bool japanese;
        const char *text;
        int points;
        Colour fore;
    };
    SetLanguageOffset(kEnglishOffset);
    // In English, Communicating uses 14 pt and the other states 22 pt; the Japanese Communicating
    // text is 22 pt. The background is always 0.
    const Case english[] = {{DeviceState::Stopping, false, "Stopping", 22, Rgb(255, 0, 0)},
                            {DeviceState::Waiting, false, "Waiting", 22, Rgb(0, 255, 255)},
                            {DeviceState::Measuring, false, "Measuring", 22, Rgb(0, 255, 0)},
                            {DeviceState::Communicating, false, "Communicating", 14, Rgb(255, 255, 0)}};
    for (const Case &c : english) {
        const StatusLook look = StatusLookFor(c.state, c.japanese, kStatusColors);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.pointSize, c.points) << c.text;
        EXPECT_EQ(look.foreground, c.fore);
        EXPECT_EQ(look.background, 0);
    }
    SetLanguageOffset(kJapaneseOffset);
    EXPECT_EQ(StatusLookFor(DeviceState::Communicating, true, kStatusColors).pointSize, 22);
    EXPECT_EQ(StatusLookFor(DeviceState::Communicating, true, kStatusColors).text, "転送中");
    SetLanguageOffset(kEnglishOffset);

    StatusIndicatorState indicator;
    // The last shown state starts at 999, which is not a device state, so the first Update always
    // redraws. After that, Update returns true only when the state changes.
    EXPECT_EQ(indicator.LastShownState(), 999);
    EXPECT_TRUE(indicator.Update(DeviceState::Stopping, false, kStatusColors)) << "the first tick draws";
    EXPECT_FALSE(indicator.Update(DeviceState::Stopping, false, kStatusColors));
    EXPECT_TRUE(indicator.Update(DeviceState::Measuring, false, kStatusColors));
}

TEST(MainWindowRules, ScaleBoxLimits)
{
    struct Case {
        int box;
        const char *text;
        const char *shown;
    };
    // Box 0 clamps to 1..9999 and rounds halves to even, so 250.5 becomes 250 and 251.5 becomes
    // 252. Text that is not a number shows 1. Box 1 tops out at 99 and box 2 at 9999.
    for (const Case &c : {Case{0, "0", "1"}, Case{0, "10000", "9999"}, Case{0, "250.5", "250"},
                          Case{0, "251.5", "252"}, Case{0, "abc", "1"}, Case{1, "100", "99"}, Case{1, "-3", "1"},
                          Case{3, "12", "12"}, Case{2, "12345", "9999"}})
        EXPECT_EQ(NormalizeScaleBoxText(c.box, c.text), c.shown) << c.box << " " << c.text;
    // A tab click with the flag set returns tab 0; without it, the tab stays where it is.
    EXPECT_EQ(TabAfterClick(3, true), 0);
    EXPECT_EQ(TabAfterClick(3, false), 3);
}

TEST(GeneralSettingsRules, PortList)
{
    // With COM names, only COM1 to COM16 are kept, even when taken out of a longer description.
    // The list is sorted as text, so COM10 comes before COM3. Device paths are sorted and
    // duplicates are dropped.
    EXPECT_EQ(PortListEntries({"COM3", "COM10", "COM1", "COM22", "COM0", "USB Serial Port (COM5)", "LPT1"}, true),
              QStringList({"COM1", "COM10", "COM3", "COM5"}));
    EXPECT_EQ(PortListEntries({"/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyUSB1"}, false),
              QStringList({"/dev/ttyS0", "/dev/ttyUSB1"}));
    EXPECT_TRUE(PortListEntries({}, true).isEmpty());

    // The list always shows the port the settings name.
    struct Case {
        const char *name;
        int number;
        QString path;
        QStringList system;
        bool comNames;
        QStringList entries;
        int selected;
    };
    // A stored number missing from the list is added and selected. A number outside 1..16 selects
    // nothing. A Port Name wins over the number. On device paths, number n stands for
    // /dev/ttyS(n-1), so 3 gives /dev/ttyS2. Any other stored path is appended.
    const QList<Case> cases = {
        {"listed number", 3, {}, {"COM1", "COM3"}, true, {"COM1", "COM3"}, 1},
        {"number not listed", 5, {}, {"COM1", "COM3"}, true, {"COM1", "COM3", "COM5"}, 2},
        {"number outside 1..16", 0, {}, {"COM1"}, true, {"COM1"}, -1},
        {"Port Name wins", 3, "/dev/ttyUSB0", {"/dev/ttyS0", "/dev/ttyUSB0"}, false, {"/dev/ttyS0", "/dev/ttyUSB0"}, 1},
        {"number on device paths", 1, {}, {"/dev/ttyUSB0"}, false, {"/dev/ttyS0", "/dev/ttyUSB0"}, 0},
        {"number 3 from a Windows file", 3, {}, {}, false, {"/dev/ttyS2"}, 0},
        {"pseudo-terminal", 1, "/tmp/vt27-port", {"/dev/ttyS0"}, false, {"/dev/ttyS0", "/tmp/vt27-port"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        s.PortNumber = std::int16_t(c.number);
        s.PortName = c.path;
        const PortList list = DialogPortList(c.system, s, c.comNames);
        EXPECT_EQ(list.entries, c.entries);
        EXPECT_EQ(list.selected, c.selected);
    }
}

TEST(GeneralSettingsRules, PortChoiceAndTimes)
{
    Settings s;
    // A COM choice sets the number and clears the name; a path choice sets the name and keeps the
    // number.
    ApplyPortChoice(s, "COM10", "COM1");
    EXPECT_EQ(s.PortNumber, 10);
    EXPECT_TRUE(s.PortName.isEmpty());
    ApplyPortChoice(s, "/tmp/demo/vt27-port", "COM10");
    EXPECT_EQ(s.PortName, "/tmp/demo/vt27-port");
    EXPECT_EQ(s.PortNumber, 10);
    ApplyPortChoice(s, "", "/tmp/demo/vt27-port");
    EXPECT_EQ(s.PortName, "/tmp/demo/vt27-port") << "no entry selected changes nothing";
    EXPECT_EQ(s.PortNumber, 10);
    Settings untouched;
    untouched.PortNumber = 1;
    // When the choice equals the port shown at load, the settings stay exactly as stored.
    ApplyPortChoice(untouched, "/dev/ttyS0", "/dev/ttyS0");
    EXPECT_EQ(untouched.PortNumber, 1) << "the port shown at load is kept as stored";
    EXPECT_TRUE(untouched.PortName.isEmpty());
    for (const char *outside : {"COM0", "COM17", "COM99"}) {
        Settings t;
        // COM0, COM17 and COM99 leave the number at 1.
        ApplyPortChoice(t, outside, "COM1");
        EXPECT_EQ(t.PortNumber, 1) << outside << ": never a number outside 1..16";
    }

    // Intervals shorter than a minute become 0:01. The picker text is read on a 12-hour clock with
    // seconds dropped, and unreadable text gives 00:00. Setting times are written as HH:mm:ss.
    EXPECT_EQ(ClampInterval(QTime(0, 0)), QTime(0, 1));
    EXPECT_EQ(ClampInterval(QTime(0, 0, 59)), QTime(0, 1));
    EXPECT_EQ(ClampInterval(QTime(1, 30)), QTime(1, 30));
    EXPECT_EQ(PickerTime("6:05:30 PM"), QTime(18, 5));
    EXPECT_EQ(PickerTime("garbage"), QTime(0, 0));
    EXPECT_EQ(SettingTime(QTime(6, 0)), "06:00:00");
}
