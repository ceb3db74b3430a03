// The day lists of the Graph, Save and Irr vs Par. tabs, the Line Color
// buttons and the tester tab, driven through the main window.

#include "support/ListAppFixture.h"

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

TEST(DayLists, RowsOfTheChosenDaysWithTheirValuesAndThePickersInStep)
{
    ListApp app;
    app.showTab(2);
    DayListGrid *save = app.grid(2);
    // The fixture's Save tab opens on 20 May with three records, while 21 May holds one more; the
    // other tests below rely on these counts.
    ASSERT_EQ(save->rowCount(), 3) << "one day on the Save tab";
    EXPECT_EQ(app.column(2, 0), QStringList({"1", "2", "3"})) << "index positions, in index order";
    EXPECT_EQ(app.column(2, 1), QStringList({"001", "002", "003"}));
    EXPECT_EQ(app.column(2, 2), QStringList({"2013/05/20", "2013/05/20", "2013/05/20"}));
    EXPECT_EQ(app.column(2, 4), QStringList({"BATT No1", "Battery 2", "Module X"}));
    // Values are compared through NumericValue, not as text, so the check holds whatever number
    // format the grid uses.
    EXPECT_DOUBLE_EQ(NumericValue(save->text(0, 5)), 800);
    EXPECT_DOUBLE_EQ(NumericValue(save->text(2, 6)), 38.25);
    // Every one of the kDayListColumns headers must equal its entry in DayListHeaders, in the same
    // order.
    for (int c = 0; c < kDayListColumns; ++c)
        EXPECT_EQ(save->model()->headerData(c, Qt::Horizontal).toString(), DayListHeaders()[std::size_t(c)]);

    // The Save tab's date reached the other pickers; the Graph tab spans days.
    EXPECT_EQ(app.list(1).picker->date(), QDate(2013, 5, 20));
    EXPECT_EQ(app.list(3).picker->date(), QDate(2013, 5, 20));
    app.showTab(1);
    EXPECT_EQ(app.grid(1)->rowCount(), 3);
    // A span of 2 lists the picker's day and the next: 20 and 21 May give 3 + 1 = 4 rows; moving
    // the picker to 21 May then covers 21 and 22 May, so only 1 row remains.
    app.window->graphTab->TextDay->setValue(2);
    EXPECT_EQ(app.grid(1)->rowCount(), 4) << "20 and 21 May";
    app.list(1).picker->setDate(QDate(2013, 5, 21));
    EXPECT_EQ(app.grid(1)->rowCount(), 1);
    // Showing the Irr tab after the Graph tab's picker moved shows that the Save and Irr pickers
    // took the new date too.
    app.showTab(3);
    EXPECT_EQ(app.column(3, 2), QStringList{"2013/05/21"}) << "the Irr list follows the Graph tab's date";
    EXPECT_EQ(app.window->saveTab->list.picker->date(), QDate(2013, 5, 21));
}

TEST(DayLists, NameFilterOnEnterAndLowIrradianceBoxesInStep)
{
    ListApp app;
    app.showTab(2);
    QLineEdit *filter = app.list(2).nameFilter;
    // Typing alone does not refilter, so all three rows are still listed until Enter.
    Type(filter, QStringLiteral("batt"));
    EXPECT_EQ(app.grid(2)->rowCount(), 3) << "the filter applies on Enter";
    // After Enter, "batt" matches "BATT No1" and "Battery 2" regardless of case, and Module X
    // drops out.
    PressEnter(filter);
    EXPECT_EQ(app.column(2, 4), QStringList({"BATT No1", "Battery 2"}));

    // Threshold 0: Er 0.0 is low irradiance data.
    app.globals.parameters.IrradianceThreshold = 0;
    // One click on the Irr tab's box unticks the low-irradiance box on all three list tabs, as the
    // loop checks.
    app.list(3).includeLow->click();
    for (int tab = 1; tab <= 3; ++tab)
        EXPECT_FALSE(app.list(tab).includeLow->isChecked()) << "tab " << tab;
    app.showTab(2);
    EXPECT_EQ(app.column(2, 4), QStringList{"BATT No1"}) << "the name filter stays, Battery 2 (Er 0) is low";

    // At 650 only BATT No1 (Er 800) stays above the threshold; a record whose Er equals the
    // threshold is dropped as well.
    app.globals.parameters.IrradianceThreshold = 650;
    filter->clear();
    PressEnter(filter);
    EXPECT_EQ(app.column(2, 4), QStringList{"BATT No1"}) << "Er equal to the threshold is low too";
    // Ticking the box on the Save tab brings back all three rows and ticks the Graph tab's box
    // with it.
    app.list(2).includeLow->click();
    EXPECT_EQ(app.grid(2)->rowCount(), 3);
    EXPECT_TRUE(app.list(1).includeLow->isChecked());
}

TEST(DayLists, HeaderClicksSortAndTheSelectionFollowsItsRecords)
{
    ListApp app;
    app.showTab(2);
    DayListGrid *grid = app.grid(2);
    // A record is ticked before sorting so that the selection can be checked after the rows move.
    app.tick(2, {"10:00:00"});
    const QStringList selected = app.selectedFiles();
    ASSERT_EQ(selected.size(), 1);

    constexpr int voc = 6, time = 3;
    // The first click on a column sorts it descending, and the second click sorts it ascending.
    ClickHeader(grid, voc);
    EXPECT_EQ(app.column(2, 3), QStringList({"09:00:00", "11:00:00", "10:00:00"})) << "Voc descending first";
    ClickHeader(grid, voc);
    EXPECT_EQ(app.column(2, 3), QStringList({"10:00:00", "11:00:00", "09:00:00"})) << "then ascending";
    // The direction toggles per list, not per column: after ascending on Voc, a click on Time
    // sorts descending.
    ClickHeader(grid, time);
    EXPECT_EQ(app.column(2, 3), QStringList({"11:00:00", "10:00:00", "09:00:00"}))
        << "the direction belongs to the list: descending again";
    EXPECT_EQ(grid->currentIndex().row(), 0);

    EXPECT_EQ(app.ticked(2), QStringList{"10:00:00"}) << "the check box moved with its record";
    EXPECT_EQ(app.selectedFiles(), selected);

    // A click on a data row sorts nothing.
    const QStringList before = app.column(2, 3);
    // Point (40, 5) in the viewport lies on the first data row, below the header, so this press
    // must leave the order as it was.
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
    // 09:00:00 and 11:00:00 are index positions 0 and 2, so exactly those two flags are set.
    app.tick(2, {"09:00:00", "11:00:00"});
    EXPECT_EQ(app.globals.selection.count(), 2);
    EXPECT_TRUE(app.globals.selection.isSet(0));
    EXPECT_TRUE(app.globals.selection.isSet(2));
    app.grid(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(app.globals.selection.isSet(0));
    EXPECT_TRUE(app.globals.selection.isSet(2));

    // Moving the picker away and back refills the list, which clears both the ticks and the
    // selection.
    app.list(2).picker->setDate(QDate(2013, 5, 19));
    app.list(2).picker->setDate(QDate(2013, 5, 20));
    EXPECT_EQ(app.globals.selection.count(), 0) << "a date change clears the selection";
    EXPECT_EQ(app.ticked(2), QStringList());

    app.tick(2, {"09:00:00"});
    // Switching tabs rescans the folder and drops the tick made just before.
    app.showTab(1);
    EXPECT_EQ(app.globals.selection.count(), 0) << "a tab switch rescans the folder";
}

TEST(DayLists, SelectAllAndClearAllTouchOnlyTheListedRows)
{
    ListApp app;
    app.showTab(1);
    // With a span of 2 and the filter "batt", three rows are listed; Select All sets their
    // positions 0, 1 and 3, and Module X at position 2 stays clear.
    app.window->graphTab->TextDay->setValue(2);
    app.list(1).nameFilter->setText(QStringLiteral("batt"));
    PressEnter(app.list(1).nameFilter);
    ASSERT_EQ(app.grid(1)->rowCount(), 3);
    app.list(1).selectAll->click();
    EXPECT_EQ(app.ticked(1).size(), 3);
    EXPECT_EQ(app.globals.selection.selectedPositions(), std::vector<int>({0, 1, 3})) << "Module X is not listed";
    // Row 0 is already unticked, so Clear All must still clear the remaining rows as well.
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
    // Leaving the box with "0" or nothing typed sets it to 1, while "15" is kept as it is.
    for (const auto &[typed, expected] : std::vector<std::pair<QString, int>>{{"0", 1}, {"", 1}, {"15", 15}}) {
        span->setValue(5);
        edit->setText(typed);
        LeaveBox(span);
        EXPECT_EQ(span->value(), expected) << typed.toStdString();
        EXPECT_EQ(span->text(), QString::number(expected)) << typed.toStdString();
    }
    span->setValue(5);
    edit->selectAll();
    // The text is selected first so that the typing replaces the old value instead of adding to
    // it.
    Type(span, QStringLiteral("150"));
    EXPECT_LE(span->value(), 99) << "a third digit cannot be typed";
}

TEST(DayLists, RecordsOfADownloadAppearAtTheNextTabSwitch)
{
    SimOptions options;
    options.storedRecords = 2;
    AppFixture app(kEnglishOffset, options);
    // Button 1 of the yes/no question keeps the records on the instrument, so the download leaves
    // them in place.
    app.onModal = [](QDialog &dialog) {
        // The erase question: keep the instrument's data.
        if (auto *question = qobject_cast<frmYesNo *>(&dialog))
            question->cmdYesNo[1]->click();
    };
    // The Save tab is shown before the download, so the index is scanned while the folder is still
    // empty.
    app.window->SSTab1->setCurrentIndex(2);
    app.window->SSTab1->setCurrentIndex(0);
    app.window->measureTab->Command2->click();
    const QStringList files = QDir(app.data.path()).entryList({QStringLiteral("*.VDF")}, QDir::Files);
    ASSERT_EQ(files.size(), 2);
    // The first eight characters of a record's file name are its date in yyyyMMdd form, which is
    // used here to pick the day.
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
    // Hard links to one file make the 20,000 files of 1 June cheap to create; each name starts
    // with 201306010, so all of them sort before the newest file's name.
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
    // Positions are shown counting from 1: the fixture's records, then the original and its 19,999
    // links, then the newest, which is therefore number kRecords.size() + 20000 + 1.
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
    // The last row of 1 June is the last link, one position before the newest record.
    EXPECT_EQ(app.grid(2)->text(kCopies - 1, 0), QString::number(int(kRecords.size()) + kCopies));
    app.list(2).selectAll->click();
    EXPECT_EQ(app.globals.selection.count(), kCopies);
    EXPECT_EQ(app.grid(2)->checkState(kCopies - 1), Qt::Checked);
}

TEST(DayLists, TheTabSwitchShowsTheBusyCursorWhileItScans)
{
    ListApp app;
    std::vector<Qt::CursorShape> seen;
    // The slot records the override cursor at the moment the grid is refilled; one reset with the
    // wait cursor is expected.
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
        // The label's right edge must line up with the tab widget's right edge, and its top must
        // be at 0.
        EXPECT_EQ(version->x() + version->width(), app.window->SSTab1->width()) << "tab " << tab;
        EXPECT_TRUE(version->isVisible());
    }

    // The instrument is busy: the list tabs are refused, the lists stay.
    app.showTab(2);
    app.tick(2, {"09:00:00"});
    app.window->SSTab1->setCurrentIndex(0);
    // With the measure tab's Command3 disabled, the switch to tab 2 is refused and tab 0 stays
    // current; the selection still counting 1 shows that no rescan ran.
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
    // The handler records the colour the dialog opens on and returns the current answer; an empty
    // answer acts as Cancel.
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
    // The Irr tab's buttons store from CurveColors[8] on: button 3 goes to index 11 and button 1
    // to index 9, as the checks below show.
    app.window->irrTab->btnCURVE[3]->click();
    EXPECT_EQ(SwatchColour(app.window->irrTab->lblCURVE[3]), Rgb(200, 0, 1));

    // A cancelled dialog stores the swatch's colour as it stands.
    answer.reset();
    // Only the stored value is zeroed; the swatch keeps its default colour, and Cancel writes that
    // colour back.
    app.globals.settings.CurveColors[9] = 0;
    app.window->irrTab->btnCURVE[1]->click();
    EXPECT_EQ(app.globals.settings.CurveColors[9], kDefaultCurveColors[9]);

    Settings stored;
    ASSERT_TRUE(LoadSettings(stored, app.home.path()));
    EXPECT_EQ(stored.CurveColors[2], Rgb(10, 20, 30)) << "written to the settings file at once";
    EXPECT_EQ(stored.CurveColors[11], Rgb(200, 0, 1));
    EXPECT_EQ(stored.CurveColors[9], kDefaultCurveColors[9]);
}

// --- Tester tab ----------------------------------------------------------------------

TEST(TesterTab, DataSaveWritesTheGridWithUnits)
{
    // The variable is set only while the fixture is built and is removed right after, so later
    // tests do not see it.
    qputenv("VT27_TESTER", "1");
    AppFixture app;
    qunsetenv("VT27_TESTER");
    app.window->testerTab->btnTESTER->click();
    app.window->SSTab1->setCurrentIndex(4);
    const QString csv = app.home.file(QStringLiteral("tester.CSV"));
    // The file dialog must offer the CSV suffix; returning a path here acts as the user's choice.
    SetFileHandler([&](const FileRequest &request) -> std::optional<QString> {
        EXPECT_EQ(request.defaultSuffix, "CSV");
        return csv;
    });
    app.window->testerTab->Command12->click();
    const QStringList lines = Lines(csv);
    ASSERT_EQ(lines.size(), 4) << "header and three records";
    // Nine fixed columns are followed by Er1 to Er11, which makes 20 columns in all.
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
        // A row is ticked on each tab so that the screenshot includes a checked box.
        app.tick(tab, {"09:00:00"});
        // Pending events are processed so the layout has settled before the window is checked.
        QCoreApplication::processEvents();
        ASSERT_EQ(app.grid(tab)->rowCount(), 3);
        check(*app.window, QStringLiteral("lists-tab%1").arg(tab));
    }

    frmProgress progress(app.window.get());
    // The labels are given four-digit counts before the dialog is checked.
    progress.UpdateLabel(0, UiText(8500));
    progress.UpdateLabel(1, QStringLiteral(" 9999"));
    progress.UpdateLabel(2, QStringLiteral("/  9999"));
    check(progress, QStringLiteral("progress"));
    EXPECT_EQ(progress.windowTitle(), UiText(8501));
}

// Each test runs once per language and theme that EnglishAndJapanese yields, and LanguageName
// names each run.
INSTANTIATE_TEST_SUITE_P(BothLanguagesBothThemes, FilledTabsLook, EnglishAndJapanese(), LanguageName);
