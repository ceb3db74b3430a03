// The communication log: levels, file naming, entries without added line ends.

#include "support/LinkFixture.h"
#include "support/QtPrinters.h"

#include "common/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

TEST(CommLog, LevelZeroWritesNothing)
{
    LinkFixture f;
    // At level 0 neither commands, replies nor direct WriteLog calls create a file.
    f.settings.CommandLog = 0;
    f.link.OpenPort();
    f.port.answer(QStringLiteral("J,1"), "OK,0\r\n");
    f.link.SendCommand(QStringLiteral("J,1"));
    f.link.ReceiveReply();
    f.link.SendCommand(QStringLiteral("V"));
    f.link.ReceiveReply();
    f.log.WriteLog(QStringLiteral("E Load Err=1\r\n"));
    EXPECT_TRUE(f.log.CurrentLogFile().isEmpty());
    EXPECT_TRUE(QDir(f.logDir.path()).entryList(QDir::Files).isEmpty());
}

TEST(CommLog, OneExchangeGivesTwoEntries)
{
    LinkFixture f;
    f.settings.CommandLog = 1;
    // The 42 ms show up as the zero-padded "042" in the first entry.
    f.clock.setNow(QDateTime(QDate(2014, 2, 11), QTime(15, 30, 0, 42)));
    f.link.OpenPort();
    f.port.answer(QStringLiteral("J,1"), "OK,0\r\n");
    f.link.SendCommand(QStringLiteral("J,1"));
    f.link.ReceiveReply();

    // The file name is "VT-27_" followed by yyyyMMddHHmmss of the first entry.
    EXPECT_EQ(f.log.CurrentLogFile(), QDir(f.logDir.path()).filePath("VT-27_20140211153000.log"));
    const QString text = QString::fromUtf8(f.logText());
    // Each entry is the timestamp, "C" or "R", then the text exactly as sent or received; the
    // reply's milliseconds are matched as any three digits.
    static const QRegularExpression entries(
        QStringLiteral("^15:30:00 042 C J,1\r\n15:30:00 \\d\\d\\d R OK,0\r\n$"));
    EXPECT_TRUE(entries.match(text).hasMatch()) << text.toStdString();
}

TEST(CommLog, TimestampFormat)
{
    Settings settings;
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 3)));
    CommLog log(settings, clock);
    // Hours, minutes and seconds, then the milliseconds padded to three digits, then a space:
    // 09:05:07.003 gives "09:05:07 003 ".
    EXPECT_EQ(log.LogTimestamp(), QStringLiteral("09:05:07 003 "));
}

TEST(CommLog, FileNameIsChosenOnceAndMissingFolderFallsBack)
{
    TempDir home;
    // The program folder is the fallback for a log folder that does not exist.
    SetProgramFolder(home.path());
    LinkFixture f;
    f.settings.CommandLog = 2;
    f.settings.LogFolder = home.file(QStringLiteral("missing"));
    f.log.WriteLog(QStringLiteral("R "));
    const QString first = f.log.CurrentLogFile();
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(home.path()).absoluteFilePath());

    // Later entries stay in this run's file, whatever the settings say.
    f.clock.advance(5000);
    f.settings.LogFolder = f.logDir.path();
    f.log.WriteLog(QStringLiteral("C V\r\n"));
    EXPECT_EQ(f.log.CurrentLogFile(), first);
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "R " was written with no line end, so the next entry continues on the same line.
    EXPECT_EQ(file.readAll(), QByteArray("10:00:00 000 R 10:00:05 000 C V\r\n"));
    // The program folder is reset so the tests that follow do not see this test's temporary
    // folder.
    SetProgramFolder(QString());
}

TEST(CommLog, RunsStartingInTheSameSecondShareTheFile)
{
    TempDir dir;
    Settings settings;
    settings.CommandLog = 1;
    settings.LogFolder = dir.path();
    FakeClock clock;
    CommLog first(settings, clock);
    first.WriteLog(QStringLiteral("C J,1\r\n"));
    clock.advance(300);
    // Created 300 ms later but within the same second, the second log picks the same name and
    // appends after the first log's entry.
    CommLog second(settings, clock);
    second.WriteLog(QStringLiteral("C V\r\n"));
    EXPECT_EQ(first.CurrentLogFile(), second.CurrentLogFile());
    EXPECT_EQ(dir.read(QFileInfo(first.CurrentLogFile()).fileName()),
              QByteArray("10:00:00 000 C J,1\r\n10:00:00 300 C V\r\n"));
}

TEST(CommLog, UnwritableFileIsSkippedQuietly)
{
    TempDir dir;
    Settings settings;
    settings.CommandLog = 1;
    settings.LogFolder = dir.path();
    FakeClock clock;
    // A folder in the way of the log file's name.
    QDir(dir.path()).mkdir(QStringLiteral("VT-27_20260115100000.log"));
    CommLog log(settings, clock);
    EXPECT_NO_THROW(log.WriteLog(QStringLiteral("C J,1\r\n")));
}

}  // namespace
