// The expected-curve page of the analysis window: records against the module
// remembered for their device, choosing a module, the uncertainty, flags and
// bad module rows named, the exports, the module data dialog, and the look in
// both languages.

#include "analysis/ModuleData.h"
#include "common/Conventions.h"
#include "common/ProgramFolder.h"
#include "support/SimFaultFiles.h"
#include "support/WindowChecks.h"
#include "support/TempDir.h"
#include "ui/ExpectedCurveTab.h"
#include "ui/frmAnalysis.h"
#include "ui/frmModuleTable.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// The name chosen in the module box and stored per device by RememberModule.
const QString kSimModule = QStringLiteral("VT-27 simulator module");
const QByteArray kBadRow = "Broken panel,250,30,8.3,abc,9,0.05,-0.3,-0.4,60,0,3\r\n";

// Records of the simulated instrument: clean ones, then ones with a shaded
// cell group and with doubled series resistance.
std::vector<MeasurementRecord> SimRecords(const QString &folder)
{
    // Three fault sets: none, one shaded group at 0.6 light, and 0.35 ohm of extra series
    // resistance. Each is written twice, so records 0-1 are clean, 2-3 shaded and 4-5 series, and
    // the tests pick records 2 and 4 on that basis.
    SimCurveFaults shade;
    shade.shadedGroups = 1;
    shade.shadedLight = 0.6;
    SimCurveFaults series;
    series.extraSeriesOhm = 0.35;
    QStringList paths;
    int number = 0;
    for (const SimCurveFaults &faults : {SimCurveFaults{}, shade, series}) {
        // The last two arguments are 5, 6, 7 and "0", "1", "2" across the three sets, so no two
        // sets share them.
        paths << WriteSimFaultFiles(folder, faults, 2, quint32(5 + number), QString::number(number));
        ++number;
    }
    return LoadRecords(paths);
}

// The shipped table with a row whose Voc is not a number.
void WriteTableWithBadRow(const QString &home)
{
    LoadModuleTable(home);
    QFile table(ModuleTablePath(home));
    // An ASSERT in a void helper returns from the helper only, so a failure here lets the calling
    // test carry on.
    ASSERT_TRUE(table.open(QIODevice::Append));
    // The QFile destructor closes the file at the end of scope, which flushes the row before the
    // caller reads the table.
    table.write(kBadRow);
}

// Each test gets English text, a US locale for number formats and fresh records in data; home is
// the folder for the module table, the remembered modules and the tab settings.
class ExpectedTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageOffset(kEnglishOffset);
        SetDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        records = SimRecords(data.path());
    }
    TempDir home, data;
    std::vector<MeasurementRecord> records;
};

TEST_F(ExpectedTab, ChoosingAModuleComparesEveryRecordOfThatDeviceAndIsRemembered)
{
    ExpectedCurveTab tab(home.path());
    tab.setRecords(records, {QStringLiteral("broken.VDF")});
    // Six rows: three fault sets of two records each.
    ASSERT_EQ(tab.SummaryTable->rowCount(), 6);
    EXPECT_EQ(tab.ModuleBox->currentIndex(), 0);
    // Before a module is chosen, column 13 says none is chosen, and the unreadable name passed to
    // setRecords appears in the notes.
    EXPECT_EQ(tab.SummaryTable->item(0, 13)->text(), QStringLiteral("No module chosen for this device; No irregularity"));
    EXPECT_TRUE(tab.Notes->toPlainText().contains(QStringLiteral("Records that could not be read: broken.VDF")));

    // Choosing by text both runs the comparison and stores the choice for the first record's
    // device, as the checks below show.
    tab.ModuleBox->setCurrentText(kSimModule);
    EXPECT_EQ(RememberedModule(home.path(), records[0].DeviceName), kSimModule);
    // One choice makes all six records Compared, so all of them are matched through that single
    // remembered device.
    for (const RecordAnalysis &a : tab.analyses())
        EXPECT_EQ(a.Status, ModuleStatus::Compared);
    EXPECT_EQ(tab.SummaryTable->item(0, 11)->text(), QStringLiteral("Pass"));
    // Row 0 is clean and passes; row 2 is the first shaded record and fails.
    EXPECT_EQ(tab.SummaryTable->item(2, 11)->text(), QStringLiteral("Fail"));   // shaded

    // Selecting the shaded record keeps the remembered module in the box and lists the step that
    // was found.
    tab.selectRecord(2);
    EXPECT_EQ(tab.ModuleBox->currentText(), kSimModule);
    EXPECT_TRUE(tab.Notes->toPlainText().contains(QStringLiteral("1. Step at "))) << tab.Notes->toPlainText().toStdString();
    // Record 4 is the first one with extra series resistance.
    tab.selectRecord(4);
    EXPECT_TRUE(tab.Notes->toPlainText().contains(QStringLiteral("Series resistance "))) << tab.Notes->toPlainText().toStdString();
    ASSERT_NE(tab.Plot->pixmap().toImage().isNull(), true);

    // The uncertainty widens the limits and is kept in the settings file.
    const double lower = tab.analyses()[0].Expected->LowerLimit;
    // Raising the uncertainty to 8 must lower the limit by 0.03, for example from 0.90 to 0.87.
    tab.UncertaintyBox->setValue(8.0);
    EXPECT_NEAR(tab.analyses()[0].Expected->LowerLimit, lower - 0.03, 1e-12);
    // A new tab on the same home reads 8.0 back, so the value is stored there.
    ExpectedCurveTab again(home.path());
    EXPECT_EQ(again.UncertaintyBox->value(), 8.0);

    // Back to no module.
    tab.selectRecord(0);
    // Index 0 is the no-module entry: choosing it clears the remembered name to an empty string
    // and returns row 0 to NoModule.
    tab.ModuleBox->setCurrentIndex(0);
    EXPECT_EQ(RememberedModule(home.path(), records[0].DeviceName), QString());
    EXPECT_EQ(tab.analyses()[0].Status, ModuleStatus::NoModule);
}

TEST_F(ExpectedTab, BadModuleRowsAreNamedAndExportsWriteTheSummary)
{
    WriteTableWithBadRow(home.path());
    RememberModule(home.path(), records[0].DeviceName, kSimModule);
    ExpectedCurveTab tab(home.path());
    tab.setRecords(records);
    EXPECT_TRUE(tab.Notes->toPlainText().contains(QStringLiteral("Module table problems:\nLine 7: column \"Voc[V]\" is "
                                                          "not a number - skipped")))
        << tab.Notes->toPlainText().toStdString();
    // The bad row is skipped, so the box holds each example module plus the no-module entry.
    EXPECT_EQ(tab.ModuleBox->count(), int(ExampleModules().size()) + 1);

    ASSERT_TRUE(tab.exportCsv(home.file(QStringLiteral("s.csv"))));
    // The CSV export must match, byte for byte, what SummaryCsvBytes builds from the same
    // analyses.
    EXPECT_EQ(home.read(QStringLiteral("s.csv")), SummaryCsvBytes(tab.analyses()));
    ASSERT_TRUE(tab.exportPdf(home.file(QStringLiteral("s.pdf"))));
    EXPECT_TRUE(home.read(QStringLiteral("s.pdf")).startsWith("%PDF"));
    // A missing folder makes the export fail.
    EXPECT_FALSE(tab.exportCsv(home.file(QStringLiteral("missing/s.csv"))));
}

TEST_F(ExpectedTab, ModuleDataDialogMarksBadRowsAndSavesEveryRow)
{
    WriteTableWithBadRow(home.path());
    frmModuleTable dialog(nullptr, home.path());
    const int rows = int(ExampleModules().size()) + 1;
    // The dialog lists every row, the bad one last.
    ASSERT_EQ(dialog.Grid->rowCount(), rows);
    QTableWidgetItem *bad = dialog.Grid->item(rows - 1, 4);
    EXPECT_EQ(bad->text(), QStringLiteral("abc"));
    // The unparsable cell is marked with a pink background and a tooltip, while good cells stay
    // white.
    EXPECT_EQ(bad->background().color(), QColor(255, 210, 210));
    EXPECT_TRUE(bad->toolTip().contains(QStringLiteral("not a number")));
    EXPECT_EQ(dialog.Grid->item(0, 4)->background().color(), QColor(Qt::white));

    // Mending the cell clears the mark; a new row is saved with the rest.
    bad->setText(QStringLiteral("37.5"));
    // Editing the text alone clears the mark, before any save.
    EXPECT_EQ(bad->background().color(), QColor(Qt::white));
    dialog.AddButton->click();
    const QStringList cells{QStringLiteral("New one"), "200", "30", "6.67", "37", "7", "0.05", "-0.3", "-0.4",
                            "60", "0", "5"};
    // The added row sits at index rows and its cells may not exist yet, so each cell is set if
    // present or created otherwise; the grid owns the created items.
    for (int c = 0; c < cells.size(); ++c)
        dialog.Grid->item(rows, c) ? dialog.Grid->item(rows, c)->setText(cells[c])
                                   : dialog.Grid->setItem(rows, c, new QTableWidgetItem(cells[c]));
    // The row left empty is dropped on save, so with the mended row and the new one, saved rows =
    // rows + 1; for example, 6 listed rows give 7.
    dialog.AddButton->click();   // an empty row is not saved
    ASSERT_TRUE(dialog.save());
    const ModuleTable saved = LoadModuleTable(home.path());
    EXPECT_EQ(saved.Rows.size(), size_t(rows + 1));
    EXPECT_TRUE(saved.badRows().empty());
    EXPECT_TRUE(saved.find(QStringLiteral("Broken panel")));
    EXPECT_TRUE(saved.find(QStringLiteral("New one")));
}

using ExpectedLook = WindowLookTest;

TEST_P(ExpectedLook, TheExpectedCurvePageOfTheAnalysisWindow)
{
    SetLanguageOffset(GetParam().offset);
    TempDir home, data;
    // The program folder is global, so it is set to home here and reset after the block.
    SetProgramFolder(home.path());
    const std::vector<MeasurementRecord> records = SimRecords(data.path());
    RememberModule(home.path(), records[0].DeviceName, kSimModule);
    {
        frmAnalysis window(nullptr, records, PvParameters{});
        window.Tabs->setCurrentWidget(window.ExpectedTab);
        // Record 2 is the first shaded one, so the snapshot shows a failing comparison.
        window.ExpectedTab->selectRecord(2);
        check(window, QStringLiteral("analysis-expected"));
        if (GetParam().offset != 0)
            EXPECT_EQ(window.Tabs->tabText(1), QStringLiteral("期待カーブ"));
        else
            EXPECT_EQ(window.Tabs->tabText(1), QStringLiteral("Expected Curve"));
        // Declared after its parent window, the dialog is destroyed first and removes itself from
        // the window's children instead of being deleted twice.
        frmModuleTable dialog(&window, home.path());
        check(dialog, QStringLiteral("module-data"));
    }
    SetProgramFolder(QString());
    SetLanguageOffset(kEnglishOffset);
}

INSTANTIATE_TEST_SUITE_P(Languages, ExpectedLook, EnglishAndJapanese(), LanguageName);

}  // namespace
