// The general settings dialog, localization of windows and the edit guard.

#include "ui/Dialogs.h"
#include "ui/EditGuard.h"
#include "ui/LocalizeForm.h"
#include "settings/Settings.h"
#include "common/UiText.h"
#include "ui/frmGeneral.h"
#include "support/LinkFixture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Builds on LinkFixture with two temporary folders: data as the data folder, and home as both the
// converted folder and the home passed to each dialog, plus fixed start, end and interval times.
struct GeneralFixture : LinkFixture {
    GeneralFixture()
    {
        settings.DataFolder = data.path();
        settings.ConvertedFolder = home.path();
        settings.StartTime = "06:00:00";
        settings.EndTime = "18:00:00";
        settings.IntervalTime = "00:10:00";
    }
    // Clears the folder handler, which tests set to lambdas that capture this fixture by
    // reference; left in place, the handler would refer to a destroyed fixture.
    ~GeneralFixture() { SetFolderHandler({}); }
    TempDir home;
    TempDir data;
};

}  // namespace

TEST(GeneralDialog, LoadsTheSettingsAndOkWritesThem)
{
    GeneralFixture f;
    f.settings.PortName.clear();
    // With PortName empty, PortNumber 3 selects "COM3" in the list.
    f.settings.PortNumber = 3;
    f.settings.AutoMode = 0;
    frmGeneral d(nullptr, f.settings, f.home.path(), f.link, {"COM1", "COM3", "COM10", "COM22"}, true);
    EXPECT_EQ(d.Combo1->count(), 3);
    EXPECT_EQ(d.Combo1->itemText(1), "COM10");
    EXPECT_EQ(d.Combo1->currentText(), "COM3");
    // AutoMode 0 checks Option1, the start time "06:00:00" shows as 6:00, and the interval is
    // shown without seconds.
    EXPECT_TRUE(d.Option1->isChecked());
    EXPECT_EQ(d.DTPicker1->time(), QTime(6, 0));
    EXPECT_EQ(d.DTPicker3->displayFormat(), "HH:mm");
    // The folder box is read-only and shows the full path as its tooltip.
    EXPECT_TRUE(d.TextBROWSE[0]->isReadOnly());
    EXPECT_EQ(d.TextBROWSE[0]->toolTip(), f.data.path());
    EXPECT_FALSE(d.chkLog->isVisibleTo(&d));

    // Changes made before OK: the first port, Option2, an end time of 17:30 and an interval of
    // zero.
    d.Combo1->setCurrentIndex(0);
    d.Option2->setChecked(true);
    d.DTPicker2->setTime(QTime(17, 30));
    d.DTPicker3->setTime(QTime(0, 0));
    // The handler checks that browsing starts in the current converted folder, home, and answers
    // with data, which the second box must then show.
    SetFolderHandler([&](const QString &, const QString &initial) -> std::optional<QString> {
        EXPECT_EQ(initial, f.home.path());
        return f.data.path();
    });
    d.btnBROWSE[1]->click();
    EXPECT_EQ(d.TextBROWSE[1]->text(), f.data.path());
    // Command3 acts as OK: the zero interval is raised to one minute, the end time gets seconds,
    // and the first port is stored as number 1.
    d.Command3->click();

    EXPECT_EQ(f.settings.PortNumber, 1);
    EXPECT_EQ(f.settings.AutoMode, 1);
    EXPECT_EQ(f.settings.EndTime, "17:30:00");
    EXPECT_EQ(f.settings.IntervalTime, "00:01:00") << "never under one minute";
    EXPECT_EQ(f.settings.ConvertedFolder, f.data.path());
    // A fresh Settings read from home shows the file was written at OK.
    Settings reread;
    LoadSettings(reread, f.home.path());
    EXPECT_EQ(reread.AutoMode, 1) << "OK writes the settings file at once";
    EXPECT_FALSE(HasEditGuard(d.TextBROWSE[0])) << "guards are removed when the dialog closes";
}

TEST(GeneralDialog, StoredPortMissingAndTypedDevicePath)
{
    GeneralFixture f;
    f.settings.PortName.clear();
    f.settings.PortNumber = 5;
    {
        // A port unplugged now is still shown, and OK keeps it.
        frmGeneral d(nullptr, f.settings, f.home.path(), f.link, {"COM1", "COM3"}, true);
        // Port 5 is not among the listed ports, yet it shows as "COM5" and OK keeps number 5; each
        // dialog lives in its own block, so the first is gone before the second is built.
        EXPECT_EQ(d.Combo1->currentText(), "COM5");
        d.Command3->click();
        EXPECT_EQ(f.settings.PortNumber, 5);
    }
    {
        // Pseudo-terminals are not listed by the system: the path is typed.
        frmGeneral d(nullptr, f.settings, f.home.path(), f.link, {"/dev/ttyS0"}, false);
        ASSERT_TRUE(d.Combo1->isEditable());
        d.Combo1->setEditText("/tmp/sim-port");
        d.Command3->click();
        EXPECT_EQ(f.settings.PortName, "/tmp/sim-port");
    }
}

TEST(GeneralDialog, PortKeptAsNumberOnDevicePathsSurvivesOk)
{
    // The default settings, or a file copied from Windows: only Port Number.
    for (const int number : {1, 3}) {
        GeneralFixture f;
        f.settings.PortName.clear();
        f.settings.PortNumber = std::int16_t(number);
        frmGeneral d(nullptr, f.settings, f.home.path(), f.link, {"/dev/ttyUSB0"}, false);
        // A stored number n shows as /dev/ttyS(n-1), so 1 gives /dev/ttyS0 and 3 gives /dev/ttyS2,
        // even though only /dev/ttyUSB0 is listed.
        EXPECT_EQ(d.Combo1->currentText(), QStringLiteral("/dev/ttyS%1").arg(number - 1));
        // OK leaves the number as it was and PortName empty, both in memory and in the file read
        // back.
        d.Command3->click();
        EXPECT_EQ(f.settings.PortNumber, number);
        EXPECT_TRUE(f.settings.PortName.isEmpty());
        Settings reread;
        LoadSettings(reread, f.home.path());
        EXPECT_EQ(reread.PortNumber, number);
    }
}

TEST(GeneralDialog, OkKeepsTheLogLevel)
{
    // Each level 0, 1 and 2 must come through OK unchanged.
    for (const int level : {0, 1, 2}) {
        GeneralFixture f;
        f.settings.CommandLog = std::int16_t(level);
        frmGeneral d(nullptr, f.settings, f.home.path(), f.link, {}, false);
        d.Command3->click();
        EXPECT_EQ(f.settings.CommandLog, level);
    }
}

TEST(GeneralDialog, EnterInABoxIsOkNeverBrowse)
{
    GeneralFixture f;
    int pickerOpened = 0;
    // Counts each folder picker call and answers as if the picker were cancelled, so any count
    // above zero means Enter reached a browse button.
    SetFolderHandler([&](const QString &, const QString &) -> std::optional<QString> {
        ++pickerOpened;
        return std::nullopt;
    });
    const auto boxes = [](frmGeneral &d) {
        return QList<QWidget *>{d.DTPicker1, d.DTPicker2, d.DTPicker3, d.Combo1};
    };
    for (int i = 0; i < 4; ++i) {
        frmGeneral d(nullptr, f.settings, f.home.path(), f.link, {"/dev/ttyUSB0"}, false);
        d.show();
        QWidget *box = boxes(d)[i];
        // The editable combo takes keys in its line edit, so Enter is sent there rather than to
        // the combo.
        if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
            box = combo->lineEdit();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Each box gets its own freshly shown dialog, so an accepted dialog from one pass cannot
        // affect the next.
        QApplication::sendEvent(box, &enter);
        EXPECT_EQ(pickerOpened, 0) << i;
        EXPECT_EQ(d.result(), QDialog::Accepted) << i << ": Enter is OK";
    }
}

// Cancel reopens the port exactly once, leaves AutoMode at 0 despite Option2, and writes no
// settings file in home.
TEST(GeneralDialog, CancelReopensThePortAndChangesNothing)
{
    GeneralFixture f;
    f.settings.AutoMode = 0;
    frmGeneral d(nullptr, f.settings, f.home.path(), f.link, {}, false);
    d.Option2->setChecked(true);
    const int opened = f.port.openCount();
    d.Command4->click();
    EXPECT_EQ(f.port.openCount(), opened + 1);
    EXPECT_EQ(f.settings.AutoMode, 0);
    EXPECT_FALSE(QFile::exists(SettingsFilePath(f.home.path())));
}

TEST(GeneralDialog, IntervalRaisedWhenLeft)
{
    GeneralFixture f;
    frmGeneral d(nullptr, f.settings, f.home.path(), f.link, {}, false);
    // setTime does not emit editingFinished, so the signal is emitted by hand; leaving the box
    // raises 0:00 to 0:01 at once, not only at OK.
    d.DTPicker3->setTime(QTime(0, 0));
    emit d.DTPicker3->editingFinished();
    EXPECT_EQ(d.DTPicker3->time(), QTime(0, 1));
}

TEST(EditGuard, PasteAndContextMenuAreIgnoredTypingIsNot)
{
    QLineEdit box;
    InstallEditGuard(&box);
    // Clipboard text that must not reach the box while the guard is installed.
    QApplication::clipboard()->setText("/evil/path");
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "v");
    QApplication::sendEvent(&box, &paste);
    QKeyEvent shiftInsert(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
    QApplication::sendEvent(&box, &shiftInsert);
    EXPECT_EQ(box.text(), "");
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    // sendEvent returns true, so the context menu event counts as handled.
    EXPECT_TRUE(QApplication::sendEvent(&box, &menu)) << "taken by the guard";
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&box, &typed);
    EXPECT_EQ(box.text(), "a");

    // Once the guard is removed, the same Ctrl+V pastes after the typed "a", giving "a/evil/path".
    RemoveEditGuard(&box);
    QApplication::sendEvent(&box, &paste);
    EXPECT_EQ(box.text(), "a/evil/path");
}

TEST(Localization, DesignCaptionsInEnglishTableTextsInJapanese)
{
    // The same build runs in both languages: it tags the dialog with id 1000 and a button with
    // 104, leaves one label untagged, and gives another id 4711 with "Design" as its fallback,
    // then LocalizeForm applies the texts.
    const auto build = [](QDialog &d, QPushButton *&start, QLabel *&untagged, QLabel *&unknown) {
        SetTextId(&d, 1000);
        start = new QPushButton(&d);
        SetTextId(start, 104);
        untagged = new QLabel(QStringLiteral("V[V]"), &d);
        unknown = new QLabel(&d);
        SetTextId(unknown, 4711, QStringLiteral("Design"));
        LocalizeForm(&d);
    };
    // build fills these pointers, and they are used only inside each block, whose dialog owns the
    // widgets and deletes them when the block ends.
    QPushButton *start;
    QLabel *untagged;
    QLabel *unknown;
    {
        QDialog d;
        build(d, start, untagged, unknown);
        EXPECT_EQ(d.windowTitle(), "General");
        EXPECT_EQ(start->text(), "Start");
        // The font family changes with the language, as the captions do.
        EXPECT_EQ(start->font().family(), "MS UI Gothic");
        EXPECT_EQ(unknown->text(), "Design");
    }
    SetLanguageOffset(kJapaneseOffset);
    {
        QDialog d;
        build(d, start, untagged, unknown);
        EXPECT_EQ(d.windowTitle(), "全般設定");
        EXPECT_EQ(start->text(), "計測開始");
        EXPECT_EQ(start->font().family(), "ＭＳ Ｐゴシック");
        // A label without an id keeps its text in Japanese too.
        EXPECT_EQ(untagged->text(), "V[V]");
        EXPECT_EQ(unknown->text(), "Design") << "a missing id keeps the design caption";
    }
    // The offset is global, so English is put back for later tests.
    SetLanguageOffset(kEnglishOffset);
}
