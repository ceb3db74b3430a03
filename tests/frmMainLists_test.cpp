// The day lists of the Graph, Save and Irr vs Par. tabs, the Line Color
// buttons and the Save tab's Convert, driven through the main window.

#include "common/Conventions.h"
#include "data/Convert.h"
#include "graph/SingleGraph.h"
#include "surface/RecordingSurface.h"
#include "ui/frmGraph.h"
#include "ui/frmProgress.h"
#include "ui/frmYesNo.h"
#include "report/ReportPlugin.h"
#include "settings/Settings.h"
#include "ui/frmMainListTabs.h"
#include "ui/frmMainMeasureTab.h"
#include "support/AppFixture.h"
#include "support/DataFileFixture.h"
#include "support/OfficeFiles.h"
#include "support/WindowChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

using namespace vt27;
using namespace vt27::test;

namespace {

struct Rec {
    int number;
    const char *date;
    const char *time;
    const char *name;
    double er;
    double voc;
};

QString WriteRecord(const QString &folder, const Rec &r)
{
    RecordValues v;
    v.DataNumber = r.number;
    v.Date = QString::fromLatin1(r.date);
    v.Time = QString::fromLatin1(r.time);
    v.DeviceName = QString::fromUtf8(r.name);
    v.Measured[7] = r.er;
    v.Measured[1] = r.voc;
    return WriteDataFileFixture(folder, v);
}

// Three records of 20 May, one of 21 May, in index (name) order.
const std::vector<Rec> kRecords{
    {1, "2013/05/20", "09:00:00", "BATT No1", 800, 40.5},
    {2, "2013/05/20", "10:00:00", "Battery 2", 0.0, 21.7},
    {3, "2013/05/20", "11:00:00", "Module X", 650, 38.25},
    {4, "2013/05/21", "09:30:00", "BATT No1", 900, 41},
};

struct ListApp : AppFixture {
    ListApp(int language = kEnglishOffset) : AppFixture(language)
    {
        for (const Rec &r : kRecords)
            WriteRecord(data.path(), r);
        window->show();
        window->saveTab->list.picker->setDate(QDate(2013, 5, 20));
    }
    DayListGrid *grid(int tab) { return list(tab).grid; }
    DayListControls &list(int tab)
    {
        return tab == 1 ? window->graphTab->list : tab == 2 ? window->saveTab->list : window->irrTab->list;
    }
    void showTab(int tab)
    {
        window->SSTab1->setCurrentIndex(0);
        window->SSTab1->setCurrentIndex(tab);
    }
    QStringList column(int tab, int c)
    {
        QStringList texts;
        for (int r = 0; r < grid(tab)->rowCount(); ++r)
            texts << grid(tab)->text(r, c);
        return texts;
    }
    QStringList ticked(int tab)
    {
        QStringList names;
        for (int r = 0; r < grid(tab)->rowCount(); ++r)
            if (grid(tab)->checkState(r) == Qt::Checked)
                names << grid(tab)->text(r, 3);
        return names;
    }
    // Selects the rows whose time column holds one of the texts.
    void tick(int tab, const QStringList &times)
    {
        for (int r = 0; r < grid(tab)->rowCount(); ++r)
            if (times.contains(grid(tab)->text(r, 3)))
                grid(tab)->setCheckState(r, Qt::Checked);
    }
    QStringList selectedFiles()
    {
        QStringList names;
        for (int p : globals.selection.selectedPositions(globals.index.size()))
            names << globals.index.Entries[std::size_t(p)].FileName;
        return names;
    }
};

void ClickHeader(QTableView *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    const QPoint global = header->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &release);
}

void Type(QWidget *box, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &key);
    }
}

void PressEnter(QWidget *box)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &key);
}

void LeaveBox(QWidget *box)
{
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(box, &in);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
}

QStringList Lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

TEST(DayLists, RowsOfTheChosenDaysWithTheirValuesAndThePickersInStep)
{
    ListApp app;
    app.showTab(2);
    DayListGrid *save = app.grid(2);
    ASSERT_EQ(save->rowCount(), 3) << "one day on the Save tab";
    EXPECT_EQ(app.column(2, 0), QStringList({"1", "2", "3"})) << "index positions, in index order";
    EXPECT_EQ(app.column(2, 1), QStringList({"001", "002", "003"}));
    EXPECT_EQ(app.column(2, 2), QStringList({"2013/05/20", "2013/05/20", "2013/05/20"}));
    EXPECT_EQ(app.column(2, 4), QStringList({"BATT No1", "Battery 2", "Module X"}));
    EXPECT_DOUBLE_EQ(NumericValue(save->text(0, 5)), 800);
    EXPECT_DOUBLE_EQ(NumericValue(save->text(2, 6)), 38.25);
    for (int c = 0; c < kDayListColumns; ++c)
        EXPECT_EQ(save->model()->headerData(c, Qt::Horizontal).toString(), DayListHeaders()[std::size_t(c)]);

    // The Save tab's date reached the other pickers; the Graph tab spans days.
    EXPECT_EQ(app.list(1).picker->date(), QDate(2013, 5, 20));
    EXPECT_EQ(app.list(3).picker->date(), QDate(2013, 5, 20));
    app.showTab(1);
    EXPECT_EQ(app.grid(1)->rowCount(), 3);
    app.window->graphTab->TextDay->setValue(2);
    EXPECT_EQ(app.grid(1)->rowCount(), 4) << "20 and 21 May";
    app.list(1).picker->setDate(QDate(2013, 5, 21));
    EXPECT_EQ(app.grid(1)->rowCount(), 1);
    app.showTab(3);
    EXPECT_EQ(app.column(3, 2), QStringList{"2013/05/21"}) << "the Irr list follows the Graph tab's date";
    EXPECT_EQ(app.window->saveTab->list.picker->date(), QDate(2013, 5, 21));
}

TEST(DayLists, NameFilterOnEnterAndLowIrradianceBoxesInStep)
{
    ListApp app;
    app.showTab(2);
    QLineEdit *filter = app.list(2).nameFilter;
    Type(filter, QStringLiteral("batt"));
    EXPECT_EQ(app.grid(2)->rowCount(), 3) << "the filter applies on Enter";
    PressEnter(filter);
    EXPECT_EQ(app.column(2, 4), QStringList({"BATT No1", "Battery 2"}));

    // Threshold 0: Er 0.0 is low irradiance data.
    app.globals.parameters.IrradianceThreshold = 0;
    app.list(3).includeLow->click();
    for (int tab = 1; tab <= 3; ++tab)
        EXPECT_FALSE(app.list(tab).includeLow->isChecked()) << "tab " << tab;
    app.showTab(2);
    EXPECT_EQ(app.column(2, 4), QStringList{"BATT No1"}) << "the name filter stays, Battery 2 (Er 0) is low";

    app.globals.parameters.IrradianceThreshold = 650;
    filter->clear();
    PressEnter(filter);
    EXPECT_EQ(app.column(2, 4), QStringList{"BATT No1"}) << "Er equal to the threshold is low too";
    app.list(2).includeLow->click();
    EXPECT_EQ(app.grid(2)->rowCount(), 3);
    EXPECT_TRUE(app.list(1).includeLow->isChecked());
}

TEST(DayLists, HeaderClicksSortAndTheSelectionFollowsItsRecords)
{
    ListApp app;
    app.showTab(2);
    DayListGrid *grid = app.grid(2);
    app.tick(2, {"10:00:00"});
    const QStringList selected = app.selectedFiles();
    ASSERT_EQ(selected.size(), 1);

    constexpr int voc = 6, time = 3;
    ClickHeader(grid, voc);
    EXPECT_EQ(app.column(2, 3), QStringList({"09:00:00", "11:00:00", "10:00:00"})) << "Voc descending first";
    ClickHeader(grid, voc);
    EXPECT_EQ(app.column(2, 3), QStringList({"10:00:00", "11:00:00", "09:00:00"})) << "then ascending";
    ClickHeader(grid, time);
    EXPECT_EQ(app.column(2, 3), QStringList({"11:00:00", "10:00:00", "09:00:00"}))
        << "the direction belongs to the list: descending again";
    EXPECT_EQ(grid->currentIndex().row(), 0);

    EXPECT_EQ(app.ticked(2), QStringList{"10:00:00"}) << "the check box moved with its record";
    EXPECT_EQ(app.selectedFiles(), selected);

    // A click on a data row sorts nothing.
    const QStringList before = app.column(2, 3);
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(40, 5), grid->viewport()->mapToGlobal(QPoint(40, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    EXPECT_EQ(app.column(2, 3), before);

    // Each list has its own direction.
    ClickHeader(app.grid(2), voc);
    app.showTab(3);
    ClickHeader(app.grid(3), voc);
    EXPECT_EQ(app.column(3, 3), QStringList({"09:00:00", "11:00:00", "10:00:00"}));
}

TEST(DayLists, CheckBoxesSetTheSelectionUntilTheListIsRefilled)
{
    ListApp app;
    app.showTab(2);
    app.tick(2, {"09:00:00", "11:00:00"});
    EXPECT_EQ(app.globals.selection.count(), 2);
    EXPECT_TRUE(app.globals.selection.isSet(0));
    EXPECT_TRUE(app.globals.selection.isSet(2));
    app.grid(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(app.globals.selection.isSet(0));
    EXPECT_TRUE(app.globals.selection.isSet(2));

    app.list(2).picker->setDate(QDate(2013, 5, 19));
    app.list(2).picker->setDate(QDate(2013, 5, 20));
    EXPECT_EQ(app.globals.selection.count(), 0) << "a date change clears the selection";
    EXPECT_EQ(app.ticked(2), QStringList());

    app.tick(2, {"09:00:00"});
    app.showTab(1);
    EXPECT_EQ(app.globals.selection.count(), 0) << "a tab switch rescans the folder";
}

TEST(DayLists, SelectAllAndClearAllTouchOnlyTheListedRows)
{
    ListApp app;
    app.showTab(1);
    app.window->graphTab->TextDay->setValue(2);
    app.list(1).nameFilter->setText(QStringLiteral("batt"));
    PressEnter(app.list(1).nameFilter);
    ASSERT_EQ(app.grid(1)->rowCount(), 3);
    app.list(1).selectAll->click();
    EXPECT_EQ(app.ticked(1).size(), 3);
    EXPECT_EQ(app.globals.selection.selectedPositions(), std::vector<int>({0, 1, 3})) << "Module X is not listed";
    app.grid(1)->setCheckState(0, Qt::Unchecked);
    app.list(1).clearAll->click();
    EXPECT_EQ(app.globals.selection.count(), 0);
    EXPECT_EQ(app.ticked(1), QStringList());
}

TEST(DayLists, DaySpanBoxKeepsOneToNinetyNine)
{
    ListApp app;
    QSpinBox *span = app.window->graphTab->TextDay;
    auto *edit = span->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    for (const auto &[typed, expected] : std::vector<std::pair<QString, int>>{{"0", 1}, {"", 1}, {"15", 15}}) {
        span->setValue(5);
        edit->setText(typed);
        LeaveBox(span);
        EXPECT_EQ(span->value(), expected) << typed.toStdString();
        EXPECT_EQ(span->text(), QString::number(expected)) << typed.toStdString();
    }
    span->setValue(5);
    edit->selectAll();
    Type(span, QStringLiteral("150"));
    EXPECT_LE(span->value(), 99) << "a third digit cannot be typed";
}

TEST(DayLists, RecordsOfADownloadAppearAtTheNextTabSwitch)
{
    SimOptions options;
    options.storedRecords = 2;
    AppFixture app(kEnglishOffset, options);
    app.onModal = [](QDialog &dialog) {
        // The erase question: keep the instrument's data.
        if (auto *question = qobject_cast<frmYesNo *>(&dialog))
            question->cmdYesNo[1]->click();
    };
    app.window->SSTab1->setCurrentIndex(2);
    app.window->SSTab1->setCurrentIndex(0);
    app.window->measureTab->Command2->click();
    const QStringList files = QDir(app.data.path()).entryList({QStringLiteral("*.VDF")}, QDir::Files);
    ASSERT_EQ(files.size(), 2);
    const QDate day = QDate::fromString(files.front().left(8), QStringLiteral("yyyyMMdd"));
    app.window->saveTab->list.picker->setDate(day);
    app.window->SSTab1->setCurrentIndex(2);
    EXPECT_GE(app.window->saveTab->list.grid->rowCount(), 1);
    EXPECT_EQ(app.globals.index.size(), 2);
}

TEST(DayLists, TwentyThousandFilesListTheNewestOnEveryTab)
{
    // Well past the old limit of 9,999 files, and the newest file comes last
    // in name order: it must still be listed everywhere.
    ListApp app;
    RecordValues copy;
    copy.Date = QStringLiteral("2013/06/01");
    copy.DeviceName = QStringLiteral("Copy");
    const QString original = WriteDataFileFixture(app.data.path(), copy, QStringLiteral("20130601000000000.VDF"));
    constexpr int kCopies = 20000;
    for (int k = 1; k < kCopies; ++k) {
        const QString name = QStringLiteral("201306010%1.VDF").arg(k, 8, 10, QChar(u'0'));
        std::error_code error;
        std::filesystem::create_hard_link(QFile::encodeName(original).toStdString(),
                                          QFile::encodeName(app.data.file(name)).toStdString(), error);
        ASSERT_FALSE(error) << error.message();
    }
    RecordValues newest;
    newest.Date = QStringLiteral("2013/10/15");
    newest.DeviceName = QStringLiteral("Newest");
    WriteDataFileFixture(app.data.path(), newest, QStringLiteral("20131015120000001.VDF"));
    const int newestPosition = int(kRecords.size()) + kCopies + 1;

    for (int tab : {1, 2, 3}) {
        app.list(tab).picker->setDate(QDate(2013, 10, 15));
        app.showTab(tab);
        ASSERT_EQ(app.globals.index.size(), newestPosition) << "tab " << tab;
        EXPECT_EQ(app.column(tab, 4), QStringList{"Newest"}) << "tab " << tab;
        EXPECT_EQ(app.column(tab, 0), QStringList{QString::number(newestPosition)}) << "tab " << tab;
        // Selected beyond the old table of 10000 flags, and walked by the commands.
        app.grid(tab)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(app.selectedFiles(), QStringList{"20131015120000001.VDF"}) << "tab " << tab;
    }

    // A day of 20,000 rows fills; Select All reaches every one of them.
    app.list(2).picker->setDate(QDate(2013, 6, 1));
    ASSERT_EQ(app.grid(2)->rowCount(), kCopies);
    EXPECT_EQ(app.grid(2)->text(kCopies - 1, 0), QString::number(int(kRecords.size()) + kCopies));
    app.list(2).selectAll->click();
    EXPECT_EQ(app.globals.selection.count(), kCopies);
    EXPECT_EQ(app.grid(2)->checkState(kCopies - 1), Qt::Checked);
}

TEST(DayLists, TheTabSwitchShowsTheBusyCursorWhileItScans)
{
    ListApp app;
    std::vector<Qt::CursorShape> seen;
    QObject::connect(app.grid(2)->model(), &QAbstractItemModel::modelReset, [&seen] {
        seen.push_back(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
    });
    app.showTab(2);
    EXPECT_EQ(seen, std::vector<Qt::CursorShape>{Qt::WaitCursor});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "restored after the scan";
}

TEST(DayLists, VersionLabelOnEveryTabClickAndNoListTabWhileBusy)
{
    ListApp app;
    QLabel *version = app.window->lblVer;
    for (int tab : {2, 0, 3}) {
        app.window->SSTab1->setCurrentIndex(tab);
        EXPECT_EQ(version->text(), "Ver.01.001") << "tab " << tab;
        EXPECT_EQ(version->y(), 0) << "tab " << tab;
        EXPECT_EQ(version->x() + version->width(), app.window->SSTab1->width()) << "tab " << tab;
        EXPECT_TRUE(version->isVisible());
    }

    // The instrument is busy: the list tabs are refused, the lists stay.
    app.showTab(2);
    app.tick(2, {"09:00:00"});
    app.window->SSTab1->setCurrentIndex(0);
    app.window->measureTab->Command3->setEnabled(false);
    app.window->SSTab1->setCurrentIndex(2);
    EXPECT_EQ(app.window->SSTab1->currentIndex(), 0);
    EXPECT_EQ(app.globals.selection.count(), 1) << "no rescan while busy";
}

// --- Line Color ------------------------------------------------------------

TEST(LineColour, ChoiceShownAndStoredCancelKeepsTheSwatch)
{
    AppFixture app;
    std::vector<int> offered;
    std::optional<int> answer = Rgb(10, 20, 30);
    SetColourHandler([&](int initial) {
        offered.push_back(initial);
        return answer;
    });
    QLabel *stcSwatch = app.window->graphTab->lblCURVE[2];
    app.window->graphTab->btnCURVE[2]->click();
    EXPECT_EQ(offered, std::vector<int>{kDefaultCurveColors[2]}) << "the dialog opens on the swatch's colour";
    EXPECT_EQ(SwatchColour(stcSwatch), Rgb(10, 20, 30));
    EXPECT_EQ(app.globals.settings.CurveColors[2], Rgb(10, 20, 30));

    answer = Rgb(200, 0, 1);
    app.window->irrTab->btnCURVE[3]->click();
    EXPECT_EQ(SwatchColour(app.window->irrTab->lblCURVE[3]), Rgb(200, 0, 1));

    // A cancelled dialog stores the swatch's colour as it stands.
    answer.reset();
    app.globals.settings.CurveColors[9] = 0;
    app.window->irrTab->btnCURVE[1]->click();
    EXPECT_EQ(app.globals.settings.CurveColors[9], kDefaultCurveColors[9]);

    Settings stored;
    ASSERT_TRUE(LoadSettings(stored, app.home.path()));
    EXPECT_EQ(stored.CurveColors[2], Rgb(10, 20, 30)) << "written to the settings file at once";
    EXPECT_EQ(stored.CurveColors[11], Rgb(200, 0, 1));
    EXPECT_EQ(stored.CurveColors[9], kDefaultCurveColors[9]);
}

// --- Save tab ----------------------------------------------------------------------

TEST(SaveTab, PrefixBoxKeysPasteAndFocusLoss)
{
    AppFixture app;
    QLineEdit *box = app.window->saveTab->txtFileLabel;
    const struct {
        const char *start;
        const char *typed;
        const char *result;
    } typing[] = {
        {"", "-", ""},            // not first
        {"", "_", ""},
        {"", "Ab9-_z", "Ab9-_z"}, // after some text they are fine
        {"", "a.b/c d$", "abcd"},
        {"ab", "\b", "a"},        // control keys pass
    };
    for (const auto &t : typing) {
        box->setText(QString::fromLatin1(t.start));
        box->end(false);
        if (QString::fromLatin1(t.typed) == QLatin1String("\b")) {
            QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
            QApplication::sendEvent(box, &back);
        } else {
            Type(box, QString::fromLatin1(t.typed));
        }
        EXPECT_EQ(box->text(), QString::fromLatin1(t.result)) << t.typed;
    }

    const struct {
        const char *pasted;
        const char *result;
    } pasting[] = {
        {"_X", ""},               // starts with an underscore: cleared
        {"-", ""},
        {"../../etc", "etc"},     // never a path out of the converted folder
        {"C:\\tmp\\x", "Ctmpx"},
        {" .v1.2 SITE. ", "v1.2 SITE"},   // only what a file name cannot hold goes
        {"a*b?c\"d<e>f|g", "abcdefg"},
        {"LAB_1", "LAB_1"},
    };
    for (const auto &p : pasting) {
        box->clear();
        box->insert(QString::fromLatin1(p.pasted));
        EXPECT_EQ(box->text(), QString::fromLatin1(p.result)) << p.pasted;
    }

    LeaveBox(box);
    EXPECT_EQ(app.globals.settings.FilePrefix, "LAB_1");
    Settings stored;
    ASSERT_TRUE(LoadSettings(stored, app.home.path()));
    EXPECT_EQ(stored.FilePrefix, "LAB_1");
}

// A prefix from a hand-edited settings file is cleaned in the box, and the
// CSV files written after a download use that cleaned prefix, not a path.
TEST(SaveTab, StoredPrefixWithAPathNeverLeavesTheConvertedFolder)
{
    TempDir outer;
    const QString converted = outer.file(QStringLiteral("converted"));
    ASSERT_TRUE(QDir().mkpath(converted));
    SimOptions options;
    options.storedRecords = 1;
    AppFixture app(kEnglishOffset, options, [&](Settings &s) {
        s.FilePrefix = QStringLiteral("../up");
        s.AutoCsv = 1;
        s.ConvertedFolder = converted;
    });
    EXPECT_EQ(app.window->saveTab->txtFileLabel->text(), "up");
    EXPECT_EQ(app.globals.settings.FilePrefix, "up");

    app.onModal = [](QDialog &dialog) {
        if (auto *question = qobject_cast<frmYesNo *>(&dialog))
            question->cmdYesNo[1]->click();
    };
    app.window->measureTab->Command2->click();
    const QStringList files = QDir(app.data.path()).entryList({QStringLiteral("*.VDF")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString csv = QStringLiteral("up") + files.front().chopped(4) + QStringLiteral(".csv");
    EXPECT_EQ(QDir(converted).entryList(QDir::Files), QStringList{csv});
    EXPECT_EQ(QDir(outer.path()).entryList(QDir::Files), QStringList()) << "nothing beside the converted folder";
}

// Start-up keeps a stored prefix that can stand in a file name as it is.
TEST(SaveTab, StoredPrefixKeepsDotsBlanksAndJapanese)
{
    for (const QString prefix : {QStringLiteral("v1.2 SITE"), QStringLiteral("東京サイト-1")}) {
        AppFixture app(kEnglishOffset, {}, [&](Settings &s) { s.FilePrefix = prefix; });
        EXPECT_EQ(app.window->saveTab->txtFileLabel->text(), prefix);
        EXPECT_EQ(app.globals.settings.FilePrefix, prefix);
    }
}

TEST(SaveTab, SaveDataGatesAutomaticCsvWhichSetsTheSetting)
{
    AppFixture app(kEnglishOffset, {}, [](Settings &s) { s.AutoCsv = 1; });
    frmMainMeasureTab &t = *app.window->measureTab;
    EXPECT_TRUE(t.chkCSV->isChecked());
    t.Check2->click();
    EXPECT_FALSE(t.Check2->isChecked());
    EXPECT_FALSE(t.chkCSV->isEnabled());
    EXPECT_EQ(app.globals.settings.AutoCsv, 1) << "disabling does not change the setting";
    t.Check2->click();
    EXPECT_TRUE(t.chkCSV->isEnabled());
    t.chkCSV->click();
    EXPECT_EQ(app.globals.settings.AutoCsv, 0);
    t.chkCSV->click();
    EXPECT_EQ(app.globals.settings.AutoCsv, 1);
}

TEST(SaveTab, ConvertSelectedDataWritesOneCsvPerRecordAndNamesTheUnreadable)
{
    ListApp app;
    TempDir converted;
    app.globals.settings.ConvertedFolder = converted.path();
    // Indexed (line 1 holds the header text) but not loadable (it is not
    // the header line): 21 May 2013, 14:30:05.
    const RecordValues broken;
    QByteArray bytes = MakeDataFileBytes(broken);
    ASSERT_TRUE(bytes.startsWith("VT-27 Data File\r\n"));
    bytes.replace(0, 15, "VT-27 Data File ");
    app.data.write(DataFileNameFor(broken), bytes);

    app.list(2).picker->setDate(QDate(2013, 5, 21));
    app.showTab(2);
    ASSERT_EQ(app.grid(2)->rowCount(), 2);
    app.list(2).selectAll->click();
    app.window->saveTab->txtFileLabel->setText(QStringLiteral("ABC"));
    app.window->saveTab->optFILE[1]->click();
    app.window->saveTab->Command23->click();

    const QString good = QStringLiteral("ABC20130521093000004.CSV");
    EXPECT_EQ(QDir(converted.path()).entryList(QDir::Files), QStringList{good})
        << "no CSV of the previous record under the unreadable one's name";
    const QStringList lines = Lines(converted.file(good));
    ASSERT_EQ(lines.size(), 438);
    EXPECT_EQ(lines[36], "0.000,5.123");
    EXPECT_EQ(lines[437], "41.000,0.000");
    EXPECT_EQ(app.window->saveTab->lblFileName->text(), converted.file(good));
    ASSERT_EQ(app.messages.size(), 1) << "the unreadable record is named once at the end";
    EXPECT_TRUE(app.messages[0].startsWith(UiText(kMessageNotConverted)));
    EXPECT_TRUE(app.messages[0].contains(DataFileNameFor(broken)));

    // A converted folder that is missing sends the CSV files to the program folder.
    app.globals.settings.ConvertedFolder = converted.file(QStringLiteral("missing"));
    app.messages.clear();
    app.grid(2)->setCheckState(1, Qt::Unchecked);
    app.window->saveTab->Command23->click();
    EXPECT_TRUE(QFile::exists(app.home.file(good)));
    EXPECT_TRUE(app.messages.isEmpty());
}

TEST(SaveTab, ConvertIvParametersWritesOneTable)
{
    ListApp app;
    TempDir converted;
    app.globals.settings.ConvertedFolder = converted.path();
    app.showTab(2);
    app.window->saveTab->optFILE[2]->click();
    app.window->saveTab->Command23->click();
    // The picker's date with its time of day (the window's start, 10:07:30).
    const QString table = converted.file(QStringLiteral("CHARA20130520100730.CSV"));
    EXPECT_EQ(Lines(table).size(), 1) << "nothing selected: the header row only";

    app.list(2).selectAll->click();
    app.window->saveTab->Command23->click();
    const QStringList lines = Lines(table);
    ASSERT_EQ(lines.size(), 4) << "replaced, a header and three records";
    EXPECT_TRUE(lines[0].endsWith(u','));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("BATT No1,")));
    EXPECT_FALSE(lines[3].endsWith(u','));
    EXPECT_EQ(app.window->saveTab->lblFileName->text(), table);
    EXPECT_TRUE(app.messages.isEmpty());
}

// A file that fails half-way through loading (its time is damaged, its number
// and date were already read) must not leave a mix of two measurements as the
// current record, whichever CSV kind is made.
TEST(SaveTab, ConvertKeepsTheCurrentRecordWholeWhenAFileFailsHalfWay)
{
    for (int option : {1, 2}) {
        ListApp app;
        TempDir converted;
        app.globals.settings.ConvertedFolder = converted.path();
        RecordValues damaged;
        damaged.DataNumber = 99;
        damaged.DeviceName = QStringLiteral("Damaged");
        damaged.Time = QStringLiteral("xx:30:05");
        // Indexed after the record of 09:30, so it is loaded last.
        WriteDataFileFixture(app.data.path(), damaged, QStringLiteral("20130521143005099.VDF"));

        app.list(2).picker->setDate(QDate(2013, 5, 21));
        app.showTab(2);
        ASSERT_EQ(app.grid(2)->rowCount(), 2) << "option " << option;
        app.list(2).selectAll->click();
        app.window->saveTab->optFILE[std::size_t(option)]->click();
        app.window->saveTab->Command23->click();

        const MeasurementRecord &current = app.globals.record;
        EXPECT_EQ(current.DataNumber, 4) << "option " << option;
        EXPECT_EQ(current.MeasureDate, QDate(2013, 5, 21)) << "option " << option;
        EXPECT_EQ(current.MeasureTime, QTime(9, 30)) << "option " << option;
        EXPECT_EQ(current.DeviceName, "BATT No1") << "option " << option;
        ASSERT_EQ(app.messages.size(), 1) << "option " << option;
        EXPECT_TRUE(app.messages[0].contains(QStringLiteral("20130521143005099.VDF")));
    }
}

namespace {

// A scripted office that records what the progress window showed at each
// report; an inner backend (the real office) may do the work.
struct OfficeScript {
    bool openOk = true;
    std::deque<ReportOutcome> outcomes;
    int hangAt = -1;               // this report waits on the office until cancelled
    std::function<bool()> isCancelled;
    std::unique_ptr<ReportBackend> inner;
    QStringList seen;   // "visible caption | label0 | label1 | label2 | file-name box"
    QStringList paths;
};

class ScriptedOffice : public ReportBackend {
public:
    ScriptedOffice(OfficeScript &s, QLabel *fileName) : m_s(s), m_fileName(fileName) {}
    bool Open(const QString &t, const ReportBackendOptions &o) override
    {
        m_s.isCancelled = o.isCancelled;
        return m_s.inner ? m_s.inner->Open(t, o) : m_s.openOk;
    }
    ReportOutcome Create(const ReportRequest &request) override
    {
        QString state = QStringLiteral("none");
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<frmProgress *>(w); p && p->isVisible())
                state = QStringList{p->windowTitle(), p->Label[0]->text(), p->Label[1]->text(), p->Label[2]->text()}
                            .join(u'|');
        m_s.seen << state + u'|' + m_fileName->text();
        m_s.paths << request.outputPath;
        if (m_s.hangAt == m_s.paths.size()) {
            // As the office backend waits on a hung office: polling for a cancel.
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 10000) {
                if (m_s.isCancelled && m_s.isCancelled())
                    return ReportOutcome::Cancelled;
                QThread::msleep(50);
            }
            return ReportOutcome::SaveFailed;
        }
        if (m_s.inner)
            return m_s.inner->Create(request);
        if (m_s.outcomes.empty())
            return ReportOutcome::Saved;
        const ReportOutcome o = m_s.outcomes.front();
        m_s.outcomes.pop_front();
        return o;
    }
    bool Resave(const QString &, const QString &) override { return false; }
    void Close() override
    {
        if (m_s.inner)
            m_s.inner->Close();
    }
    QString LastError() const override { return m_s.inner ? m_s.inner->LastError() : QString(); }
    qint64 OfficeProcessId() const override { return 0; }
    int Restarts() const override { return 0; }

private:
    OfficeScript &m_s;
    QLabel *m_fileName;
};

void UseOffice(ListApp &app, OfficeScript &script)
{
    QLabel *fileName = app.window->saveTab->lblFileName;
    app.window->reportOptions.Factory = [&script, fileName](QString *) -> std::unique_ptr<ReportBackend> {
        return std::make_unique<ScriptedOffice>(script, fileName);
    };
}

bool ProgressShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<frmProgress *>(w) && w->isVisible())
            return true;
    return false;
}

}  // namespace

TEST(SaveTab, CreateReportsShowsProgressAndReportsFailures)
{
    ListApp app;
    TempDir converted;
    app.globals.settings.ConvertedFolder = converted.path();
    OfficeScript script;
    script.outcomes = {ReportOutcome::Saved, ReportOutcome::SaveFailed, ReportOutcome::Saved};
    UseOffice(app, script);
    app.showTab(2);
    app.list(2).selectAll->click();
    app.window->saveTab->txtFileLabel->setText(QStringLiteral("LAB"));
    app.window->saveTab->optFILE[3]->click();
    app.window->saveTab->Command23->click();

    const QString first = converted.file(QStringLiteral("LAB20130520090000001.xls"));
    ASSERT_EQ(script.seen.size(), 3);
    EXPECT_EQ(script.seen[0], "Progress|In Processing...| 1|/  3|" + first);
    EXPECT_TRUE(script.seen[2].startsWith(QStringLiteral("Progress|In Processing...| 3|/  3|")));
    EXPECT_EQ(script.paths[0], first);
    EXPECT_EQ(app.messages, QStringList{"Create report error"}) << "one 9006 for the record that failed";
    EXPECT_FALSE(ProgressShown()) << "closed at the end";

    // No office: 9005 once, no progress, nothing made.
    script.openOk = false;
    script.seen.clear();
    app.messages.clear();
    app.window->saveTab->Command23->click();
    EXPECT_EQ(app.messages, QStringList{"Format file read error"});
    EXPECT_TRUE(script.seen.isEmpty());
    EXPECT_FALSE(ProgressShown());
}

TEST(SaveTab, CancelEndsAReportRunWhileTheOfficeHangs)
{
    ListApp app;
    TempDir converted;
    app.globals.settings.ConvertedFolder = converted.path();
    OfficeScript script;
    script.hangAt = 2;
    UseOffice(app, script);
    app.showTab(2);
    app.list(2).selectAll->click();
    app.window->saveTab->optFILE[3]->click();
    bool blocksOthers = false;
    QTimer::singleShot(300, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<frmProgress *>(w); p && p->isVisible()) {
                blocksOthers = QApplication::activeModalWidget() == p;
                p->Command1->click();
            }
    });
    QElapsedTimer clock;
    clock.start();
    app.window->saveTab->Command23->click();
    EXPECT_LT(clock.elapsed(), 5000) << "the run waited on the office despite Cancel";
    EXPECT_EQ(script.paths.size(), 2) << "no report after the cancelled one";
    EXPECT_TRUE(app.messages.isEmpty()) << app.messages.join(u',').toStdString();
    EXPECT_TRUE(blocksOthers) << "only the progress window takes input during the run";
    EXPECT_FALSE(ProgressShown());
}

TEST(SaveTab, CreateReportsWithoutThePluginIsMessage9005)
{
    ListApp app;
    SetReportPluginPath(app.home.file(QStringLiteral("missing-plugin.so")));
    app.showTab(2);
    app.list(2).selectAll->click();
    app.window->saveTab->optFILE[3]->click();
    app.window->saveTab->Command23->click();
    SetReportPluginPath(QString());
    EXPECT_EQ(app.messages, QStringList{"Format file read error"});
    EXPECT_FALSE(ProgressShown());
}

TEST(SaveTabOffice, CreateReportsWritesTheWorkbooks)
{
    if (!OfficeInstalled())
        GTEST_SKIP() << "no office installed";
    QString error;
    std::unique_ptr<ReportBackend> real = LoadReportBackend(&error);
    if (!real)
        GTEST_SKIP() << "no report plugin: " << error.toStdString();
    ListApp app;
    TempDir converted;
    app.globals.settings.ConvertedFolder = converted.path();
    OfficeScript script;
    script.inner = std::move(real);
    UseOffice(app, script);
    app.showTab(2);
    app.tick(2, {"09:00:00", "11:00:00"});
    app.window->saveTab->txtFileLabel->setText(QStringLiteral("LAB"));
    app.window->saveTab->optFILE[3]->click();
    app.window->saveTab->Command23->click();

    EXPECT_TRUE(app.messages.isEmpty()) << app.messages.join(u';').toStdString();
    const QStringList made{"LAB20130520090000001.xls", "LAB20130520110000003.xls"};
    EXPECT_EQ(QDir(converted.path()).entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name), made);
    ASSERT_EQ(script.seen.size(), 2);
    EXPECT_TRUE(script.seen[1].startsWith(QStringLiteral("Progress|In Processing...| 2|/  2|")));
    const auto books = ReadWorkbooks({converted.file(made[1])});
    ASSERT_EQ(books.size(), 1u);
    ASSERT_FALSE(books[0].sheets.empty());
    EXPECT_EQ(books[0].sheets[0].name, "20130520_110000");
}

// --- Text from the instrument --------------------------------------------------------

// The simulator holds its PV name in Shift_JIS, as the instrument does. The
// measurement's data file keeps those bytes; the graph panel, the automatic
// CSV, the day list and the report show the name.
TEST(InstrumentText, AShiftJisNameIsStoredAsItCameAndShownAsTheName)
{
    const QString name = QStringLiteral("太陽電池");
    SimOptions options;
    options.pvName = name;
    AppFixture app(kEnglishOffset, options, [](Settings &s) { s.AutoCsv = 1; });
    TempDir converted;
    app.globals.settings.ConvertedFolder = converted.path();
    app.window->show();
    app.window->measureTab->Command3->click();
    ASSERT_TRUE(app.messages.isEmpty()) << app.messages.join(u';').toStdString();

    const QStringList files = QDir(app.data.path()).entryList({QStringLiteral("*.VDF")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QList<QByteArray> stored = app.data.read(files[0]).split('\n');
    ASSERT_GT(stored.size(), 5);
    EXPECT_EQ(stored[4], "D03,PV Name," + QStringEncoder("Shift_JIS").encode(name) + "\r");

    ASSERT_NE(app.window->GraphWindow(), nullptr);
    RecordingSurface panel;
    DrawGraph(panel, app.window->GraphWindow()->Input(), true, 0, 0);
    EXPECT_EQ(panel.operations().filter(QRegularExpression(QStringLiteral("^text .*") + name + u'$')).size(), 1)
        << panel.operations().filter(QStringLiteral("text ")).join(u'\n').toStdString();

    const QStringList csvFiles = QDir(converted.path()).entryList({QStringLiteral("*.csv")}, QDir::Files);
    ASSERT_EQ(csvFiles.size(), 1);
    const QByteArray csv = converted.read(csvFiles[0]);
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF" + (QStringLiteral("Name,") + name + QStringLiteral("\r\n")).toUtf8()));

    app.window->saveTab->list.picker->setDate(QDate::fromString(files[0].left(8), QStringLiteral("yyyyMMdd")));
    app.window->SSTab1->setCurrentIndex(2);
    DayListGrid *grid = app.window->saveTab->list.grid;
    ASSERT_EQ(grid->rowCount(), 1);
    QStringList row;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        row << grid->text(0, c);
    EXPECT_TRUE(row.contains(name)) << row.join(u'|').toStdString();

    if (!OfficeInstalled())
        return;
    // The report through the shipped template: the name goes to D5.
    grid->setCheckState(0, Qt::Checked);
    app.window->saveTab->optFILE[3]->click();
    app.window->saveTab->Command23->click();
    EXPECT_TRUE(app.messages.isEmpty()) << app.messages.join(u';').toStdString();
    const QStringList reports = QDir(converted.path()).entryList({QStringLiteral("*.xls")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const auto books = ReadWorkbooks({converted.file(reports[0])});
    ASSERT_EQ(books.size(), 1u);
    ASSERT_FALSE(books[0].sheets.empty());
    EXPECT_EQ(books[0].sheets[0].cell("D5"), name);
}

// --- Tester tab ----------------------------------------------------------------------

TEST(TesterTab, DataSaveWritesTheGridWithUnits)
{
    qputenv("VT27_TESTER", "1");
    AppFixture app;
    qunsetenv("VT27_TESTER");
    app.window->testerTab->btnTESTER->click();
    app.window->SSTab1->setCurrentIndex(4);
    const QString csv = app.home.file(QStringLiteral("tester.CSV"));
    SetFileHandler([&](const FileRequest &request) -> std::optional<QString> {
        EXPECT_EQ(request.defaultSuffix, "CSV");
        return csv;
    });
    app.window->testerTab->Command12->click();
    const QStringList lines = Lines(csv);
    ASSERT_EQ(lines.size(), 4) << "header and three records";
    QString header = QStringLiteral(
        "Number,Date,Time,Estimated Power[W],Test Point,Angle(Tilt.)[deg],Angle(Dirc.)[deg],Nominal[W],Cal[mV/kW/m^2]");
    for (int i = 1; i <= 11; ++i)
        header += QStringLiteral(",Er%1[W/m^2]").arg(i);
    EXPECT_EQ(lines[0], header);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,")));

    // A cancelled dialog writes nothing and says nothing.
    QFile::remove(csv);
    SetFileHandler([](const FileRequest &) { return std::optional<QString>(); });
    app.window->testerTab->Command12->click();
    EXPECT_FALSE(QFile::exists(csv));
    EXPECT_TRUE(app.messages.isEmpty());
}

// --- The filled tabs as a person sees them -------------------------------------------

using FilledTabsLook = WindowLookTest;

TEST_P(FilledTabsLook, CaptionsFitAndNothingOverlaps)
{
    ListApp app(GetParam().offset);
    for (int tab = 1; tab <= 3; ++tab) {
        app.showTab(tab);
        app.tick(tab, {"09:00:00"});
        QCoreApplication::processEvents();
        ASSERT_EQ(app.grid(tab)->rowCount(), 3);
        check(*app.window, QStringLiteral("lists-tab%1").arg(tab));
    }

    frmProgress progress(app.window.get());
    progress.UpdateLabel(0, UiText(8500));
    progress.UpdateLabel(1, QStringLiteral(" 9999"));
    progress.UpdateLabel(2, QStringLiteral("/  9999"));
    check(progress, QStringLiteral("progress"));
    EXPECT_EQ(progress.windowTitle(), UiText(8501));
}

INSTANTIATE_TEST_SUITE_P(BothLanguagesBothThemes, FilledTabsLook, EnglishAndJapanese(), LanguageName);
