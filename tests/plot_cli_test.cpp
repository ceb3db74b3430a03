// vt27-tool plot: each view into an operation log with fixed metrics, the
// picture and page formats, records that cannot be loaded, and bad usage.

#include "support/DataFileFixture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QImageReader>
#include <QRegularExpression>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vt27::test;

namespace {

// status stays -1 when the tool does not exit normally.
struct ToolRun {
    int status = -1;
    QString out, err;
};

// Runs vt27-tool from the build's binary folder and waits up to 60 s. Both output streams are read
// as UTF-8 once it has finished.
ToolRun Tool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VT27_BIN_DIR "/vt27-tool"), args);
    p.waitForFinished(60000);
    // The exit code is used only for a normal exit; a crash gives -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

struct PlotCli : ::testing::Test {
    TempDir dir;
    QString first, second;
    void SetUp() override
    {
        RecordValues a;
        a.Measured[0] = 5.2;
        a.Measured[1] = 21.37;
        first = WriteDataFileFixture(dir.path(), a);
        RecordValues b;
        b.DataNumber = 8;
        b.Measured[0] = 8.9;
        b.Measured[1] = 18.0;
        b.DeviceName = QStringLiteral("Second");
        second = WriteDataFileFixture(dir.path(), b);
    }
    QStringList plot(const QStringList &files, const QString &view, const QString &out,
                     const QStringList &more = {}) const
    {
        // --home points at the temporary folder, so the tool reads settings only from there; extra
        // options go at the end.
        return QStringList{"plot"} + files + QStringList{"--view", view, "-o", dir.file(out), "--home", dir.path()}
            + more;
    }
    QStringList ops(const QString &name) const
    {
        // Splits an operation log into lines, dropping empty ones.
        return QString::fromUtf8(dir.read(name)).split(u'\n', Qt::SkipEmptyParts);
    }
    // The text must be the last field, after a space, on a line that starts with "text ".
    static bool hasText(const QStringList &lines, const QString &text)
    {
        for (const QString &l : lines)
            if (l.startsWith(QStringLiteral("text ")) && l.endsWith(u' ' + text))
                return true;
        return false;
    }
    // Colours are compared as decimal text in the last field of "line " operations; the bool adds
    // 0 or 1.
    static int countLines(const QStringList &lines, const QString &colour)
    {
        int n = 0;
        for (const QString &l : lines)
            n += l.startsWith(QStringLiteral("line ")) && l.endsWith(u' ' + colour);
        return n;
    }
};

// Runs each view with fixed metrics and English, then checks frame coordinates, axis labels, names
// and curve colours in the logs.
TEST_F(PlotCli, EachViewAsOperationLog)
{
    const QStringList fixed{"--metrics", "fixed", "--lang", "en"};
    ASSERT_EQ(Tool(plot({first}, "single", "s.ops", fixed)).status, 0);
    const QStringList single = ops("s.ops");
    EXPECT_TRUE(single.contains("line 1800 1260 1800 7260 0"));   // the 6000-twip frame
    EXPECT_TRUE(hasText(single, "22.0"));
    EXPECT_TRUE(hasText(single, "132.0"));
    // Curve boxes ticked at start: raw I-V (black) and raw P-V (green), no STC I-V.
    EXPECT_GT(countLines(single, "65280"), 300);
    EXPECT_EQ(countLines(single, "65535"), 0);

    ASSERT_EQ(Tool(plot({first, second}, "multi", "m.ops", fixed)).status, 0);
    const QStringList multi = ops("m.ops");
    EXPECT_TRUE(hasText(multi, "9.0"));
    EXPECT_TRUE(hasText(multi, "198.0"));
    EXPECT_TRUE(hasText(multi, "Second"));

    ASSERT_EQ(Tool(plot({first}, "report", "r.ops", fixed)).status, 0);
    const QStringList report = ops("r.ops");
    EXPECT_TRUE(report.contains("line 900 900 900 6900 0"));
    EXPECT_TRUE(hasText(report, "132.0"));

    // --irr-kind 1 gives the Isc plot, as the "Isc[A]" label shows.
    ASSERT_EQ(Tool(plot({first, second}, "irr", "i.ops", fixed + QStringList{"--irr-kind", "1"})).status, 0);
    const QStringList irr = ops("i.ops");
    EXPECT_TRUE(hasText(irr, "Isc[A]"));
    EXPECT_TRUE(hasText(irr, "1.8"));   // Isc 8.9 rounds up to 9: 0.0, 1.8, ... 9.0
    EXPECT_TRUE(hasText(irr, "9.0"));
    // There is one pset operation for each of the two records passed.
    EXPECT_EQ(irr.filter(QRegularExpression("^pset ")).size(), 2);
}

TEST_F(PlotCli, CurvesManualScaleAndLanguage)
{
    ASSERT_EQ(Tool(plot({first}, "single", "c.ops",
                        {"--metrics", "fixed", "--curves", "2", "--manual", "50,10", "--lang", "ja"}))
                  .status,
              0);
    const QStringList lines = ops("c.ops");
    EXPECT_GT(countLines(lines, "65535"), 0);      // STC I-V in yellow
    // With --curves 2, none of the default's green raw P-V lines are drawn.
    EXPECT_EQ(countLines(lines, "65280"), 0);
    EXPECT_TRUE(hasText(lines, "50.0"));
    EXPECT_TRUE(hasText(lines, "500.0"));
    EXPECT_TRUE(hasText(lines, QString::fromUtf8("電力[W]")));
    // The Japanese run must write this exact font line.
    EXPECT_TRUE(lines.contains(QString::fromUtf8("font ＭＳ Ｐゴシック|180|0")));
}

// The curve colours of the settings in --home, as the application's own
// graphs use them; the settings file is only read.
TEST_F(PlotCli, CurveColoursComeFromTheSettingsInHome)
{
    // The settings give raw I-V, raw P-V and the Irr-Isc points their own colour values, which the
    // checks below look for.
    const QByteArray ini = "[Color]\r\nI-V(Raw)=255\r\nP-V(Raw)=16711680\r\nIrr-Isc=8421504\r\n";
    dir.write("VT27.INI", ini);
    const QStringList fixed{"--metrics", "fixed", "--lang", "en"};
    for (const char *view : {"single", "report"}) {
        SCOPED_TRACE(view);
        ASSERT_EQ(Tool(plot({first}, view, "c.ops", fixed)).status, 0);
        const QStringList lines = ops("c.ops");
        EXPECT_GT(countLines(lines, "255"), 300);        // I-V in red
        EXPECT_GT(countLines(lines, "16711680"), 300);   // P-V in blue
        EXPECT_EQ(countLines(lines, "65280"), 0);        // not the default green
    }
    ASSERT_EQ(Tool(plot({first, second}, "irr", "i.ops", fixed + QStringList{"--irr-kind", "1"})).status, 0);
    const QStringList irr = ops("i.ops");
    EXPECT_EQ(irr.filter(QRegularExpression("^pset .* 8421504$")).size(), 2);
    // The settings file must be byte for byte unchanged after the runs.
    EXPECT_EQ(dir.read("VT27.INI"), ini);
}

// Without --metrics fixed, the output extension picks a PNG, BMP or PDF file.
TEST_F(PlotCli, PictureAndPageFiles)
{
    for (const char *name : {"g.png", "g.bmp"}) {
        ASSERT_EQ(Tool(plot({first}, "single", name)).status, 0) << name;
        QImageReader reader(dir.file(name));
        const QImage image = reader.read();
        // 12975 / 15 = 865 and 8295 / 15 = 553, so one pixel is 15 twips.
        EXPECT_EQ(image.size(), QSize(865, 553)) << name;   // 12975 x 8295 twips
    }
    ASSERT_EQ(Tool(plot({first, second}, "multi", "m.png")).status, 0);
    // 12600 twips / 15 = 840 pixels, the least width the superimposed picture may have.
    EXPECT_GE(QImageReader(dir.file("m.png")).size().width(), 12600 / 15);
    ASSERT_EQ(Tool(plot({first}, "report", "r.bmp")).status, 0);
    EXPECT_EQ(QImageReader(dir.file("r.bmp")).size(), QSize(534, 534));
    ASSERT_EQ(Tool(plot({first}, "single", "p.pdf")).status, 0);
    EXPECT_TRUE(dir.read("p.pdf").startsWith("%PDF"));
}

TEST_F(PlotCli, PrintedSuperimposedGraphKeepsItsTableOnThePage)
{
    // The English record table is wider than landscape A4: the page grows to A3.
    ASSERT_EQ(Tool(plot({first, second}, "multi", "en.pdf", {"--lang", "en"})).status, 0);
    // 1191 points is the long side of A3 and 842 that of A4, so only the superimposed page grows.
    EXPECT_TRUE(dir.read("en.pdf").contains("MediaBox [0 0 1191"));
    ASSERT_EQ(Tool(plot({first}, "single", "single.pdf", {"--lang", "en"})).status, 0);
    EXPECT_TRUE(dir.read("single.pdf").contains("MediaBox [0 0 842"));
}

// A damaged file and an absent file sit between two good ones. The run still exits 0, names both
// on standard error and plots only the two that load.
TEST_F(PlotCli, UnreadableRecordsAreSkippedAndNamed)
{
    dir.write("damaged.VDF", "not a data file\r\n");
    const ToolRun run = Tool(plot({first, dir.file("damaged.VDF"), dir.file("absent.VDF"), second}, "multi", "m.ops",
                              {"--metrics", "fixed"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.contains("damaged.VDF"));
    EXPECT_TRUE(run.err.contains("absent.VDF"));
    const QStringList lines = ops("m.ops");
    EXPECT_TRUE(hasText(lines, "Second"));
    // Two colour keys: only the two records that loaded take slots.
    EXPECT_EQ(lines.filter(QRegularExpression("^line 320 ")).size(), 2);

    // When no record loads, the status is 1 and no picture is written.
    const ToolRun none = Tool(plot({dir.file("damaged.VDF")}, "single", "none.png"));
    EXPECT_EQ(none.status, 1);
    EXPECT_FALSE(dir.exists("none.png"));
}

// Bad usage gives status 2: an unknown view or extension, --curves or --irr-kind out of range,
// --manual with one value, unknown metrics, or no files. An output folder that does not exist
// gives status 1 for each format.
TEST_F(PlotCli, UsageAndOutputErrors)
{
    struct Case { QStringList args; int status; };
    const Case cases[] = {
        {plot({first}, "bogus", "x.png"), 2},
        {plot({first}, "single", "x.txt"), 2},
        {plot({first}, "single", "x.ops", {"--curves", "9"}), 2},
        {plot({first}, "single", "x.ops", {"--manual", "50"}), 2},
        {plot({first}, "irr", "x.ops", {"--irr-kind", "4"}), 2},
        {plot({first}, "single", "x.ops", {"--metrics", "odd"}), 2},
        {plot({}, "single", "x.ops"), 2},
        {plot({first}, "single", "missing/x.png"), 1},
        {plot({first}, "single", "missing/x.ops"), 1},
        {plot({first}, "single", "missing/x.pdf"), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tool(c.args).status, c.status) << c.args.join(' ').toStdString();
}

}  // namespace
