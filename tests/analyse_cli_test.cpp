// vt27-tool analyse: JSON with a per-record array, the estimate, the CSV
// table and its usage errors.

#include "support/SimDayFiles.h"
#include "support/TempDir.h"
#include "support/ToolProcess.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

// Each test gets a freshly written simulated day of 15 record files, plus its own temporary home
// and data folders. The tests skip when the tool binary has not been built.
class AnalyseCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(ToolProgram()))
            GTEST_SKIP() << "vt27-tool not built";
        day = WriteSimDayFiles(data.path(), 15);
    }
    // json expects exit status 0 and prints stderr otherwise. It parses stdout as a JSON object;
    // output that is not JSON yields an empty object, so the later field checks fail.
    QJsonObject json(const ToolResult &r)
    {
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }
    ToolResult analyse(const QStringList &args) const
    {
        // --home and --lang en go after the test's own arguments, so the tool never reads the
        // user's own home folder and always answers in English.
        return RunToolProcess(QStringList{"analyse"} + args + QStringList{"--home", home.path(), "--lang", "en"});
    }
    TempDir home, data;
    SimDayFiles day;
};

// The explicit procedure 4, Rs and cell count come back under parameters. Without --estimate, the
// output has no estimate section.
TEST_F(AnalyseCli, RecordsWithTheirOwnAndTheGivenParameters)
{
    const QJsonObject o = json(analyse(QStringList(day.paths) << "--procedure" << "4" << "--rs" << "0.35"
                                                                    << "--cells" << "60"));
    EXPECT_EQ(o["procedure"].toInt(), 4);
    EXPECT_EQ(o["parameters"]["rs"].toDouble(), 0.35);
    EXPECT_EQ(o["parameters"]["cellsPerModule"].toInt(), 60);
    EXPECT_FALSE(o.contains("estimate"));
    const QJsonArray rows = o["records"].toArray();
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(rows[0]["file"].toString(), QFileInfo(day.paths[0]).fileName());
    // The first simulated file is the day's dimmest record, at 200 W/m^2.
    EXPECT_EQ(rows[0]["irradiance"].toDouble(), 200.0);
    for (const QJsonValue &row : rows)
        EXPECT_NEAR(row["stcPmax"].toDouble() / day.trueStcPmax, 1.0, 0.02);
    // Correction must cut the spread across records to less than a third of the spread of the raw
    // records.
    EXPECT_LT(o["spread"]["analysis"].toDouble(), o["spread"]["record"].toDouble() / 3);
}

TEST_F(AnalyseCli, EstimateAndCsv)
{
    const QString csv = data.file("table.csv");
    // With --estimate, the estimated Rs becomes the parameter used for conversion. It must lie
    // near the simulator's true 0.35.
    const QJsonObject o = json(analyse(QStringList(day.paths) << "--estimate" << "--csv" << csv));
    const QJsonObject rs = o["estimate"]["rs"].toObject();
    EXPECT_TRUE(rs["determined"].toBool());
    EXPECT_NEAR(rs["value"].toDouble(), 0.35, 0.02);
    EXPECT_EQ(o["parameters"]["rs"].toDouble(), rs["value"].toDouble());
    EXPECT_EQ(o["estimate"]["recordsUsed"].toInt(), 15);
    // The default procedure does not estimate the Voc factor, and it says why with the reason
    // not-in-procedure.
    EXPECT_EQ(o["estimate"]["vocFactor"]["reason"].toString(), "not-in-procedure");
    // The table has 16 CRLF line ends: one header line and one line for each of the 15 records.
    EXPECT_EQ(data.read("table.csv").count("\r\n"), 16);
}

TEST_F(AnalyseCli, ProcedureTwoEstimatesTheVocIrradianceFactor)
{
    // Procedure 2 estimates the Voc irradiance factor from at least three records. Its value, near
    // 0.06, then drives the conversion, which here must reach the tighter tolerance of 1.5 %.
    const QJsonObject o = json(analyse(QStringList(day.paths) << "--procedure" << "2" << "--estimate"));
    const QJsonObject a = o["estimate"]["vocFactor"].toObject();
    ASSERT_TRUE(a["determined"].toBool());
    EXPECT_FALSE(a["method"].toString().isEmpty());
    EXPECT_GE(a["records"].toInt(), 3);
    EXPECT_NEAR(a["value"].toDouble(), 0.06, 0.015);
    EXPECT_EQ(o["parameters"]["vocFactor"].toDouble(), a["value"].toDouble());
    for (const QJsonValue &row : o["records"].toArray())
        EXPECT_NEAR(row["stcPmax"].toDouble() / day.trueStcPmax, 1.0, 0.015);
}

TEST_F(AnalyseCli, OneIrradianceLeavesRsAndTheVocFactorUndetermined)
{
    // The three brightest records lie within 1.2 of each other.
    for (const char *procedure : {"1", "2"}) {
        // Both procedures must report rs undetermined, with a null value and the reason
        // one-irradiance. Procedure 2 must report its vocFactor the same way.
        const QJsonObject o =
            json(analyse({day.paths[6], day.paths[7], day.paths[8], "--procedure", procedure, "--estimate"}));
        QStringList undetermined{"rs"};
        if (QLatin1String(procedure) == "2")
            undetermined << "vocFactor";
        for (const QString &name : undetermined) {
            const QJsonObject e = o["estimate"][name].toObject();
            EXPECT_FALSE(e["determined"].toBool()) << procedure << " " << name.toStdString();
            EXPECT_TRUE(e["value"].isNull());
            EXPECT_EQ(e["reason"].toString(), "one-irradiance");
        }
    }
}

TEST_F(AnalyseCli, BadInputGivesClearOutcomes)
{
    // Usage errors exit with status 2: no file, procedure 3, a non-numeric Rs or zero cells.
    EXPECT_EQ(analyse({}).status, 2);
    EXPECT_EQ(analyse({day.paths[0], "--procedure", "3"}).status, 2);
    EXPECT_EQ(analyse({day.paths[0], "--rs", "abc"}).status, 2);
    EXPECT_EQ(analyse({day.paths[0], "--cells", "0"}).status, 2);
    data.write("bad.VDF", "nothing\r\n");
    const ToolResult none = analyse({data.file("bad.VDF")});
    // When no given file can be read, the exit status is 1. A mix of readable and unreadable files
    // still succeeds and lists the bad file under unreadable.
    EXPECT_EQ(none.status, 1);
    const QJsonObject some = json(analyse({data.file("bad.VDF"), day.paths[0]}));
    EXPECT_EQ(some["unreadable"].toArray().size(), 1);
    EXPECT_EQ(some["records"].toArray().size(), 1);
    // An unwritable CSV is an error and leaves no output behind.
    EXPECT_EQ(analyse({day.paths[0], "--csv", data.file("no/such/dir.csv")}).status, 1);
}
