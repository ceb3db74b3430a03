// `vt27-tool report` end to end with the shipped template and the installed
// office; the workbooks are read back through the office's own conversion.

#include "data/DataFile.h"
#include "graph/ReportGraph.h"
#include "surface/ImageSurface.h"
#include "report/ExcelReport.h"
#include "support/DataFileFixture.h"
#include "support/OfficeFiles.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vt27;
using vt27::test::TempDir;

namespace {

// Result of one tool run; exitCode stays -1 and both streams stay empty when the run did not
// finish within the time limit.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

// Starts the built tool with "report" put before args, in the system environment with each env
// entry added or overriding, and waits up to 180000 ms for it to end.
ToolRun RunTool(const QStringList &args, const QMap<QString, QString> &env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(VT27_BIN_DIR "/vt27-tool"), QStringList{"report"} + args);
    ToolRun r;
    // On a timeout the process is killed and waited for again so it does not outlive the test, and
    // the default ToolRun is returned.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash shows as a negative signal number, never as a plain exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -p.exitCode();
    // Both streams are read only after the process has ended and are decoded as UTF-8.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Note the slots: Measured[0] takes isc and Measured[1] takes voc, the reverse of the parameter
// order; the device name carries the number, e.g. "Array 2" for number 2.
test::RecordValues Values(const QString &date, const QString &time, int number, double voc, double isc)
{
    test::RecordValues v;
    v.Date = date;
    v.Time = time;
    v.DataNumber = number;
    v.Measured[0] = isc;
    v.Measured[1] = voc;
    v.DeviceName = QStringLiteral("Array %1").arg(number);
    return v;
}

// Every test here needs the office to write and read back workbooks, so without one the test is
// skipped rather than failed.
class ReportTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::OfficeInstalled())
            GTEST_SKIP() << "no office installed";
    }
};

TEST_F(ReportTool, ThreeDataFilesGiveThreeWorkbooksWithValuesAndGraph)
{
    // home is the tool's --home folder, data holds the data files and out receives the reports.
    TempDir home, data, out;
    const std::vector<test::RecordValues> records{
        Values("2014/02/11", "09:30:15", 1, 21.37, 5.2),
        Values("2014/02/11", "10:05:40", 2, 21.1, 5.6),
        Values("2014/02/12", "13:45:00", 3, 37.2, 8.1),
    };
    QStringList files;
    for (const auto &v : records)
        files << test::WriteDataFileFixture(data.path(), v);
    // A file that is no workbook already has the first report's name, to show that the tool
    // overwrites it rather than skipping or renaming.
    out.write("LAB20140211093015001.xls", "an earlier report");

    // Each report is named from the prefix, the record's date and time as digits and the data
    // number in three digits; e.g. record 3 ends in "134500003.xls".
    const ToolRun run = RunTool(files + QStringList{"--home", home.path(), "--out", out.path(), "--prefix", "LAB"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList written{out.file("LAB20140211093015001.xls"), out.file("LAB20140211100540002.xls"),
                              out.file("LAB20140212134500003.xls")};
    // The tool prints one written path per line, in the order of the input files.
    EXPECT_EQ(run.out.split(u'\n', Qt::SkipEmptyParts), written);
    EXPECT_TRUE(home.exists("Format.xls"));       // the shipped template was put there
    EXPECT_FALSE(home.exists("tmpGraph.bmp"));    // the temporary bitmap is gone

    // The workbooks are read back through the office's own conversion, one entry per path and in
    // the same order.
    const auto books = test::ReadWorkbooks(written);
    ASSERT_EQ(books.size(), 3u);
    // Each workbook's single sheet is named from the record's date and time as digits, joined by
    // an underscore.
    const QStringList sheetNames{"20140211_093015", "20140211_100540", "20140212_134500"};
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        ASSERT_EQ(books[b].sheets.size(), 1u);   // the earlier file was replaced by a real workbook
        const test::SheetCells &page = books[b].sheets[0];
        EXPECT_EQ(page.name, sheetNames[b]);
        EXPECT_EQ(page.cell("B1"), "I-V Curve Measurement Report");

        MeasurementRecord record;
        ASSERT_TRUE(LoadDataFile(files[b], record));
        // Only the start of D3 is compared, since the read-back cell may carry more after the ISO
        // date.
        EXPECT_TRUE(page.cell("D3").startsWith(record.MeasureDate.toString(Qt::ISODate))) << page.cell("D3").toStdString();
        // The time cell comes back as an ISO 8601 duration, e.g. 09:30:15 reads as "PT09H30M15S".
        EXPECT_EQ(page.cell("D4"), record.MeasureTime.toString("'PT'HH'H'mm'M'ss'S'"));
        EXPECT_EQ(page.cell("D5"), record.DeviceName);
        // Rows 8 to 16 list the characteristics in this order, with the measured value in column D
        // and the STC value in column E; e.g. i = 2 checks D10 and E10 against Voc.
        const CharacteristicIndex order[] = {Er, T, Voc, Isc, Pm, Vpm, Ipm, FF, Eta};
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(page.cell(QStringLiteral("D%1").arg(8 + i)).toDouble(), record.Characteristics[order[i]].Measured);
            EXPECT_DOUBLE_EQ(page.cell(QStringLiteral("E%1").arg(8 + i)).toDouble(), record.Characteristics[order[i]].Stc);
        }

        // The graph fills B19:E43 less one point, and is this record's graph.
        const test::SheetLayout &layout = books[b].layouts[0];
        ASSERT_EQ(layout.pictures.size(), 1u);
        const test::PictureFrame &pic = layout.pictures[0];
        // left(n) and top(n) take zero-based indices, so left(1) is column B, top(18) is row 19,
        // left(5) is the right edge of column E and top(43) the bottom of row 43; 0.35 allows for
        // rounding.
        EXPECT_NEAR(pic.x, layout.left(1) + 1, 0.35);
        EXPECT_NEAR(pic.y, layout.top(18) + 1, 0.35);
        EXPECT_NEAR(pic.width, layout.left(5) - layout.left(1) - 1, 0.35);
        EXPECT_NEAR(pic.height, layout.top(43) - layout.top(18) - 1, 0.35);
        const QImage embedded = QImage::fromData(pic.imageData);
        // The expected picture is drawn directly by the same graph routine at the report's picture
        // size, with default flags, default colours and a default ManualScale; both images go to
        // RGB32 so only the pixels are compared.
        ImageSurface expected(kReportPictureTwips, kReportPictureTwips);
        DrawReportGraph(expected, record, ReportCurveFlags(), kDefaultCurveColors, ManualScale{});
        EXPECT_EQ(embedded.convertToFormat(QImage::Format_RGB32), expected.image().convertToFormat(QImage::Format_RGB32));
    }
}

// The graph in the curve colours of the settings in --home, as the
// application's Convert draws it.
TEST_F(ReportTool, GraphInTheCurveColoursOfTheSettings)
{
    TempDir home, data, out;
    // Only the first two curve colours are set, with CRLF line ends as in a settings file; all
    // other colours keep their defaults.
    home.write("VT27.INI", "[Color]\r\nI-V(Raw)=255\r\nP-V(Raw)=16711680\r\n");
    const QString file = test::WriteDataFileFixture(data.path(), Values("2014/02/11", "09:30:15", 1, 21.37, 5.2));
    const ToolRun run = RunTool({file, "--home", home.path(), "--out", out.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Without --prefix the report name starts directly with the date digits.
    const auto books = test::ReadWorkbooks({out.file("20140211093015001.xls")});
    ASSERT_EQ(books.size(), 1u);
    ASSERT_EQ(books[0].layouts.size(), 1u);
    ASSERT_EQ(books[0].layouts[0].pictures.size(), 1u);
    MeasurementRecord record;
    ASSERT_TRUE(LoadDataFile(file, record));
    // Entries 0 and 1 of the table are the I-V(Raw) and P-V(Raw) keys set in the INI above.
    CurveColourTable colours = kDefaultCurveColors;
    colours[0] = 255;
    colours[1] = 16711680;
    ImageSurface expected(kReportPictureTwips, kReportPictureTwips);
    DrawReportGraph(expected, record, ReportCurveFlags(), colours, ManualScale{});
    EXPECT_EQ(QImage::fromData(books[0].layouts[0].pictures[0].imageData).convertToFormat(QImage::Format_RGB32),
              expected.image().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ReportTool, ReportPrintsOnOnePageWithTheTemplatesPageSetup)
{
    TempDir home, data, out;
    const QString file = test::WriteDataFileFixture(data.path(), Values("2014/02/11", "09:30:15", 1, 21.37, 5.2));
    const ToolRun run = RunTool({file, "--home", home.path(), "--out", out.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The office turns the workbook into a PDF, then pdftotext with -layout turns it into text
    // whose pages each end with a form feed.
    ASSERT_TRUE(test::OfficeConvert({out.file("20140211093015001.xls")}, "pdf", out.path()));
    QProcess text;
    text.start("pdftotext", {"-layout", out.file("20140211093015001.pdf"), "-"});
    // A missing or crashing pdftotext makes the test skip rather than fail.
    if (!text.waitForFinished(30000) || text.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "pdftotext not available";
    const QString pages = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_EQ(pages.count(u'\f'), 1) << pages.toStdString();   // one page
    EXPECT_TRUE(pages.contains("I-V Curve Measurement Report"));
    // The template has neither header nor footer; the office's defaults
    // (sheet name, page number) must not come in with the copy.
    EXPECT_FALSE(pages.contains("20140211_093015"));
    EXPECT_FALSE(pages.contains("Page 1"));
}

TEST_F(ReportTool, NoOfficeIsMessage9005OnceAndNoReport)
{
    // Each case points one variable at a path that is never created, so the report cannot be made.
    const struct { const char *name, *variable; } cases[] = {
        {"plugin missing", "VT27_REPORT_PLUGIN"},
        {"office program missing", "VT27_OFFICE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home, data, out;
        const QString a = test::WriteDataFileFixture(data.path(), Values("2014/02/11", "09:30:15", 1, 21.37, 5.2));
        const QString b = test::WriteDataFileFixture(data.path(), Values("2014/02/11", "10:05:40", 2, 21.1, 5.6));
        // Two records are given so that the checks below show 9005 is reported once for the whole
        // run, not once per record.
        const ToolRun run = RunTool({a, b, "--home", home.path(), "--out", out.path()},
                                    {{QString::fromLatin1(c.variable), home.file("nothing-here")}});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.count("9005 Format file read error"), 1) << run.err.toStdString();
        EXPECT_EQ(run.err.count("9006"), 0);
        // No report, not even a partial one, is left in the out folder.
        EXPECT_TRUE(QDir(out.path()).isEmpty());
    }
}

TEST_F(ReportTool, MissingReportFolderIsMessage9006PerRecord)
{
    TempDir home, data;
    const QString a = test::WriteDataFileFixture(data.path(), Values("2014/02/11", "09:30:15", 1, 21.37, 5.2));
    const QString b = test::WriteDataFileFixture(data.path(), Values("2014/02/11", "10:05:40", 2, 21.1, 5.6));
    // The --out path lies under folders that do not exist, so each of the two records fails on its
    // own and 9006 is counted twice.
    const ToolRun run = RunTool({a, b, "--home", home.path(), "--out", home.file("no/such/folder")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.count("9006 Create report error"), 2) << run.err.toStdString();
    // Checking the top folder "no" shows that no part of the missing path was made.
    EXPECT_FALSE(QDir(home.file("no")).exists());   // the folder is not made behind the user's back
}

}  // namespace
