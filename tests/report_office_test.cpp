// The spreadsheet backend against the installed office: workbooks are read
// back through the office's own conversion, not through the code that wrote
// them. One office serves the whole suite where the case allows.

#include "common/ProcessIdentity.h"
#include "report/ReportCells.h"
#include "report/ReportPlugin.h"
#include "support/OfficeFiles.h"
#include "support/OfficeProcesses.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace vt27;
using vt27::test::TempDir;

namespace {

// A template whose map points at column B (measured) and C (STC), with one
// empty and one invalid address, and the graph range B20:H40.
QMap<QString, QString> FixtureMap()
{
    QMap<QString, QString> define{{"C3", "B3"}, {"C4", "B4"}, {"C5", "B5"}, {"C15", "B20:H40"}};
    for (int row = 6; row <= 14; ++row) {
        define[QStringLiteral("C%1").arg(row)] = QStringLiteral("B%1").arg(row);
        define[QStringLiteral("D%1").arg(row)] = QStringLiteral("C%1").arg(row);
    }
    define["D13"] = QString();          // empty: left out
    define["D14"] = "no address";       // invalid: left out
    return define;
}

MeasurementRecord FixtureRecord()
{
    MeasurementRecord r;
    r.MeasureDate = QDate(2014, 2, 11);
    r.MeasureTime = QTime(9, 30, 15);
    r.DeviceName = QStringLiteral("Roof & <south> 3");
    // Distinct values per slot so that a swapped row shows.
    for (int i = 0; i < kCharacteristicCount; ++i)
        r.Characteristics[i] = {10.25 + i, 100.5 + i};
    return r;
}

QString WritePicture(const QString &path)
{
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < 200; ++x)
        image.setPixel(x, x * 3 / 4, qRgb(255, 0, 0));
    image.save(path, "BMP");
    return path;
}

class ReportOffice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!test::OfficeInstalled())
            return;
        s_dir = new TempDir;
        s_template = s_dir->file("Format.xls");
        ASSERT_TRUE(test::WriteTextWorkbook(
            s_template, {{"format", {{"A1", "Fixture report"}, {"A3", "Date"}}}, {"define", FixtureMap()}}));
        s_templateBytes = s_dir->read("Format.xls");
        QString error;
        s_backend = LoadReportBackend(&error).release();
        ASSERT_NE(s_backend, nullptr) << error.toStdString();
        ASSERT_TRUE(s_backend->Open(s_template, {})) << s_backend->LastError().toStdString();
    }
    static void TearDownTestSuite()
    {
        if (s_backend)
            s_backend->Close();
        delete s_backend;
        s_backend = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (!test::OfficeInstalled())
            GTEST_SKIP() << "no office installed";
        ASSERT_NE(s_backend, nullptr);
    }

    static ReportRequest Request(const QString &outputPath, const MeasurementRecord &record)
    {
        ReportRequest request;
        request.outputPath = outputPath;
        request.sheetName = ReportSheetName(record.MeasureDate, record.MeasureTime);
        request.cells = ReportCellValues(record);
        return request;
    }

    static inline TempDir *s_dir = nullptr;
    static inline QString s_template;
    static inline QByteArray s_templateBytes;
    static inline ReportBackend *s_backend = nullptr;
};

TEST_F(ReportOffice, WorkbookHoldsTheRenamedPageTheMappedValuesAndThePicture)
{
    TempDir out;
    const MeasurementRecord record = FixtureRecord();
    ReportRequest request = Request(out.file("LAB20140211093015001.xls"), record);
    request.picturePath = WritePicture(out.file("graph.bmp"));
    ASSERT_EQ(s_backend->Create(request), ReportOutcome::Saved) << s_backend->LastError().toStdString();

    const auto books = test::ReadWorkbooks({request.outputPath});
    ASSERT_EQ(books.size(), 1u);
    const auto &sheets = books[0].sheets;
    ASSERT_EQ(sheets.size(), 1u);   // the default sheets are gone
    const test::SheetCells &page = sheets[0];
    EXPECT_EQ(page.name, "20140211_093015");
    EXPECT_EQ(page.cell("A1"), "Fixture report");   // the template's own content came along
    EXPECT_TRUE(page.cell("B3").startsWith("2014-02-11")) << page.cell("B3").toStdString();
    EXPECT_EQ(page.cell("B4"), "PT09H30M15S");
    EXPECT_EQ(page.cell("B5"), "Roof & <south> 3");
    // Rows 6..14: irradiance, temperature, Voc, Isc, Pmax, Vpm, Ipm, FF, efficiency.
    const CharacteristicIndex order[] = {Er, T, Voc, Isc, Pm, Vpm, Ipm, FF, Eta};
    for (int i = 0; i < 9; ++i) {
        const int row = 6 + i;
        SCOPED_TRACE(row);
        EXPECT_DOUBLE_EQ(page.cell(QStringLiteral("B%1").arg(row)).toDouble(), record.Characteristics[order[i]].Measured);
        if (row < 13)
            EXPECT_DOUBLE_EQ(page.cell(QStringLiteral("C%1").arg(row)).toDouble(), record.Characteristics[order[i]].Stc);
        else
            EXPECT_EQ(page.cell(QStringLiteral("C%1").arg(row)), "");   // empty and invalid addresses
    }

    const auto &layouts = books[0].layouts;
    ASSERT_EQ(layouts.size(), 1u);
    const test::SheetLayout &layout = layouts[0];
    ASSERT_EQ(layout.pictures.size(), 1u);
    const test::PictureFrame &pic = layout.pictures[0];
    // B20:H40 is columns 1..7 and rows 19..39; one point in, one point smaller.
    const double left = layout.left(1), top = layout.top(19);
    const double width = layout.left(8) - left, height = layout.top(40) - top;
    constexpr double tolerance = 0.35;   // the .xls anchor's own rounding
    EXPECT_NEAR(pic.x, left + 1, tolerance);
    EXPECT_NEAR(pic.y, top + 1, tolerance);
    EXPECT_NEAR(pic.width, width - 1, tolerance);
    EXPECT_NEAR(pic.height, height - 1, tolerance);
    EXPECT_FALSE(pic.imageData.isEmpty());
    // The picture as it was drawn, pixel for pixel.
    EXPECT_EQ(QImage::fromData(pic.imageData).convertToFormat(QImage::Format_RGB32),
              QImage(request.picturePath).convertToFormat(QImage::Format_RGB32));
}

TEST_F(ReportOffice, ExistingReportIsReplacedAndAFailedSaveLeavesTheRunGoing)
{
    TempDir out;
    const MeasurementRecord record = FixtureRecord();
    out.write("old.xls", "an earlier report");
    ASSERT_EQ(s_backend->Create(Request(out.file("old.xls"), record)), ReportOutcome::Saved);
    EXPECT_TRUE(out.read("old.xls").startsWith("\xD0\xCF\x11\xE0"));   // a compound document now

    EXPECT_EQ(s_backend->Create(Request(out.file("missing/folder/r.xls"), record)), ReportOutcome::SaveFailed);
    EXPECT_EQ(s_backend->Create(Request(out.file("next.xls"), record)), ReportOutcome::Saved);
    EXPECT_TRUE(out.exists("next.xls"));
}

TEST_F(ReportOffice, DeadOfficeIsRestartedAndTheRecordRedone)
{
    TempDir out;
    const qint64 pid = s_backend->OfficeProcessId();
    ASSERT_GT(pid, 0);
    const int restartsBefore = s_backend->Restarts();
    ::kill(-static_cast<pid_t>(pid), SIGKILL);   // the office and its launcher
    ASSERT_EQ(s_backend->Create(Request(out.file("after.xls"), FixtureRecord())), ReportOutcome::Saved)
        << s_backend->LastError().toStdString();
    EXPECT_EQ(s_backend->Restarts(), restartsBefore + 1);
    EXPECT_TRUE(out.read("after.xls").startsWith("\xD0\xCF\x11\xE0"));
}

// Runs after the reports above: the office prepares its copy of the template
// once per run, and the file itself must never change or be locked.
TEST_F(ReportOffice, TemplateFileIsLeftAsItWas)
{
    ASSERT_EQ(s_backend->Create(Request(s_dir->file("last.xls"), FixtureRecord())), ReportOutcome::Saved);
    EXPECT_EQ(s_dir->read("Format.xls"), s_templateBytes);
    const QStringList files = QDir(s_dir->path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, QStringList({"Format.xls", "last.xls"}));
}

// Each case starts its own office: every one of them must refuse to open.
TEST(ReportOfficeOpen, UnusableTemplateOrOfficeRefusesToOpen)
{
    if (!test::OfficeInstalled())
        GTEST_SKIP() << "no office installed";
    TempDir dir;
    ASSERT_TRUE(test::WriteTextWorkbook(dir.file("nodefine.xls"), {{"format", {{"A1", "x"}}}, {"other", {{"A1", "y"}}}}));
    dir.write("damaged.xls", QByteArrayLiteral("\xD0\xCF\x11\xE0 not really a workbook"));
    ASSERT_TRUE(test::WriteTextWorkbook(dir.file("good.xls"), {{"format", {{"A1", "x"}}}, {"define", FixtureMap()}}));
    // Offices that start but never serve: one ends at once, one runs on
    // without ever answering and must not be left behind.
    dir.write("office-exits", "#!/bin/sh\nexit 3\n");
    dir.write("office-silent", "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/silent.pid\"\nexec sleep 120\n");
    for (const char *script : {"office-exits", "office-silent"})
        QFile::setPermissions(dir.file(script), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    struct Case {
        const char *name;
        QString templatePath;
        QString officeProgram;
        int startTimeoutMs;
    } cases[] = {
        {"missing template", dir.file("absent.xls"), {}, 60000},
        {"no define sheet", dir.file("nodefine.xls"), {}, 60000},
        {"damaged template", dir.file("damaged.xls"), {}, 60000},
        {"no office program", dir.file("good.xls"), dir.file("no-office"), 60000},
        {"office ends during start-up", dir.file("good.xls"), dir.file("office-exits"), 60000},
        {"office never answers", dir.file("good.xls"), dir.file("office-silent"), 1500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        std::unique_ptr<ReportBackend> backend = LoadReportBackend(&error);
        ASSERT_TRUE(backend) << error.toStdString();
        ReportBackendOptions options;
        options.officeProgram = c.officeProgram;
        options.startTimeoutMs = c.startTimeoutMs;
        EXPECT_FALSE(backend->Open(c.templatePath, options));
        EXPECT_FALSE(backend->LastError().isEmpty());
        EXPECT_EQ(backend->OfficeProcessId(), 0);   // nothing left running
        backend->Close();
    }
    // The silent one was stopped, not left sleeping.
    const QByteArray silentPid = dir.read("silent.pid").trimmed();
    ASSERT_FALSE(silentPid.isEmpty());
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(silentPid))));
}

// Offices of earlier runs are told apart by their private profile, which
// names the run's process and its start: a start ends those whose run has
// gone, and leaves a running program's office and a user's own alone.
TEST(ReportOfficeStart, OfficesLeftByEndedRunsAreEnded)
{
    if (!test::OfficeInstalled())
        GTEST_SKIP() << "no office installed";
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForFinished());
    const qint64 gone = ended.processId() > 0 ? ended.processId() : 999999;
    const qint64 self = QCoreApplication::applicationPid();
    const QString temp = QDir::tempPath();
    const QString goneProfile = QStringLiteral("%1/vt27-office-%2-4242-AbCdEf").arg(temp).arg(gone);
    const QString liveProfile = QStringLiteral("%1/vt27-office-%2-%3-AbCdEf").arg(temp).arg(self).arg(ProcessStartStamp(self));
    // A run that started later under a recycled id is another run.
    const QString reusedProfile = QStringLiteral("%1/vt27-office-%2-%3-AbCdEf").arg(temp).arg(self).arg(ProcessStartStamp(self) + 1);
    const QString userProfile = QStringLiteral("%1/.config/libreoffice/4").arg(QDir::homePath());
    for (const QString &profile : {goneProfile, liveProfile})
        QDir().mkpath(profile + QStringLiteral("/user"));

    struct Office {
        QString profile;
        bool ended;
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    } offices[] = {{goneProfile, true}, {reusedProfile, true}, {liveProfile, false}, {userProfile, false}};
    for (Office &o : offices) {
        // A shell that stays (not replaced by sleep) keeps the profile on its command line.
        o.process->setChildProcessModifier([] { ::setpgid(0, 0); });
        o.process->start(QStringLiteral("/bin/sh"),
                         {"-c", "sleep 300; true", "soffice.bin", "--headless",
                          "-env:UserInstallation=" + QUrl::fromLocalFile(o.profile).toString()});
        ASSERT_TRUE(o.process->waitForStarted());
    }

    TempDir dir;
    ASSERT_TRUE(test::WriteTextWorkbook(dir.file("good.xls"), {{"format", {{"A1", "x"}}}, {"define", FixtureMap()}}));
    dir.write("office-exits", "#!/bin/sh\nexit 3\n");
    QFile::setPermissions(dir.file("office-exits"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString error;
    std::unique_ptr<ReportBackend> backend = LoadReportBackend(&error);
    ASSERT_TRUE(backend) << error.toStdString();
    ReportBackendOptions options;
    options.officeProgram = dir.file("office-exits");
    EXPECT_FALSE(backend->Open(dir.file("good.xls"), options));
    backend->Close();

    for (Office &o : offices) {
        SCOPED_TRACE(o.profile.toStdString());
        EXPECT_EQ(o.process->waitForFinished(5000), o.ended);
        if (o.process->state() != QProcess::NotRunning) {
            ::kill(-pid_t(o.process->processId()), SIGKILL);
            o.process->waitForFinished();
        }
    }
    EXPECT_FALSE(QDir(goneProfile).exists()) << "the ended run's profile is removed";
    EXPECT_TRUE(QDir(liveProfile).exists());
    QDir(liveProfile).removeRecursively();
}

}  // namespace
