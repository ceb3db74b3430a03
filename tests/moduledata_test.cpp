// The module data table: reading rows that are right, naming and keeping the
// ones that are not, the shipped examples, and the module remembered per
// device name in the settings file.

#include "analysis/AnalysisSummary.h"
#include "analysis/ExpectedCurve.h"
#include "analysis/ModuleData.h"
#include "common/UiText.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace vt27;
using vt27::test::TempDir;

namespace {

// The heading names twelve columns, indexed from 0: Name 0, Pmax 1, Vmp 2, Imp 3, Voc 4, Isc 5,
// TcIsc 6, TcVoc 7, TcPmax 8, Cells 9, then the two tolerances 10 and 11.
const QByteArray kHeading = "Name,Pmax[W],Vmp[V],Imp[A],Voc[V],Isc[A],TcIsc[%/C],TcVoc[%/C],TcPmax[%/C],Cells,"
                            "Tolerance-[%],Tolerance+[%]\r\n";
// A row that passes every check: 32.5 V x 9.23 A = 299.975 W, close to Pmax 300, with Vmp below
// Voc and Imp below Isc.
const QByteArray kGood = "Panel A,300,32.5,9.23,39.8,9.75,0.05,-0.30,-0.39,60,-3,3\r\n";

TEST(ModuleTable, BadRowsAreNamedWithTheirReasonAndKeptWhileGoodRowsAreUsable)
{
    // Each case is one bad row and the problem and column it must be reported with; -1 means no
    // single column is blamed. For example, "39,8" splits into thirteen cells, "Panel A" repeats
    // the good row's name, H's 350 W is far from 32.5 x 9.23, I's Vmp 40.5 exceeds Voc 39.8, and
    // J's Isc 9.1 is below Imp 9.23.
    const struct {
        QByteArray row;
        ModuleRowProblem problem;
        int column;
    } cases[] = {
        {"Short,300,32.5\r\n", ModuleRowProblem::WrongColumnCount, -1},
        {" ,300,32.5,9.23,39.8,9.75,0.05,-0.30,-0.39,60,0,3\r\n", ModuleRowProblem::EmptyName, 0},
        {"Panel A,310,32.5,9.54,39.8,9.9,0.05,-0.30,-0.39,60,0,3\r\n", ModuleRowProblem::DuplicateName, 0},
        {"B,300,32.5,9.23,39,8,9.75,0.05,-0.30,-0.39,60,0,3\r\n", ModuleRowProblem::WrongColumnCount, -1},
        {"C,300,32.5,9.23,39.8,9.75,0.05,-0.30,-0.39,sixty,0,3\r\n", ModuleRowProblem::NotANumber, 9},
        {"D,300,32.5,9.23,39.8,9.75,0.05,0.30,-0.39,60,0,3\r\n", ModuleRowProblem::OutOfRange, 7},
        {"E,300,32.5,9.23,39.8,9.75,0.05,-0.30,-0.39,6,0,3\r\n", ModuleRowProblem::OutOfRange, 9},
        {"F,300,32.5,9.23,39.8,9.75,0.05,-0.30,-0.39,60.5,0,3\r\n", ModuleRowProblem::OutOfRange, 9},
        {"G,-300,32.5,9.23,39.8,9.75,0.05,-0.30,-0.39,60,0,3\r\n", ModuleRowProblem::OutOfRange, 1},
        {"H,350,32.5,9.23,39.8,9.75,0.05,-0.30,-0.39,60,0,3\r\n", ModuleRowProblem::InconsistentPoints, 1},
        {"I,300,40.5,7.41,39.8,9.75,0.05,-0.30,-0.39,60,0,3\r\n", ModuleRowProblem::InconsistentPoints, 2},
        {"J,300,32.5,9.23,39.8,9.1,0.05,-0.30,-0.39,60,0,3\r\n", ModuleRowProblem::InconsistentPoints, 3},
        {"K,nan,32.5,9.23,39.8,9.75,0.05,-0.30,-0.39,60,0,3\r\n", ModuleRowProblem::NotANumber, 1},
    };
    for (const auto &c : cases) {
        const ModuleTable table = ParseModuleTable(kHeading + kGood + c.row);
        ASSERT_EQ(table.Rows.size(), 2u) << c.row.constData();
        // The good row keeps its rating even when a bad row follows it.
        EXPECT_TRUE(table.Rows[0].Rating);
        const ModuleTableRow &bad = table.Rows[1];
        EXPECT_FALSE(bad.Rating) << c.row.constData();
        EXPECT_EQ(bad.Problem, c.problem) << c.row.constData();
        EXPECT_EQ(bad.Column, c.column) << c.row.constData();
        EXPECT_EQ(bad.Line, 3);
        // Rows keeps good and bad rows in file order; modules() gives only the rated ones and
        // badRows() only the failed ones.
        EXPECT_EQ(table.modules().size(), 1u);
        EXPECT_EQ(table.badRows().size(), 1u);
    }
}

TEST(ModuleTable, ReadsBomQuotesCommentsShiftJisAndNegativeMinusTolerance)
{
    const ModuleTable utf8 = ParseModuleTable("\xEF\xBB\xBF# my modules\r\n" + kHeading + "\r\n"
                                              "\"Maker, Model \"\"X\"\"\",300,32.5,9.23,39.8,9.75,0.05,-0.30,-0.39,60,-3,3\n");
    ASSERT_EQ(utf8.modules().size(), 1u);
    EXPECT_EQ(utf8.modules()[0].Name, QStringLiteral("Maker, Model \"X\""));
    // A tolerance of -3 is stored as 3.0, as a magnitude.
    EXPECT_EQ(utf8.modules()[0].ToleranceMinus, 3.0);
    EXPECT_EQ(utf8.Rows[0].Line, 4);

    // The name is given as Shift_JIS bytes, not UTF-8, and must still come back as the same text.
    QStringEncoder sjis("Shift_JIS");
    const QByteArray name = sjis.encode(QStringLiteral("太陽パネル"));
    const ModuleTable japanese = ParseModuleTable(kHeading + name + ",300,32.5,9.23,39.8,9.75,0.05,-0.30,-0.39,60,0,3\r\n");
    ASSERT_EQ(japanese.modules().size(), 1u);
    EXPECT_EQ(japanese.modules()[0].Name, QStringLiteral("太陽パネル"));

    // Without a heading the first row is data.
    EXPECT_EQ(ParseModuleTable(kGood).modules().size(), 1u);
}

TEST(ModuleTable, ProblemTextsNameLineColumnAndReasonInBothLanguages)
{
    const ModuleTable table = ParseModuleTable(kHeading + "C,300,32.5,9.23,39.8,9.75,0.05,-0.30,-0.39,sixty,0,3\r\n");
    ASSERT_EQ(table.Rows.size(), 1u);
    // The language offset is global state, so it is set back to English at the end for the tests
    // that follow.
    SetLanguageOffset(kEnglishOffset);
    EXPECT_EQ(ModuleRowProblemText(table.Rows[0]), QStringLiteral("Line 2: column \"Cells\" is not a number - skipped"));
    SetLanguageOffset(kJapaneseOffset);
    EXPECT_EQ(ModuleRowProblemText(table.Rows[0]), QStringLiteral("2 行目: 列「Cells」が数値ではありません - 読み飛ばしました"));
    SetLanguageOffset(kEnglishOffset);
}

TEST(ModuleTable, AMissingTableIsWrittenWithExamplesThatAllFitAndSavingKeepsBadRows)
{
    TempDir home;
    // The folder has no table yet, so loading writes one holding the example modules, with a UTF-8
    // BOM.
    const ModuleTable shipped = LoadModuleTable(home.path());
    EXPECT_TRUE(home.exists(QString::fromLatin1(kModuleTableFileName)));
    EXPECT_TRUE(home.read(QString::fromLatin1(kModuleTableFileName)).startsWith("\xEF\xBB\xBF"));
    ASSERT_EQ(shipped.modules().size(), ExampleModules().size());
    EXPECT_TRUE(shipped.badRows().empty());
    // Each example must also give a module model that fits.
    for (const ModuleRating &m : shipped.modules())
        EXPECT_TRUE(FitModuleModel(m)) << m.Name.toStdString();

    // An edited table with a bad row: the row survives a save unchanged.
    home.write(QString::fromLatin1(kModuleTableFileName), kHeading + kGood + "Broken,abc\r\n");
    const ModuleTable edited = LoadModuleTable(home.path());
    ASSERT_EQ(edited.Rows.size(), 2u);
    std::vector<QStringList> rows;
    // The raw cells are saved, not the parsed ratings, so a bad row is written back exactly as it
    // was read.
    for (const ModuleTableRow &r : edited.Rows)
        rows.push_back(r.Cells);
    ASSERT_TRUE(SaveModuleTable(home.path(), rows));
    const ModuleTable again = LoadModuleTable(home.path());
    ASSERT_EQ(again.Rows.size(), 2u);
    EXPECT_EQ(again.Rows[1].Cells, (QStringList{QStringLiteral("Broken"), QStringLiteral("abc")}));
    EXPECT_EQ(again.modules().size(), 1u);
}

TEST(ModuleTable, AFolderThatCannotBeWrittenStillOffersTheExamples)
{
    TempDir home;
    // This folder does not exist: the examples are still offered, and no table file is created.
    const QString folder = home.file(QStringLiteral("missing/folder"));
    EXPECT_EQ(LoadModuleTable(folder).modules().size(), ExampleModules().size());
    EXPECT_FALSE(QFileInfo::exists(ModuleTablePath(folder)));
}

TEST(ModuleTable, CellsSurviveJoiningAndSplitting)
{
    // Cells with a comma, quotes, a leading space and an empty string must come back unchanged
    // after joining and splitting.
    const QStringList cells{QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QStringLiteral(" lead"),
                            QString(), QStringLiteral("plain")};
    EXPECT_EQ(SplitCsvLine(JoinCsvCells(cells)), cells);
}

class RememberedModules : public ::testing::Test {
protected:
    // The working directory is restored after each test, so a change made by the code under test
    // cannot leak into later tests.
    void SetUp() override { m_cwd = QDir::currentPath(); }
    void TearDown() override { QDir::setCurrent(m_cwd); }
    TempDir home;

private:
    QString m_cwd;
};

TEST_F(RememberedModules, TheModulePerDeviceNameLivesInTheSettingsFileBesideTheOtherSettings)
{
    Settings settings;
    LoadSettings(settings, home.path());
    const QStringList devices{QStringLiteral("ROOF A"), QStringLiteral("a=b;c"), QStringLiteral("[east]"),
                              QStringLiteral("100%")};
    for (const QString &device : devices)
        ASSERT_TRUE(RememberModule(home.path(), device + u' ', QStringLiteral("Module of ") + device));
    settings.FilePrefix = QStringLiteral("PRE");
    // Saving the other settings afterwards must keep the remembered modules in the same file.
    ASSERT_TRUE(SaveSettings(settings, home.path()));
    for (const QString &device : devices)
        EXPECT_EQ(RememberedModule(home.path(), device), QStringLiteral("Module of ") + device);
    Settings reread;
    LoadSettings(reread, home.path());
    EXPECT_EQ(reread.FilePrefix, QStringLiteral("PRE"));
    EXPECT_EQ(RememberedModule(home.path(), QStringLiteral("ROOF A")), QStringLiteral("Module of ROOF A"));
    EXPECT_EQ(RememberedModule(home.path(), QStringLiteral("unknown")), QString());
    // A name that is only blanks is refused.
    EXPECT_FALSE(RememberModule(home.path(), QStringLiteral("  "), QStringLiteral("X")));
}

}  // namespace
