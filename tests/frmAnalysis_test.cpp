// The analysis window: opened from the Graph tab on the selected records,
// its look in both languages, Estimate, and its exports.

#include "ui/frmAnalysis.h"
#include "common/Conventions.h"
#include "ui/frmAnalysisStcTab.h"
#include "ui/frmMainListTabs.h"
#include "settings/ParameterFile.h"
#include "support/AppFixture.h"
#include "support/DataFileFixture.h"
#include "support/SimDayFiles.h"
#include "support/WindowChecks.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Writes count simulated day files, 25 unless another count is given, into dir and returns the
// records read back from their paths.
std::vector<MeasurementRecord> DayRecords(const TempDir &dir, int count = 25)
{
    // Only the records member of the load result is kept, so anything else LoadAnalysisRecords
    // reports about the paths is dropped here.
    return LoadAnalysisRecords(WriteSimDayFiles(dir.path(), count).paths).records;
}

// Records of one module all at about 800 W/m^2, at different temperatures.
std::vector<MeasurementRecord> OneIrradianceRecords(const TempDir &dir)
{
    // Four files for k = 0 to 3: DataNumber 1 to 4, Time 10:00:00 to 13:00:00, Measured[7] 800,
    // 801, 802, 803 and Measured[8] 30, 38, 46, 54, so Measured[7] barely moves while Measured[8]
    // spans 24 units.
    QStringList paths;
    for (int k = 0; k < 4; ++k) {
        RecordValues v;
        v.DataNumber = k + 1;
        // The time is "1" followed by k, so k = 2 gives "12:00:00"; this works only while k stays
        // a single digit, as it does here.
        v.Time = QStringLiteral("1%1:00:00").arg(k);
        v.Measured[7] = 800 + k;
        v.Measured[8] = 30 + 8 * k;
        paths << WriteDataFileFixture(dir.path(), v);
    }
    return LoadAnalysisRecords(paths).records;
}

}  // namespace

using AnalysisLook = WindowLookTest;

// Runs once for each language from EnglishAndJapanese, and estimates each procedure before its
// snapshot is compared.
TEST_P(AnalysisLook, EveryProcedureAfterEstimate)
{
    // The offset is global, so it is set before the window is built, because the window takes its
    // captions from it; it is put back to English at the end for the tests that follow.
    SetLanguageOffset(GetParam().offset);
    TempDir dir;
    frmAnalysis window(nullptr, DayRecords(dir), PvParameters{});
    frmAnalysisStcTab &tab = *window.StcTab;
    // Box index p maps to the snapshot name: 0 to analysis-procedure1, 1 to analysis-procedure2
    // and 2 to analysis-procedure4, so the third entry is checked under the number 4.
    for (int p = 0; p < 3; ++p) {
        tab.ProcedureBox->setCurrentIndex(p);
        tab.Estimate();
        check(window, QStringLiteral("analysis-procedure%1").arg(p == 2 ? 4 : p + 1));
        EXPECT_FALSE(tab.EstimateText->toPlainText().isEmpty());
    }
    // Any nonzero offset counts as the Japanese run, and only offset 0 checks the English
    // captions.
    if (GetParam().offset != 0) {
        EXPECT_EQ(window.windowTitle(), "記録の解析");
        EXPECT_EQ(window.Tabs->tabText(0), "STC換算");
        EXPECT_EQ(window.Tabs->tabText(1), "期待カーブ");
        EXPECT_EQ(tab.EstimateButton->text(), "推定");
    } else {
        EXPECT_EQ(window.windowTitle(), "Record Analysis");
        EXPECT_EQ(window.Tabs->tabText(1), "Expected Curve");
        EXPECT_EQ(tab.Grid->horizontalHeaderItem(7)->text(), "Pmax (stc, analysis)[W]");
    }
    // This line is reached after failed EXPECT checks too, since those do not leave the test.
    SetLanguageOffset(kEnglishOffset);
}

INSTANTIATE_TEST_SUITE_P(Languages, AnalysisLook, EnglishAndJapanese(), LanguageName);

TEST(AnalysisWindow, OpensFromTheGraphTabOnTheSelectedRecordsWithTheFirstRecordsParameters)
{
    AppFixture app;
    const SimDayFiles day = WriteSimDayFiles(app.data.path(), 9);
    frmMain &w = *app.window;
    w.SSTab1->setCurrentIndex(1);
    // The nine files written into the fixture's data folder must all be in the index before
    // selection positions mean anything.
    ASSERT_EQ(app.globals.index.size(), 9);
    w.graphTab->btnANALYSIS->click();
    EXPECT_EQ(w.AnalysisWindow(), nullptr) << "nothing selected, no window";

    // Positions 1, 4 and 6 give three records, and the first of them is the one at index position
    // 1, the lowest selected.
    for (int position : {1, 4, 6})
        app.globals.selection.set(position, true);
    w.graphTab->btnANALYSIS->click();
    frmAnalysis *window = w.AnalysisWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->Records().size(), 3u);
    EXPECT_EQ(window->Records()[0].FileName, app.globals.index.Entries[1].FileName);
    // The STC tab starts on procedure One, with alpha and beta taken from the first selected
    // record, rs 0 and series 1.
    const ProcedureParameters p = window->StcTab->Parameters();
    EXPECT_EQ(p.procedure, StcProcedure::One);
    EXPECT_DOUBLE_EQ(p.alpha, window->Records()[0].Alpha);
    EXPECT_DOUBLE_EQ(p.beta, window->Records()[0].Beta);
    EXPECT_EQ(p.rs, 0.0);
    EXPECT_EQ(p.series, 1);
    // The loop below compares the two Pmax columns with EXPECT_EQ rather than a tolerance, so with
    // the record's own parameters they must be exactly equal.
    EXPECT_EQ(window->StcTab->Grid->rowCount(), 3);
    // With the record's own parameters both columns agree.
    for (const AnalysisRow &row : window->StcTab->CurrentTable().rows)
        EXPECT_EQ(row.stcPmax, row.stcPmaxOwn);
    window->close();
}

// Three paths with the middle one unreadable: the window opens on the two readable records, and
// exactly one message names the broken file.
TEST(AnalysisWindow, UnreadableFilesAreNamedOnceAndNoneReadableOpensNothing)
{
    AppFixture app;
    TempDir dir;
    const SimDayFiles day = WriteSimDayFiles(dir.path(), 3);
    dir.write("broken.VDF", "not a data file\r\n");
    frmAnalysis *window =
        OpenAnalysisWindow(app.window.get(), {day.paths[0], dir.file("broken.VDF"), day.paths[2]}, PvParameters{});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Records().size(), 2u);
    ASSERT_EQ(app.messages.size(), 1);
    EXPECT_TRUE(app.messages[0].contains("broken.VDF"));
    window->close();

    // Cleared so the count below covers only the second call.
    app.messages.clear();
    // When no path can be read, no window is made, yet the unreadable file is still reported once.
    EXPECT_EQ(OpenAnalysisWindow(app.window.get(), {dir.file("broken.VDF")}, PvParameters{}), nullptr);
    EXPECT_EQ(app.messages.size(), 1);
}

TEST(AnalysisWindow, EstimateFillsItsParametersAndFlattensTheDay)
{
    TempDir dir;
    frmAnalysis window(nullptr, DayRecords(dir), PvParameters{});
    frmAnalysisStcTab &tab = *window.StcTab;
    // Read before Estimate, which rewrites the table; the spread must then drop below a tenth, for
    // example from 4.0 to under 0.4.
    const double before = tab.CurrentTable().spread;
    tab.EstimateButton->click();
    ASSERT_TRUE(tab.LastEstimate().has_value());
    EXPECT_TRUE(tab.LastEstimate()->rs.determined());
    // The box text is parsed back to a number that must lie within 0.02 of 0.35, so 0.33 to 0.37
    // pass.
    EXPECT_NEAR(NumericValue(tab.RsBox->text()), 0.35, 0.02);
    EXPECT_LT(tab.CurrentTable().spread, before / 10);
    EXPECT_TRUE(tab.EstimateText->toPlainText().contains("Rs'"));
    EXPECT_FALSE(tab.EstimateText->toPlainText().contains("Voc irradiance factor a:")) << "procedure 1 has no a";

    // Procedure 2 estimates its irradiance correction factor a as well and
    // puts it in its box.
    tab.ProcedureBox->setCurrentIndex(1);
    tab.EstimateButton->click();
    ASSERT_TRUE(tab.LastEstimate().has_value());
    const ParameterEstimate &a = tab.LastEstimate()->voltageFactor;
    ASSERT_TRUE(a.determined());
    // Both sides go through NumericValue, so only the value counts: an a of 0.06123456 written
    // with 6 significant digits is 0.0612346, and the box must hold that number in any text form.
    EXPECT_EQ(NumericValue(tab.VocFactorBox->text()), NumericValue(QString::number(a.value, 'g', 6)));
    EXPECT_NE(tab.VocFactorBox->text(), "0.06");
    EXPECT_TRUE(tab.EstimateText->toPlainText().contains("Voc irradiance factor a: " + QString::number(a.value, 'g', 6)))
        << tab.EstimateText->toPlainText().toStdString();
}

TEST(AnalysisWindow, EstimateOnOneIrradianceSaysRsAndACannotBeDetermined)
{
    TempDir dir;
    // Built on the four records whose Measured[7] stays between 800 and 803.
    frmAnalysis window(nullptr, OneIrradianceRecords(dir), PvParameters{});
    frmAnalysisStcTab &tab = *window.StcTab;
    // Saved so the check can show that an undetermined Rs leaves the box text as it was.
    const QString rsBefore = tab.RsBox->text();
    tab.Estimate();
    ASSERT_TRUE(tab.LastEstimate().has_value());
    EXPECT_FALSE(tab.LastEstimate()->rs.determined());
    EXPECT_EQ(tab.LastEstimate()->rs.why, Undetermined::OneIrradiance);
    EXPECT_EQ(tab.RsBox->text(), rsBefore) << "no number put in its place";
    // The message is looked up by its id, so the check holds in whichever language is set.
    EXPECT_TRUE(tab.EstimateText->toPlainText().contains(UiText(6439))) << tab.EstimateText->toPlainText().toStdString();
    EXPECT_TRUE(tab.LastEstimate()->kappa.determined());

    tab.ProcedureBox->setCurrentIndex(1);
    const QString aBefore = tab.VocFactorBox->text();
    tab.Estimate();
    EXPECT_EQ(tab.LastEstimate()->voltageFactor.why, Undetermined::OneIrradiance);
    EXPECT_EQ(tab.VocFactorBox->text(), aBefore);
    // For procedure 2 the text holds the id 6449 message, with its placeholder filled by the same
    // undetermined text used for Rs.
    EXPECT_TRUE(tab.EstimateText->toPlainText().contains(UiText(6449).arg(UiText(6439))));
}

TEST(AnalysisWindow, SavesCsvGraphAndAParameterFileForTheInstrument)
{
    TempDir dir;
    PvParameters base;
    // A device name containing a comma checks that the parameter file keeps the name whole when it
    // is read back.
    base.PyranometerConstant = 6.5;
    base.DeviceName = QStringLiteral("Roof, east");
    frmAnalysis window(nullptr, DayRecords(dir, 7), base);
    frmAnalysisStcTab &tab = *window.StcTab;
    tab.RsBox->setText("0.35");
    tab.KappaBox->setText("0.002");
    // setText does not emit editingFinished, so the signal is emitted by hand; the saved file
    // shows both Rs and Kappa taken up after this one signal.
    emit tab.KappaBox->editingFinished();

    ASSERT_TRUE(tab.SaveCsv(dir.file("table.csv")));
    const QStringList lines = QString::fromUtf8(dir.read("table.csv")).split("\r\n", Qt::SkipEmptyParts);
    // Split on CRLF with empty parts dropped, the 8 lines are the header plus one line for each of
    // the 7 records.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith("File,Date,Time,"));
    // Column 7 of the first data row is stcPmax with 3 decimals, so 123.4567 becomes "123.457".
    EXPECT_EQ(lines[1].split(',').value(7), FormatFixed(tab.CurrentTable().rows[0].stcPmax, 3));

    // The output format follows the extension: the PNG must load as an image and the PDF must
    // start with %PDF.
    ASSERT_TRUE(tab.SaveGraph(dir.file("plot.png")));
    EXPECT_FALSE(QImage(dir.file("plot.png")).isNull());
    ASSERT_TRUE(tab.SaveGraph(dir.file("plot.pdf")));
    EXPECT_TRUE(dir.read("plot.pdf").startsWith("%PDF"));

    // Procedure 1 only: what the instrument converts with.
    SetFileHandler([&](const FileRequest &) { return std::optional<QString>(dir.file("est.VPF")); });
    // The handler answers the save dialog with est.VPF, so the button saves without a user; it is
    // cleared afterwards because its lambda refers to dir.
    tab.SaveParameterButton->click();
    PvParameters loaded;
    ASSERT_EQ(LoadParameterFile(dir.file("est.VPF"), loaded), ParameterFileLoad::Loaded);
    EXPECT_DOUBLE_EQ(loaded.Rs, 0.35);
    EXPECT_DOUBLE_EQ(loaded.Kappa, 0.002);
    EXPECT_DOUBLE_EQ(loaded.Alpha, window.Records()[0].Alpha);
    // These values are not estimated, so they come from the base parameters given to the window.
    EXPECT_EQ(loaded.PyranometerConstant, 6.5);
    EXPECT_EQ(loaded.DeviceName, "Roof, east");
    tab.ProcedureBox->setCurrentIndex(1);
    // Saving a parameter file is allowed for procedure 1 only, so switching to index 1 disables
    // the button.
    EXPECT_FALSE(tab.SaveParameterButton->isEnabled());
    SetFileHandler({});

    // A folder that does not exist: the save fails and nothing is left.
    EXPECT_FALSE(tab.SaveCsv(dir.file("missing/table.csv")));
}
