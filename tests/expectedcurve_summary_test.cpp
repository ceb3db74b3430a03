// Records from the simulated instrument against their module: the verdicts,
// flags and texts of the summary, its CSV and PDF, and `vt27-tool analyse`
// with --module.

#include "analysis/AnalysisSummary.h"
#include "common/Conventions.h"
#include "common/UiText.h"
#include "sim/SimInstrument.h"
#include "support/SimFaultFiles.h"
#include "support/TempDir.h"
#include "support/ToolProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace vt27;
using vt27::test::TempDir;
using vt27::test::ToolResult;

namespace {

// The name of the shipped table's row that describes the simulator's module.
const QString kSimModule = QStringLiteral("VT-27 simulator module");

// Expects exactly one record per file; on any other count it returns an empty record so the test
// goes on after the recorded failure.
MeasurementRecord Load(const QString &path)
{
    const auto records = test::LoadRecords({path});
    EXPECT_EQ(records.size(), 1u) << path.toStdString();
    return records.empty() ? MeasurementRecord{} : records.front();
}

QStringList WriteSimFiles(const QString &folder, const SimCurveFaults &faults, int records)
{
    return test::WriteSimFaultFiles(folder, faults, records, 3);
}

class ExpectedSummary : public ::testing::Test {
protected:
    // English and a US locale fix the texts and number formats checked below; TearDown restores
    // English because one test switches to Japanese.
    void SetUp() override
    {
        SetLanguageOffset(kEnglishOffset);
        SetDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { SetLanguageOffset(kEnglishOffset); }
    TempDir home;
    TempDir data;
};

TEST_F(ExpectedSummary, SimulatedRecordsPassCleanAndShowTheirShadingStep)
{
    // An empty home folder gives the shipped table, which holds the simulator row.
    ModuleModels models(LoadModuleTable(home.path()));
    for (const QString &path : WriteSimFiles(data.path(), {}, 8)) {
        // 5.0 is the measurement uncertainty in percent.
        const RecordAnalysis a = AnalyseRecord(Load(path), kSimModule, models, 5.0);
        ASSERT_EQ(a.Status, ModuleStatus::Compared);
        ASSERT_TRUE(a.Expected);
        EXPECT_NEAR(a.Expected->PerformanceFactor, 1.0, 0.02) << a.Irradiance;
        EXPECT_EQ(a.Expected->Result, Verdict::Pass);
        EXPECT_TRUE(a.Figures.Flags.empty()) << FlagsText(a).toStdString();
        EXPECT_EQ(VerdictText(a), QStringLiteral("Pass"));
        EXPECT_EQ(SummaryRow(a).back(), QStringLiteral("No irregularity"));
    }
    SimCurveFaults shade;
    shade.shadedGroups = 1;
    shade.shadedLight = 0.6;
    TempDir shadedData;
    for (const QString &path : WriteSimFiles(shadedData.path(), shade, 4)) {
        const RecordAnalysis a = AnalyseRecord(Load(path), kSimModule, models, 5.0);
        ASSERT_FALSE(a.Figures.Flags.empty());
        EXPECT_EQ(a.Figures.Flags[0].Kind, IrregularityKind::Step);
        EXPECT_NEAR(a.Figures.Flags[0].Value, 0.4, 0.1);
        EXPECT_TRUE(FlagsText(a).startsWith(QStringLiteral("Step at "))) << FlagsText(a).toStdString();
        // Shading costs power, so the same records fall below 0.9 and fail.
        EXPECT_LT(a.Expected->PerformanceFactor, 0.9);
        EXPECT_EQ(a.Expected->Result, Verdict::Fail);
    }
}

TEST_F(ExpectedSummary, RecordsWithoutAUsableModuleSayWhyAndStillShowTheirSteps)
{
    // The home table replaces the shipped one; its single row has Pmax = 39 * 9.7, a fill factor
    // near 1 that no diode can give.
    home.write(QString::fromLatin1(kModuleTableFileName),
               "Name,Pmax,Vmp,Imp,Voc,Isc,a,b,c,Cells,t-,t+\r\n"
               "Square,378.3,39,9.7,39.8,9.75,0.05,-0.3,-0.39,60,0,3\r\n");
    ModuleModels models(LoadModuleTable(home.path()));
    SimCurveFaults shade;
    shade.shadedGroups = 1;
    shade.shadedLight = 0.5;
    MeasurementRecord record = Load(WriteSimFiles(data.path(), shade, 1).front());
    // An empty name, a name not in the table and the unfittable row each give their own status and
    // text.
    const struct { QString module; ModuleStatus status; QString text; } cases[] = {
        {QString(), ModuleStatus::NoModule, QStringLiteral("No module chosen for this device")},
        {QStringLiteral("Nowhere"), ModuleStatus::UnknownModule,
         QStringLiteral("Module \"Nowhere\" is not in the module table")},
        {QStringLiteral("Square"), ModuleStatus::UnfittableModule,
         QStringLiteral("No single-diode model fits the data of module \"Square\"")},
    };
    for (const auto &c : cases) {
        const RecordAnalysis a = AnalyseRecord(record, c.module, models, 5.0);
        EXPECT_EQ(a.Status, c.status);
        EXPECT_EQ(StatusText(a), c.text);
        EXPECT_FALSE(a.Expected);
        EXPECT_EQ(VerdictText(a), QStringLiteral("-"));
        ASSERT_EQ(a.Figures.Flags.size(), 1u);   // a step needs no model
        EXPECT_FALSE(a.Figures.Compared);
        const QStringList row = SummaryRow(a);
        // Column 7 is the expected Pmax, which has no value without a model.
        EXPECT_EQ(row[7], QStringLiteral("-"));
        // The last column joins the status text and the flags with "; ".
        EXPECT_TRUE(row.back().startsWith(c.text + QStringLiteral("; Step at "))) << row.back().toStdString();
    }
    ModuleModels shipped(ParseModuleTable(QByteArray()));
    // With no irradiance the home table still gives UnknownModule, so the module is looked up
    // before irradiance is checked; only with the shipped table does NoIrradiance come out.
    record.Characteristics[Er].Measured = 0;
    EXPECT_EQ(AnalyseRecord(record, kSimModule, models, 5).Status, ModuleStatus::UnknownModule);
    ModuleModels withSim(LoadModuleTable(TempDir().path()));
    const RecordAnalysis dark = AnalyseRecord(record, kSimModule, withSim, 5);
    EXPECT_EQ(dark.Status, ModuleStatus::NoIrradiance);
    EXPECT_EQ(StatusText(dark), QStringLiteral("The record holds no irradiance"));
}

TEST_F(ExpectedSummary, CsvHasHeadingRowsQuotedTextAndByteOrderMarkInBothLanguages)
{
    ModuleModels models(LoadModuleTable(home.path()));
    SimCurveFaults series;
    series.extraSeriesOhm = 0.35;
    std::vector<RecordAnalysis> analyses;
    for (const QString &path : WriteSimFiles(data.path(), series, 2))
        analyses.push_back(AnalyseRecord(Load(path), kSimModule, models, 5.0));
    // A comma and quotes in the name: the field must be wrapped in quotes with each inner quote
    // doubled.
    analyses[1].ModuleName = QStringLiteral("Maker, \"Model\"");
    const QByteArray bytes = SummaryCsvBytes(analyses);
    // The UTF-8 byte order mark comes first; mid(3) drops it before the lines are split.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);   // heading, two rows, the empty rest after the last CR LF
    EXPECT_EQ(lines[0], QStringLiteral("File,Name,Date,Time,Irradiance[W/m^2],Temperature[degC],Pmax[W],"
                                       "Expected Pmax[W],Performance factor,STC Pmax[W],Deviation[%],Result,"
                                       "Module,Flags"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",Series resistance "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral(",\"Maker, \"\"Model\"\"\",")));
    // The same analyses give Japanese headings and flag texts once the language changes.
    SetLanguageOffset(kJapaneseOffset);
    const QString japanese = QString::fromUtf8(SummaryCsvBytes(analyses).mid(3));
    EXPECT_TRUE(japanese.startsWith(QStringLiteral("ファイル,名称,計測日,計測時刻,日射強度[W/m^2]")));
    EXPECT_TRUE(japanese.contains(QStringLiteral("直列抵抗 ")));
    // The written file holds exactly the bytes of SummaryCsvBytes; a missing folder gives false.
    EXPECT_TRUE(WriteSummaryCsv(home.file(QStringLiteral("s.csv")), analyses));
    EXPECT_EQ(home.read(QStringLiteral("s.csv")), SummaryCsvBytes(analyses));
    EXPECT_FALSE(WriteSummaryCsv(home.file(QStringLiteral("no/such/folder/s.csv")), analyses));
}

TEST_F(ExpectedSummary, PdfPageNamesTheRecordsAndFlags)
{
    ModuleModels models(LoadModuleTable(home.path()));
    SimCurveFaults shade;
    shade.shadedGroups = 1;
    shade.shadedLight = 0.7;
    std::vector<RecordAnalysis> analyses;
    for (const QString &path : WriteSimFiles(data.path(), shade, 4))
        analyses.push_back(AnalyseRecord(Load(path), kSimModule, models, 7.5));
    const QString pdf = home.file(QStringLiteral("summary.pdf"));
    ASSERT_TRUE(WriteSummaryPdf(pdf, analyses, 7.5));
    EXPECT_TRUE(home.read(QStringLiteral("summary.pdf")).startsWith("%PDF"));
    // The PDF header is checked first; the text checks are skipped where pdftotext is not
    // installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Measurement uncertainty 7.5 %")));
    for (const RecordAnalysis &a : analyses)
        EXPECT_TRUE(text.contains(a.FileName)) << a.FileName.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Step at "))) << text.toStdString();
}

// Every call runs "analyse" with the given arguments, the test home and English output.
ToolResult Tool(const TempDir &home, QStringList args)
{
    args.prepend(QStringLiteral("analyse"));
    args << QStringLiteral("--home") << home.path() << QStringLiteral("--lang") << QStringLiteral("en");
    return test::RunToolProcess(args);
}

TEST_F(ExpectedSummary, ToolAnalyseComparesWithTheNamedOrRememberedModule)
{
    if (!QFileInfo::exists(QStringLiteral(VT27_BIN_DIR "/vt27-tool")))
        GTEST_SKIP() << "vt27-tool not built";
    SimCurveFaults shunt;
    // An extra shunt of about 33.3 ohm; the apparent Rsh must come out below 60 ohm and the shunt
    // flag must be set.
    shunt.extraShuntOhm = 300.0 / 9.0;
    const QStringList files = WriteSimFiles(data.path(), shunt, 3);
    const QString csv = home.file(QStringLiteral("summary.csv"));
    ToolResult r = Tool(home, QStringList(files) << QStringLiteral("--module") << kSimModule
                                              << QStringLiteral("--summary-csv") << csv);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The JSON output names the module and has one "expected" entry per file with status,
    // performance factor, verdict, flags and figures.
    const QJsonObject out = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(out.value("module").toObject().value("name").toString(), kSimModule);
    const QJsonArray expected = out.value("expected").toArray();
    ASSERT_EQ(expected.size(), 3);
    for (const QJsonValue &v : expected) {
        const QJsonObject e = v.toObject();
        EXPECT_EQ(e.value("status").toString(), QStringLiteral("compared"));
        EXPECT_LT(e.value("performanceFactor").toDouble(), 0.95);
        EXPECT_EQ(e.value("verdict").toString(), QStringLiteral("fail"));
        const QJsonArray flags = e.value("flags").toArray();
        const bool shuntFlag = std::any_of(flags.begin(), flags.end(), [](const QJsonValue &f) {
            return f.toObject().value("kind").toString() == QStringLiteral("shuntResistance");
        });
        EXPECT_TRUE(shuntFlag) << QJsonDocument(e).toJson().constData();
        EXPECT_LT(e.value("figures").toObject().value("apparentRsh").toDouble(), 60.0);
    }
    EXPECT_TRUE(home.read(QStringLiteral("summary.csv")).startsWith("\xEF\xBB\xBF" "File,"));
    // The STC analysis of the same command is still there.
    EXPECT_EQ(out.value("records").toArray().size(), 3);

    // Without --module: the one remembered for the device name.
    const MeasurementRecord first = Load(files.front());
    // The module remembered for the record's device name is used when --module is left out.
    ASSERT_TRUE(RememberModule(home.path(), first.DeviceName, kSimModule));
    r = Tool(home, files);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).object().value("expected").toArray()[0].toObject().value("module"),
              kSimModule);

    // A module that is not in the table: a clear error, no file written.
    const QString other = home.file(QStringLiteral("other.csv"));
    r = Tool(home, QStringList(files) << QStringLiteral("--module") << QStringLiteral("Nowhere")
                                      << QStringLiteral("--summary-csv") << other);
    // An unknown module exits with 1 and writes no CSV; an unreadable --uncertainty exits with 2,
    // as a usage error.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("Module \"Nowhere\" is not in the module table")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(other));
    r = Tool(home, QStringList(files) << QStringLiteral("--uncertainty") << QStringLiteral("lots"));
    EXPECT_EQ(r.status, 2);
}

}  // namespace
