// The report branch of Convert over a scripted backend: which records get a
// report, under which name, with which values and picture, and which
// messages the user sees. No office is needed here.

#include "data/DataFile.h"
#include "data/DataIndex.h"
#include "graph/ReportGraph.h"
#include "surface/ImageSurface.h"
#include "surface/RecordingSurface.h"
#include "report/ReportRun.h"
#include "support/DataFileFixture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <deque>

using namespace vt27;
using vt27::test::TempDir;

namespace {

// Outcomes are served front first, one per Create, and every Create past the end of the queue
// reports Saved, so an empty queue means every report succeeds.
struct Script {
    bool openOk = true;
    std::deque<ReportOutcome> outcomes;   // Saved when used up
    int opens = 0;
    int closes = 0;
    std::vector<ReportRequest> requests;
    // Loaded inside Create because the run deletes the temporary bitmap afterwards; reading it
    // later would give a null image.
    std::vector<QImage> pictures;         // the bitmap as it stood during Create
};

// Records each request and its bitmap into the shared Script, answers Open from openOk, and
// returns zero or empty for every process, error and restart query.
class FakeBackend : public ReportBackend {
public:
    explicit FakeBackend(Script &s) : m_s(s) {}
    bool Open(const QString &, const ReportBackendOptions &) override { ++m_s.opens; return m_s.openOk; }
    ReportOutcome Create(const ReportRequest &request) override
    {
        m_s.requests.push_back(request);
        m_s.pictures.push_back(QImage(request.picturePath));
        if (m_s.outcomes.empty())
            return ReportOutcome::Saved;
        const ReportOutcome o = m_s.outcomes.front();
        m_s.outcomes.pop_front();
        return o;
    }
    // Always false, so no test here can pass by way of a resave.
    bool Resave(const QString &, const QString &) override { return false; }
    void Close() override { ++m_s.closes; }
    QString LastError() const override { return {}; }
    qint64 OfficeProcessId() const override { return 0; }
    int Restarts() const override { return 0; }

private:
    Script &m_s;
};

// home acts as the program folder holding the template and the temporary bitmap, data as the data
// folder, and out as the folder the reports go to; the message, progress and path callbacks only
// append to the vectors below.
struct RunSetup {
    TempDir home, data, out;
    Script script;
    std::vector<std::pair<int, QString>> messages;
    std::vector<std::pair<int, int>> progress;
    QStringList shownPaths;
    DataIndex index;
    SelectionFlags flags;

    ReportRunContext Context(bool withBackend = true)
    {
        ReportRunContext c;
        c.DataFolder = data.path();
        c.ConvertedFolder = out.path();
        c.Prefix = QStringLiteral("LAB");
        c.Open.ProgramFolder = home.path();
        c.Open.TemplatePath = home.file("Format.xls");
        // With withBackend false the factory yields null, which the runs treat as a missing office
        // plugin: message 9005 and no Close.
        c.Open.Factory = [this, withBackend](QString *) -> std::unique_ptr<ReportBackend> {
            return withBackend ? std::make_unique<FakeBackend>(script) : nullptr;
        };
        c.OnMessage = [this](int id, const QString &text) { messages.emplace_back(id, text); };
        c.OnProgress = [this](int done, int total) { progress.emplace_back(done, total); };
        c.OnReportPath = [this](const QString &p) { shownPaths << p; };
        return c;
    }
    // Adds a data file to the index (selected or not).
    void Add(const QString &fileName, bool selected, const test::RecordValues *values = nullptr)
    {
        // A null values pointer writes a header cut short, which the run must report as unreadable
        // rather than fail on.
        if (values)
            test::WriteDataFileFixture(data.path(), *values, fileName);
        else
            data.write(fileName, "VT-27 Data File\r\n0,No,1\r\n");   // cut short: unreadable
        DataIndexEntry e;
        e.FileName = fileName;
        index.Entries.push_back(e);
        // The flag index is the entry's position, taken after the push, so the first Add sets bit
        // 0.
        flags.set(index.size() - 1, selected);
    }
};

// Only the first two measured slots are set, Isc in slot 0 and Voc in slot 1; the rest keep the
// fixture's defaults.
test::RecordValues Values(const QString &date, const QString &time, double voc, double isc)
{
    test::RecordValues v;
    v.Date = date;
    v.Time = time;
    v.Measured[0] = isc;
    v.Measured[1] = voc;
    return v;
}

TEST(ReportRun, SelectedRecordsInOrderUnreadableSkippedAndNamed)
{
    RunSetup run;
    const auto a = Values("2014/02/11", "09:30:15", 21.37, 5.2);
    const auto b = Values("2014/02/12", "13:45:00", 37.2, 8.1);
    run.Add("20140211093015001.VDF", true, &a);
    run.Add("20140211100000002.VDF", false, &a);   // not selected
    run.Add("20140211110000003.VDF", true);        // unreadable
    run.Add("20140212134500004.VDF", true, &b);

    MeasurementRecord record;
    const ReportRunResult result = ConvertReports(run.index, run.flags, run.Context(), record);

    EXPECT_TRUE(result.Opened);
    EXPECT_TRUE(run.messages.empty());
    EXPECT_EQ(run.script.opens, 1);
    EXPECT_EQ(run.script.closes, 1);
    // The total counts all three selected files, the unreadable one included, and each of them
    // moves the count on by one.
    const std::vector<std::pair<int, int>> progress{{0, 3}, {1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(run.progress, progress);
    const QStringList written{run.out.file("LAB20140211093015001.xls"), run.out.file("LAB20140212134500004.xls")};
    EXPECT_EQ(result.WrittenPaths, written);
    EXPECT_EQ(run.shownPaths, written);
    // An unreadable file is listed in the result rather than shown as a message, which is why the
    // message list stays empty.
    EXPECT_EQ(result.UnreadableFiles, QStringList{QStringLiteral("20140211110000003.VDF")});
    ASSERT_EQ(run.script.requests.size(), 2u);   // none made of the unreadable file
    EXPECT_EQ(run.script.requests[0].sheetName, "20140211_093015");
    EXPECT_EQ(run.script.requests[1].sheetName, "20140212_134500");
    // The caller's record is left holding the last file that was loaded.
    EXPECT_EQ(record.FileName, "20140212134500004.VDF");
    // The temporary bitmap was in the program folder during the report and is gone.
    EXPECT_EQ(run.script.requests[0].picturePath, run.home.file("tmpGraph.bmp"));
    EXPECT_FALSE(run.home.exists("tmpGraph.bmp"));
}

TEST(ReportRun, CellMapValuesFollowTheMapOrder)
{
    RunSetup run;
    test::RecordValues v = Values("2014/02/11", "09:30:15", 21.37, 5.2);
    v.DeviceName = QStringLiteral("South roof");
    // Isc, Voc, Pm, Ipm, Vpm, Eta, FF, Er, T
    v.Measured = {5.2, 21.37, 82.1, 4.8, 17.1, 14.2, 0.739, 812, 41.5};
    v.Stc = {6.3, 20.1, 99.2, 5.8, 16.9, 15.1, 0.78, 1000, 25};
    run.Add("20140211093015001.VDF", true, &v);
    MeasurementRecord record;
    ConvertReports(run.index, run.flags, run.Context(), record);
    ASSERT_EQ(run.script.requests.size(), 1u);

    QMap<QString, ReportCellValue> cells;
    for (const ReportCellValue &c : run.script.requests[0].cells)
        cells[c.defineCell] = c;
    // 21 entries: date, time and name, then nine measured and nine STC values.
    EXPECT_EQ(cells.size(), 21);
    EXPECT_EQ(cells["C3"].kind, ReportCellValue::Kind::Date);
    EXPECT_DOUBLE_EQ(cells["C3"].number, 41681);   // 2014-02-11 as a spreadsheet serial
    EXPECT_EQ(cells["C4"].kind, ReportCellValue::Kind::Time);
    // A time is a fraction of a day: 34215 s / 86400 ≈ 0.396.
    EXPECT_DOUBLE_EQ(cells["C4"].number, (9 * 3600 + 30 * 60 + 15) / 86400.0);
    EXPECT_EQ(cells["C5"].kind, ReportCellValue::Kind::Text);
    EXPECT_EQ(cells["C5"].text, "South roof");
    // Rows follow the report's order (irradiance, temperature, Voc, Isc, Pmax, Vpm, Ipm, FF,
    // efficiency), not the file's order, so a slot mix-up shows as a mismatch here.
    const struct { int row; double measured, stc; } rows[] = {
        {6, 812, 1000}, {7, 41.5, 25}, {8, 21.37, 20.1}, {9, 5.2, 6.3}, {10, 82.1, 99.2},
        {11, 17.1, 16.9}, {12, 4.8, 5.8}, {13, 0.739, 0.78}, {14, 14.2, 15.1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_DOUBLE_EQ(cells[QStringLiteral("C%1").arg(r.row)].number, r.measured);
        EXPECT_DOUBLE_EQ(cells[QStringLiteral("D%1").arg(r.row)].number, r.stc);
    }
}

TEST(ReportRun, EveryPictureIsItsRecordsAutoScaledMeasuredGraph)
{
    RunSetup run;
    const auto second = Values("2014/02/12", "13:45:00", 37.2, 8.1);
    const auto v = Values("2014/02/11", "09:30:15", 21.37, 5.2);
    // Added with the later date first, so the pictures follow index order rather than the dates.
    run.Add("20140212134500001.VDF", true, &second);
    run.Add("20140211093015001.VDF", true, &v);
    MeasurementRecord record;
    ConvertReports(run.index, run.flags, run.Context(), record);
    ASSERT_EQ(run.script.pictures.size(), 2u);

    // Each as a fresh picture would show it: the picture reused across
    // records carries nothing over from the one before.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        MeasurementRecord loaded;
        ASSERT_TRUE(LoadDataFile(run.data.file(run.index.Entries[static_cast<size_t>(i)].FileName), loaded));
        // A fresh surface with a default ManualScale is the reference; any state carried over from
        // the previous record's picture would break the pixel match.
        ImageSurface expected(kReportPictureTwips, kReportPictureTwips);
        DrawReportGraph(expected, loaded, ReportCurveFlags(), kDefaultCurveColors, ManualScale{});
        ASSERT_FALSE(run.script.pictures[static_cast<size_t>(i)].isNull());
        EXPECT_EQ(run.script.pictures[static_cast<size_t>(i)].convertToFormat(QImage::Format_RGB32),
                  expected.image().convertToFormat(QImage::Format_RGB32));
    }

    // The last record, Voc 21.37 V and Isc 5.2 A: axes to 22 V, 6 A and 132 W.
    RecordingSurface ops(TextMetrics::Fixed, kReportPictureTwips, kReportPictureTwips);
    DrawReportGraph(ops, record, ReportCurveFlags(), kDefaultCurveColors, ManualScale{});
    QStringList labels;
    for (const auto &t : ops.texts())
        labels << t.text;
    // Each axis rounds its data up: 21.37 V to 22, 5.2 A to 6, and the power axis tops out at 22 ×
    // 6 = 132.
    for (const char *top : {"22.0", "6.0", "132.0"})
        EXPECT_TRUE(labels.contains(QString::fromLatin1(top))) << top;
    EXPECT_FALSE(labels.contains("1000.0"));   // not the manual default
}

TEST(ReportRun, MessagesForOfficeAndSaveFailures)
{
    const auto v = Values("2014/02/11", "09:30:15", 21.37, 5.2);
    // messages lists the expected ids in order; requests and written count Create calls and saved
    // reports over three selected records.
    struct Case {
        const char *name;
        bool backendLoads;
        bool openOk;
        std::deque<ReportOutcome> outcomes;
        std::vector<int> messages;
        int requests;
        int written;
    } cases[] = {
        {"no office plugin", false, true, {}, {9005}, 0, 0},
        {"office or template unusable", true, false, {}, {9005}, 0, 0},
        {"one save fails, the run goes on", true, true, {ReportOutcome::SaveFailed}, {9006}, 3, 2},
        {"every save fails", true, true, {ReportOutcome::SaveFailed, ReportOutcome::SaveFailed, ReportOutcome::SaveFailed},
         {9006, 9006, 9006}, 3, 0},
        {"office lost for good", true, true, {ReportOutcome::Saved, ReportOutcome::OfficeLost}, {9005}, 2, 1},
        {"cancelled while the office works", true, true, {ReportOutcome::Saved, ReportOutcome::Cancelled}, {}, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunSetup run;
        run.Add("20140211093015001.VDF", true, &v);
        run.Add("20140211093015002.VDF", true, &v);
        run.Add("20140211093015003.VDF", true, &v);
        run.script.openOk = c.openOk;
        run.script.outcomes = c.outcomes;
        MeasurementRecord record;
        const ReportRunResult result = ConvertReports(run.index, run.flags, run.Context(c.backendLoads), record);
        std::vector<int> ids;
        for (const auto &[id, text] : run.messages) {
            ids.push_back(id);
            // Id 9005 always carries the template text and any other id the save text.
            EXPECT_EQ(text, id == 9005 ? "Format file read error" : "Create report error");
        }
        EXPECT_EQ(ids, c.messages);
        // A lost office or a cancel stops the run after the second request, while save failures
        // let all three go through.
        EXPECT_EQ(static_cast<int>(run.script.requests.size()), c.requests);
        EXPECT_EQ(result.WrittenPaths.size(), c.written);
        // Close follows any backend that loaded, even one whose Open failed; with no backend there
        // is nothing to close.
        EXPECT_EQ(run.script.closes, c.backendLoads ? 1 : 0);
    }
}

TEST(ReportRun, CancelStopsBeforeTheNextRecordAndStillCloses)
{
    RunSetup run;
    const auto v = Values("2014/02/11", "09:30:15", 21.37, 5.2);
    run.Add("20140211093015001.VDF", true, &v);
    run.Add("20140211093015002.VDF", true, &v);
    ReportRunContext context = run.Context();
    // Becomes true once the first request has been made, so the check before the second record
    // stops the run.
    context.IsCancel = [&run] { return run.script.requests.size() == 1; };
    MeasurementRecord record;
    const ReportRunResult result = ConvertReports(run.index, run.flags, context, record);
    EXPECT_TRUE(result.Cancelled);
    // The cancel is seen before the second Create, never during it.
    EXPECT_EQ(run.script.requests.size(), 1u);
    // Close still runs when the run ends by cancel.
    EXPECT_EQ(run.script.closes, 1);
}

TEST(ReportNames, SheetFileAndProgressTexts)
{
    // Date and time are zero-padded into yyyyMMdd_HHmmss.
    EXPECT_EQ(ReportSheetName(QDate(2014, 2, 11), QTime(9, 30, 15)), "20140211_093015");
    EXPECT_EQ(ReportSheetName(QDate(2013, 12, 31), QTime(23, 59, 59)), "20131231_235959");
    EXPECT_EQ(ReportFileName("LAB", "20140211093015001.VDF"), "LAB20140211093015001.xls");
    // The extension is replaced whatever its case, and an empty prefix adds nothing.
    EXPECT_EQ(ReportFileName("", "20130521143005007.vdf"), "20130521143005007.xls");
    // Both are padded with leading spaces, as the expected strings show.
    EXPECT_EQ(ProgressCountText(3), " 3");
    EXPECT_EQ(ProgressTotalText(7), "/  7");
}

TEST(ReportNames, OfficeFormatCodesFromDisplayPatterns)
{
    // Qt letters become the office's upper-case codes, AP becomes AM/PM, and text that is neither
    // a pattern letter nor ASCII punctuation is wrapped in double quotes, whether it was literal
    // or quoted with single quotes in Qt.
    const struct { const char *qt, *office; } cases[] = {
        {"M/d/yyyy", "M/D/YYYY"},
        {"yyyy/MM/dd", "YYYY/MM/DD"},
        {"dd.MM.yyyy", "DD.MM.YYYY"},
        {"d MMM yyyy", "D MMM YYYY"},
        {"h:mm:ss AP", "H:MM:SS AM/PM"},
        {"HH:mm:ss", "HH:MM:SS"},
        {"yyyy年M月d日", "YYYY\"年\"M\"月\"D\"日\""},
        {"H'h'mm", "H\"h\"MM"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OfficeFormatCode(QString::fromUtf8(c.qt)), QString::fromUtf8(c.office)) << c.qt;
}

TEST(ReportTemplate, ShippedTemplateIsPutIntoAProgramFolderThatLacksOne)
{
    TempDir home;
    const QString shipped = QStringLiteral(VT27_BIN_DIR "/Format.xls");
    ASSERT_TRUE(QFile::exists(shipped));
    // With no template in the program folder, the shipped one is copied in byte for byte and its
    // new path returned.
    const QString placed = EnsureReportTemplate(home.path());
    EXPECT_EQ(placed, home.file("Format.xls"));
    QFile a(shipped);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(home.read("Format.xls"), a.readAll());

    // A template already in place must survive a second call unchanged, so a user's own template
    // is never overwritten.
    home.write("Format.xls", "the user's own template");
    EnsureReportTemplate(home.path());
    EXPECT_EQ(home.read("Format.xls"), "the user's own template");
}

}  // namespace
