// Fault matrix, office rows: the office dies, hangs or is cancelled during a
// report run, and the program it belongs to is killed. Each row must end
// within its limit with the specified messages, keep every earlier report it
// did not replace, leave no office temporary beside the reports and no office
// running afterwards. Add a row to the table to cover another fault.

#include "data/DataFile.h"
#include "report/ReportPlugin.h"
#include "report/ReportRun.h"
#include "support/DataFileFixture.h"
#include "support/FaultMatrix.h"
#include "support/OfficeFiles.h"
#include "support/OfficeProcesses.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace vt27;
using vt27::test::TempDir;

namespace {

constexpr int kRecords = 3;
constexpr int kFaultyRecord = 2;   // the fault comes just before this record
// Passed to the backend as callTimeoutMs; the SIGSTOP rows expect a stalled office call to end at
// this limit.
constexpr int kCallLimitMs = 8000;
// Written into every report file before the run, so a report the run did not replace can be told
// apart, byte for byte, from a new workbook.
const QByteArray kEarlierReport("an earlier report");

// Declared ahead so that Rig can hold a pointer to the watcher defined below.
class StopWhileStoring;

// What a row can do to the run, and what it sees of it.
struct Rig {
    // This test process's own pid, which is the owner used to find the offices the run started.
    qint64 self = QCoreApplication::applicationPid();
    QString stopTrigger;                  // when it exists, every office stops as it starts
    bool stopWhenReady = false;           // every office that opens the template is stopped
    std::optional<QElapsedTimer> cancelClock;   // Cancel pressed a second after it started
    StopWhileStoring *storing = nullptr;  // armed: offices stop while they store a workbook
    // Counts OnReportPath calls in this run; it is compared with kFaultyRecord to fire the row's
    // hook and later to disarm it.
    int record = 0;

    // Opening for writing creates the trigger file, and the temporary QFile closes it again at
    // once; only the file's existence matters.
    void StopNewOfficesAtStart() const { QFile(stopTrigger).open(QIODevice::WriteOnly); }
};

// Stops the offices the moment one creates its temporary file in `folder`,
// that is, in the middle of storing a workbook.
class StopWhileStoring {
public:
    // Because members are initialised before the body, m_quit is already false here. The watch is
    // added before the thread starts, so once the constructor returns, no creation in the folder
    // is missed.
    StopWhileStoring(const QString &folder, qint64 owner) : m_owner(owner)
    {
        // Non-blocking, so a read after poll never hangs; close-on-exec keeps the descriptor out
        // of the office processes started later.
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE);
        m_thread = std::thread([this] { Watch(); });
    }
    ~StopWhileStoring()
    {
        // Setting m_quit lets Watch leave its loop within one 50 ms poll; joining before close
        // keeps the thread from reading a closed descriptor.
        m_quit = true;
        m_thread.join();
        ::close(m_fd);
    }
    // Set on the test thread and read on the watcher thread, hence atomic; a created file stops
    // the offices only while this is true.
    std::atomic<bool> armed{false};
    std::atomic<int> stops{0};

private:
    void Watch()
    {
        // Aligned for inotify_event, so the casts below read whole event headers.
        alignas(inotify_event) char buffer[4096];
        while (!m_quit) {
            pollfd p{m_fd, POLLIN, 0};
            // A poll timeout or error just loops back to check m_quit.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // Events vary in length: each is a fixed header followed by len bytes of name. With
            // len 16, for example, the next event starts sizeof(inotify_event) + 16 bytes on.
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // An event with a zero len carries no name, so it is taken as empty and never
                // matches.
                const QString name = QString::fromLocal8Bit(event->len ? event->name : "");
                // Only files named lu….tmp count, which is the office temporary that a storing
                // workbook creates; other files created in the folder leave the offices running.
                if (armed && name.startsWith(QStringLiteral("lu")) && name.endsWith(QStringLiteral(".tmp"))) {
                    test::StopOfficesOf(m_owner);
                    ++stops;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    qint64 m_owner;
    int m_fd = -1;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

// Filled positionally in kRows in this field order, so a new field belongs after limitSeconds or
// every row's values shift.
struct OfficeFaultRow {
    const char *fault;
    const char *expected;
    // Called after all callbacks are set and just before RunReports.
    std::function<void(Rig &)> beforeRun;          // may be empty
    // Called from OnReportPath as the report of record kFaultyRecord begins.
    std::function<void(Rig &)> beforeFaultyRecord; // may be empty
    // Record numbers start at 1. These reports must appear in WrittenPaths in this order and hold
    // a workbook, while every other report must still hold kEarlierReport.
    QList<int> written;                            // records whose report is made
    // Message ids in the order OnMessage received them.
    std::vector<int> messages;
    bool cancelled = false;
    int restarts = -1;                             // -1: not checked
    int limitSeconds = 120;
};

// Sends SIGKILL to each office of this process found at that moment; offices started later are not
// touched.
void KillOffices(Rig &rig)
{
    for (qint64 pid : test::OfficesOf(rig.self))
        ::kill(pid_t(pid), SIGKILL);
}

// Trailing fields left out take the defaults, so rows without a restart count skip that check, and
// every row here gets the 120 s limit.
const OfficeFaultRow kRows[] = {
    {"office killed (SIGKILL)", "restarted, record redone; every report made, no message", {},
     KillOffices, {1, 2, 3}, {}, false, 1},
    {"office stopped (SIGSTOP) once", "ended at the call limit, restarted, record tried again; every report made",
     {}, [](Rig &r) { test::StopOfficesOf(r.self); }, {1, 2, 3}, {}, false, 1},
    {"office stops at every try of a record",
     "two tries, then 9006 for that record only; the run goes on with a fresh office", {},
     [](Rig &r) {
         // Record 2's current office is stopped here, and stopWhenReady then stops every office
         // that becomes ready, so each retry of that record stalls too.
         test::StopOfficesOf(r.self);
         // OnReportPath clears this at record 3, so that record gets a working office again.
         r.stopWhenReady = true;
     },
     {1, 3}, {kMessageCreateReportError}, false, 2},
    {"office stopped for good", "the restart fails at the start limit: 9005, the run ends", {},
     [](Rig &r) {
         // The running office is stopped, and the trigger makes every replacement stop at its
         // start, so no restart succeeds and only record 1's report is made.
         test::StopOfficesOf(r.self);
         r.StopNewOfficesAtStart();
     },
     {1}, {kMessageFormatFileReadError}},
    {"office stopped from its start", "9005 once, no report", [](Rig &r) { r.StopNewOfficesAtStart(); }, {}, {},
     {kMessageFormatFileReadError}},
    {"Cancel while the office is stopped", "the run ends at the Cancel: no message, no further report", {},
     [](Rig &r) {
         // The cancel clock starts as record 2 begins; IsCancel turns true a little over 1000 ms
         // later, while the office is still stopped.
         test::StopOfficesOf(r.self);
         r.cancelClock.emplace();
         r.cancelClock->start();
     },
     {1}, {}, true},
    {"office stopped while it stores the workbook, at both tries",
     "9006 for that record; its earlier report and no temporary file of the office left", {},
     [](Rig &r) { r.storing->armed = true; }, {1, 3}, {kMessageCreateReportError}, false, 2},
};

class OfficeFaults : public ::testing::TestWithParam<OfficeFaultRow> {
protected:
    // Skips every row when no office is installed, before any folder or process is made.
    void SetUp() override
    {
        if (!test::OfficeInstalled())
            GTEST_SKIP() << "no office installed";
    }
};

// Builds the observed column of the matrix. For example, one report, no messages and a cancelled
// run give "1 of 3 reports; messages: none; cancelled".
QString Describe(const ReportRunResult &result, const std::vector<int> &messages, const QStringList &leftovers)
{
    QStringList ids;
    for (int id : messages)
        ids << QString::number(id);
    return QStringLiteral("%1 of %2 reports; messages: %3%4%5")
        .arg(result.WrittenPaths.size())
        .arg(kRecords)
        .arg(ids.isEmpty() ? QStringLiteral("none") : ids.join(u' '))
        .arg(result.Cancelled ? QStringLiteral("; cancelled") : QString())
        .arg(leftovers.isEmpty() ? QString() : QStringLiteral("; left behind: ") + leftovers.join(u' '));
}

TEST_P(OfficeFaults, EndsInTimeWithTheMessageAndLeavesNothingBehind)
{
    const OfficeFaultRow &row = GetParam();
    // home holds the office wrapper and its trigger, data holds the record files, and out holds
    // the reports the watcher observes.
    TempDir home, data, out;
    Rig rig;
    rig.stopTrigger = home.file("stop-offices");
    // Built for every row but left unarmed unless a row sets armed, so it only acts in the row
    // that faults during storing.
    StopWhileStoring storing(out.path(), rig.self);
    rig.storing = &storing;

    QStringList files, reports;
    for (int n = 1; n <= kRecords; ++n) {
        test::RecordValues v;
        v.Date = QStringLiteral("2014/02/11");
        // n = 1 gives 09:30:01, so each of the three record files differs.
        v.Time = QStringLiteral("09:30:%1").arg(n, 2, 10, QChar(u'0'));
        v.DataNumber = n;
        files << test::WriteDataFileFixture(data.path(), v);
        // The LAB prefix plus the data file's base name, matching context.Prefix, so these are the
        // paths the run writes.
        reports << out.file(QStringLiteral("LAB%1.xls").arg(QFileInfo(files.last()).completeBaseName()));
    }
    // Every report exists with kEarlierReport before the run, so a failed record must leave its
    // earlier report untouched.
    for (const QString &report : reports) {
        QFile f(report);
        f.open(QIODevice::WriteOnly);
        f.write(kEarlierReport);
    }

    ReportRunContext context;
    context.ConvertedFolder = out.path();
    context.Prefix = QStringLiteral("LAB");
    context.Open.ProgramFolder = home.path();
    // The office is started through a wrapper written into home that consults rig.stopTrigger.
    context.Open.Backend.officeProgram = test::WriteStoppingOffice(home.path(), rig.stopTrigger);
    context.Open.Backend.callTimeoutMs = kCallLimitMs;
    // Called with an office's pid once it is ready; it stops offices only while stopWhenReady is
    // set.
    context.Open.Backend.officeReady = [&rig](qint64) {
        if (rig.stopWhenReady)
            test::StopOfficesOf(rig.self);
    };
    std::vector<int> messages;
    context.OnMessage = [&](int id, const QString &) { messages.push_back(id); };
    // Record 3 also disarms stopWhenReady and the store watcher, so the faults hit only the
    // attempts at record 2.
    context.OnReportPath = [&](const QString &) {
        ++rig.record;
        if (rig.record == kFaultyRecord && row.beforeFaultyRecord)
            row.beforeFaultyRecord(rig);
        if (rig.record == kFaultyRecord + 1) {
            rig.stopWhenReady = false;
            rig.storing->armed = false;
        }
    };
    // Cancel can only be pressed in rows that emplace cancelClock.
    context.IsCancel = [&rig] { return rig.cancelClock && rig.cancelClock->elapsed() > 1000; };
    if (row.beforeRun)
        row.beforeRun(rig);

    QElapsedTimer clock;
    clock.start();
    MeasurementRecord record;
    const ReportRunResult result = RunReports(files, context, record);
    const double seconds = clock.elapsed() / 1000.0;
    // Checked right after the run: every office it started must be gone within 5 s.
    const bool officesGone = test::OfficesGoneWithin(rig.self, 5000);

    QStringList expectedWritten;
    for (int n : row.written)
        expectedWritten << reports[n - 1];
    // Office temporaries, lock files and partial files in the report folder, hidden ones included;
    // any match fails the row.
    const QStringList leftovers =
        QDir(out.path()).entryList({"lu*.tmp", ".~lock.*#", ".*.part"}, QDir::Files | QDir::Hidden);

    EXPECT_LT(seconds, row.limitSeconds);
    EXPECT_EQ(messages, row.messages);
    EXPECT_EQ(result.WrittenPaths, expectedWritten);
    EXPECT_EQ(result.Cancelled, row.cancelled);
    if (row.restarts >= 0)
        EXPECT_EQ(result.Restarts, row.restarts);
    // Checks all three report files, not only WrittenPaths, so a report that was overwritten or
    // truncated without being listed is also caught.
    for (int n = 1; n <= kRecords; ++n) {
        SCOPED_TRACE(n);
        QFile report(reports[n - 1]);
        report.open(QIODevice::ReadOnly);
        const QByteArray bytes = report.readAll();
        if (row.written.contains(n))
            EXPECT_TRUE(bytes.startsWith("\xD0\xCF\x11\xE0")) << "a workbook now";
        else
            EXPECT_EQ(bytes, kEarlierReport) << "an earlier report is kept when its record fails";
    }
    EXPECT_EQ(leftovers, QStringList());
    EXPECT_TRUE(officesGone) << "an office is still running";

    // Recorded whether or not the row passed; passed reflects every expectation checked above.
    test::FaultMatrixRow matrix;
    matrix.fault = QString::fromUtf8(row.fault);
    matrix.operation = QStringLiteral("report run, before record %1 of %2").arg(kFaultyRecord).arg(kRecords);
    matrix.expected = QString::fromUtf8(row.expected);
    matrix.observed = Describe(result, messages, leftovers);
    matrix.seconds = seconds;
    matrix.limitSeconds = row.limitSeconds;
    matrix.passed = !::testing::Test::HasFailure();
    test::RecordFaultMatrixRow(matrix);

    for (qint64 pid : test::OfficesOf(rig.self))   // never left to the next row
        ::kill(pid_t(pid), SIGKILL);
}

// Names each instance from its fault text, turning each run of other characters into one
// underscore: "office killed (SIGKILL)" becomes office_killed_SIGKILL_. Two faults that differ
// only in punctuation would therefore get the same name.
INSTANTIATE_TEST_SUITE_P(Office, OfficeFaults, ::testing::ValuesIn(kRows), [](const auto &info) {
    QString name = QString::fromUtf8(info.param.fault);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return name.toStdString();
});

// `vt27-tool report` over 40 records, left running once its first report
// is there (or it ended). `office`: another office program, or empty.
struct ToolRun {
    TempDir home, data, out;
    QProcess tool;
    qint64 pid = 0;

    // Forty records keep the run going after the first report appears. Record n is stored as
    // 20130521143005 followed by n in three digits, so n = 7 gives 20130521143005007.VDF.
    bool Start(const QString &office = {})
    {
        QStringList files;
        for (int n = 1; n <= 40; ++n) {
            test::RecordValues v;
            v.DataNumber = n;
            files << test::WriteDataFileFixture(data.path(), v,
                                                QStringLiteral("20130521143005%1.VDF").arg(n, 3, 10, QChar(u'0')));
        }
        // VT27_OFFICE is set only when an office is given; otherwise the tool inherits the
        // environment unchanged.
        if (!office.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VT27_OFFICE"), office);
            tool.setProcessEnvironment(env);
        }
        tool.setProgram(QStringLiteral(VT27_BIN_DIR "/vt27-tool"));
        tool.setArguments(QStringList{"report"} + files + QStringList{"--home", home.path(), "--out", out.path()});
        tool.start();
        if (!tool.waitForStarted())
            return false;
        pid = tool.processId();
        QElapsedTimer clock;
        clock.start();
        // Returns true once the tool has started, even if no report appeared within 120 s or the
        // tool already ended; each caller checks what it needs.
        while (QDir(out.path()).entryList({"*.xls"}, QDir::Files).isEmpty() && clock.elapsed() < 120000
               && tool.state() == QProcess::Running)
            QThread::msleep(20);
        return true;
    }
    ~ToolRun()
    {
        // Kills the tool first, then any office still found under its pid.
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished();
        }
        for (qint64 office : test::OfficesOf(pid))
            ::kill(pid_t(office), SIGKILL);
    }
};

// The program itself killed in the middle of a report run: its office must
// not outlive it.
TEST(OfficeFaultsOfTheProgram, ToolKilledLeavesNoOfficeRunning)
{
    if (!test::OfficeInstalled())
        GTEST_SKIP() << "no office installed";
    ToolRun run;
    ASSERT_TRUE(run.Start());
    QProcess &tool = run.tool;
    const qint64 pid = run.pid;
    QElapsedTimer clock;
    // Without an office running there would be nothing to outlive the program, so the test stops
    // here.
    ASSERT_FALSE(test::OfficesOf(pid).isEmpty()) << "no office seen running";
    ::kill(pid_t(pid), SIGKILL);
    tool.waitForFinished();
    clock.start();
    const bool gone = test::OfficesGoneWithin(pid, 5000);
    EXPECT_TRUE(gone) << "an office outlived its program";

    test::FaultMatrixRow matrix;
    matrix.fault = QStringLiteral("program killed (SIGKILL)");
    matrix.operation = QStringLiteral("vt27-tool report, during the run");
    matrix.expected = QStringLiteral("no office running 5 s later");
    matrix.observed = gone ? QStringLiteral("office gone") : QStringLiteral("office still running");
    matrix.seconds = clock.elapsed() / 1000.0;
    matrix.limitSeconds = 5;
    matrix.passed = gone;
    test::RecordFaultMatrixRow(matrix);
}

// The shipped limits: a run whose office stops in the middle ends with an
// error within two minutes instead of waiting for ever.
TEST(OfficeFaultsOfTheProgram, ToolRunAgainstAStoppedOfficeEndsWithAnError)
{
    if (!test::OfficeInstalled())
        GTEST_SKIP() << "no office installed";
    ToolRun run;
    // The trigger sits in the tool's home, and the wrapper handed over as VT27_OFFICE consults it.
    const QString trigger = run.home.file("stop-offices");
    ASSERT_TRUE(run.Start(test::WriteStoppingOffice(run.home.path(), trigger)));
    QProcess &tool = run.tool;
    const qint64 pid = run.pid;
    QElapsedTimer clock;
    // Created only after the first report exists, so the tool is stopped in the middle of its run.
    QFile(trigger).open(QIODevice::WriteOnly);   // from now on every office stops
    clock.start();
    const bool ended = tool.waitForFinished(120000);
    const double seconds = clock.elapsed() / 1000.0;
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_TRUE(ended) << "still waiting after two minutes";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 1, and stderr naming 9005, is the only accepted ending.
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(err.contains("9005 Format file read error")) << err.toStdString();
    EXPECT_TRUE(test::OfficesGoneWithin(pid, 5000));

    test::FaultMatrixRow matrix;
    matrix.fault = QStringLiteral("office stopped (SIGSTOP) for good");
    matrix.operation = QStringLiteral("vt27-tool report, in the middle of the run");
    matrix.expected = QStringLiteral("ends with an error within two minutes");
    matrix.observed = ended ? QStringLiteral("exit %1: %2").arg(tool.exitCode()).arg(err.trimmed())
                            : QStringLiteral("still running");
    matrix.seconds = seconds;
    matrix.limitSeconds = 120;
    matrix.passed = !::testing::Test::HasFailure();
    test::RecordFaultMatrixRow(matrix);
}

}  // namespace
