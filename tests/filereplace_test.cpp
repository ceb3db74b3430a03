// Replacing files: the old content stays whole until the new one is complete.

#include "common/FileReplace.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vt27;
using vt27::test::TempDir;

TEST(ReplaceFile, NewAndExistingFilesBothModes)
{
    for (bool durable : {false, true}) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("a.csv"));
        ASSERT_TRUE(ReplaceFile(path, "first\r\n", durable));
        EXPECT_EQ(dir.read(QStringLiteral("a.csv")), QByteArray("first\r\n"));
        EXPECT_TRUE(QFile::permissions(path) & QFile::ReadGroup) << durable;
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_TRUE(ReplaceFile(path, "second", durable));
        EXPECT_EQ(dir.read(QStringLiteral("a.csv")), QByteArray("second"));
        EXPECT_FALSE(QFile::permissions(path) & QFile::ReadGroup) << durable;
        // Nothing but the file itself is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.csv"}) << durable;
    }
}

TEST(ReplaceFile, FailureLeavesTheOldFile)
{
    for (bool durable : {false, true}) {
        TempDir dir;
        EXPECT_FALSE(ReplaceFile(dir.file(QStringLiteral("missing/a.csv")), "x", durable));
        QDir(dir.path()).mkdir(QStringLiteral("sub.csv"));
        EXPECT_FALSE(ReplaceFile(dir.file(QStringLiteral("sub.csv")), "x", durable));
        EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("sub.csv"))).isDir());
        // A folder that cannot be written: the old file is kept.
        const QString ro = dir.file(QStringLiteral("ro"));
        QDir().mkpath(ro);
        ASSERT_TRUE(ReplaceFile(ro + QStringLiteral("/a.csv"), "old", durable));
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
        const bool writable = QFile(ro + QStringLiteral("/probe")).open(QIODevice::WriteOnly);   // root ignores modes
        if (!writable) {
            EXPECT_FALSE(ReplaceFile(ro + QStringLiteral("/a.csv"), "new", durable));
            QFile f(ro + QStringLiteral("/a.csv"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("old"));
        }
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// Names without a folder land in the current directory; names outside ASCII
// keep their characters.
TEST(ReplaceFile, RelativeAndNonAsciiNames)
{
    for (bool durable : {false, true}) {
        TempDir dir;
        const QString previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        const QString names[] = {QStringLiteral("plain.csv"), QStringLiteral("測定 データ.csv")};
        for (const QString &name : names) {
            EXPECT_TRUE(ReplaceFile(name, "one", durable)) << name.toStdString();
            EXPECT_TRUE(ReplaceFile(name, "two", durable)) << name.toStdString();
        }
        QDir::setCurrent(previous);
        for (const QString &name : names)
            EXPECT_EQ(dir.read(name), QByteArray("two")) << name.toStdString() << durable;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << durable;
    }
}

// A writer killed between its temporary file and the rename leaves the
// ".NAME.PID-N.part" file; the next replacement in that folder removes it,
// but never one of a writer still running.
TEST(ReplaceFile, TemporaryFilesOfKilledWritersGoWithTheNextWrite)
{
    for (bool durable : {false, true}) {
        TempDir dir;
        QProcess killed;
        killed.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(killed.waitForStarted());
        const qint64 deadPid = killed.processId();
        killed.kill();
        killed.waitForFinished();
        const QString dead = QStringLiteral(".a.csv.%1-0.part").arg(deadPid);
        const QString own = QStringLiteral(".b.csv.%1-7.part").arg(QCoreApplication::applicationPid());
        const QString running = QStringLiteral(".c.csv.1-0.part");      // process 1 always runs
        const QString foreign = QStringLiteral(".d.csv.part");          // not a name this program gives
        for (const QString &name : {dead, own, running, foreign})
            dir.write(name, "half");
        ASSERT_TRUE(ReplaceFile(dir.file(QStringLiteral("x.csv")), "new", durable));
        QStringList expected{own, running, foreign, QStringLiteral("x.csv")};
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected) << durable;
    }
}
