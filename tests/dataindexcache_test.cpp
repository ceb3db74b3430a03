// The index cache: the lists it gives are those of a scan without it, through
// additions, deletions, replacements and damaged or foreign cache files; and
// one decision per data file on its encoding, the same for the scan and a load.

#include "data/DataFile.h"
#include "data/DataIndex.h"
#include "data/DataIndexCache.h"
#include "settings/TextEncoding.h"
#include "support/DataFileFixture.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QtEndian>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace vt27;
using vt27::test::RecordValues;
using vt27::test::TempDir;

namespace {

// Checks that a scan given a DataIndexCache lists exactly what a plain ScanDataFolder lists, while
// LastScan reports how many files it opened (read), whether it took entries from the cache file
// (loaded) and whether it wrote that file (saved). Records get an old modification time, because a
// recent time makes the scan read the file again. Several DataIndexCache objects over one cache
// home act as separate programs that share one cache file. Later tests damage that file, hold its
// lock, write it from several processes at once, and check that scan and load choose the same text
// encoding.
const QDateTime kLongAgo(QDate(2013, 5, 21), QTime(18, 0));

// Pads n to eight digits after 201305210; for example, n = 20 gives 20130521000000020.VDF.
QString fileName(int n) { return QStringLiteral("201305210%1.VDF").arg(n, 8, 10, QChar(u'0')); }

// Writes record n with a time well in the past (a fresh time is read again
// at every scan, whatever the cache holds).
void writeRecord(const TempDir &dir, int n, const QString &name, QDateTime modified = kLongAgo)
{
    RecordValues v;
    v.DataNumber = n % 1000;
    // Number and minute come from n, so every record's texts differ; n = 20 gives number 20 and
    // time 09:20:00.
    v.Time = QStringLiteral("09:%1:00").arg(n % 60, 2, 10, QChar(u'0'));
    v.DeviceName = name;
    test::WriteDataFileFixture(dir.path(), v, fileName(n));
    QFile f(dir.file(fileName(n)));
    // QFile sets file times only on an open file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is set after the write, which would otherwise leave a current stamp.
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

void touch(const TempDir &dir, int n, QDateTime modified)
{
    // Changes only the stamp and leaves the content as it is.
    QFile f(dir.file(fileName(n)));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Every entry's file name and texts, one line each.
QStringList contents(const DataIndex &index)
{
    QStringList out;
    for (const DataIndexEntry &e : index.Entries)
        out << QStringList{e.FileName, e.DataNumber, e.Date, e.Time, e.Name, e.Isc, e.Voc,
                           e.Pm,       e.Ipm,        e.Vpm,  e.Eta,  e.FF,   e.Er}.join(u'|');
    return out;
}

QStringList plainScan(const QString &folder)
{
    DataIndex index;
    SelectionFlags flags;
    ScanDataFolder(folder, index, flags);
    return contents(index);
}

QStringList cachedScan(const QString &folder, DataIndexCache &cache)
{
    DataIndex index;
    SelectionFlags flags;
    // Position 2 is selected beforehand, so the check below proves the scan cleared it.
    flags.set(2, true);
    ScanDataFolder(folder, index, flags, &cache);
    EXPECT_EQ(flags.count(), 0) << "a rescan clears the selection";
    return contents(index);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(DataIndexCache, ListsMatchAScanWithoutItThroughChanges)
{
    TempDir data, cacheHome;
    for (int n = 1; n <= 8; ++n)
        writeRecord(data, n, QStringLiteral("Module %1").arg(n));
    // A non-data file with an old time: the cold scan opens it but never indexes it.
    data.write(QStringLiteral("20130521000000999.VDF"), "not a data file\r\n");
    {
        QFile f(data.file(QStringLiteral("20130521000000999.VDF")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(kLongAgo, QFileDevice::FileModificationTime);
    }

    DataIndexCache app(cacheHome.path());
    EXPECT_EQ(cachedScan(data.path(), app), plainScan(data.path()));
    // Nine files are opened: the eight records and the non-data file.
    EXPECT_EQ(app.LastScan().read, 9) << "cold: every file";
    EXPECT_TRUE(app.LastScan().saved);
    EXPECT_EQ(cachedScan(data.path(), app), plainScan(data.path()));
    EXPECT_EQ(app.LastScan().read, 0) << "warm: nothing opened";
    EXPECT_FALSE(app.LastScan().saved) << "nothing changed: nothing written";

    // Another program finds the cache file.
    DataIndexCache tool(cacheHome.path());
    EXPECT_EQ(cachedScan(data.path(), tool), plainScan(data.path()));
    EXPECT_TRUE(tool.LastScan().loaded);
    EXPECT_EQ(tool.LastScan().read, 0);

    // Added, deleted, replaced with the same size and a new time, touched,
    // and a file that stops being a data file.
    writeRecord(data, 20, QStringLiteral("Added"));
    ASSERT_TRUE(QFile::remove(data.file(fileName(3))));
    const qint64 size = QFileInfo(data.file(fileName(5))).size();
    writeRecord(data, 5, QStringLiteral("Module X"), kLongAgo.addSecs(60));
    ASSERT_EQ(QFileInfo(data.file(fileName(5))).size(), size) << "a replacement of equal size";
    touch(data, 6, kLongAgo.addDays(1));
    {
        QFile f(data.file(fileName(7)));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Overwrites the first two bytes, which breaks the header and keeps the size.
        f.write("XX");   // the header text broken, the size kept
        f.flush();
        // A new stamp lets the scan see the change without a size change.
        f.setFileTime(kLongAgo.addSecs(5), QFileDevice::FileModificationTime);
    }
    for (DataIndexCache *cache : {&app, &tool}) {
        const QStringList plain = plainScan(data.path());
        EXPECT_EQ(cachedScan(data.path(), *cache), plain);
        EXPECT_EQ(cache->LastScan().read, 4) << "only the new and changed files";
        EXPECT_TRUE(plain.filter(QStringLiteral("Module X")).size() == 1);
        EXPECT_TRUE(plain.filter(QStringLiteral("Module 3")).isEmpty());
        EXPECT_TRUE(plain.filter(QStringLiteral("Module 7")).isEmpty());
    }
    // A new object reads nothing, so the file saved by the scans above already holds all four
    // changes.
    DataIndexCache later(cacheHome.path());
    EXPECT_EQ(cachedScan(data.path(), later), plainScan(data.path()));
    EXPECT_EQ(later.LastScan().read, 0);
}

TEST(DataIndexCache, AFileChangedJustBeforeTheScanIsReadAgain)
{
    // Times can be as coarse as two seconds: a file rewritten with the same
    // size within the same tick keeps its stamp, so a fresh time is not trusted.
    TempDir data, cacheHome;
    const QDateTime now = QDateTime::currentDateTime();
    writeRecord(data, 1, QStringLiteral("Before"), now);
    DataIndexCache cache(cacheHome.path());
    cachedScan(data.path(), cache);
    // The name has the same length, so the size is the same and the stamp too; only the stamp's
    // freshness gets the file read again.
    writeRecord(data, 1, QStringLiteral("After!"), now);
    EXPECT_EQ(cachedScan(data.path(), cache), plainScan(data.path()));
    EXPECT_EQ(plainScan(data.path()).filter(QStringLiteral("After!")).size(), 1);
    DataIndexCache other(cacheHome.path());
    EXPECT_EQ(cachedScan(data.path(), other), plainScan(data.path()));
    // A freshly loaded cache also reads the recently stamped file again.
    EXPECT_EQ(other.LastScan().read, 1);
}

TEST(DataIndexCache, NamesBeyondAsciiKeepTheCacheInOrder)
{
    // The cache file is trusted only in index order; names with bytes beyond
    // ASCII must come out of the scan in the order the check expects.
    TempDir data, cacheHome;
    // ASCII and non-ASCII names mixed, in an order that is not index order.
    const QStringList names{QStringLiteral("Z.VDF"), QStringLiteral("é.VDF"), QStringLiteral("測定.vdf"),
                            QStringLiteral("a.VDF"), QStringLiteral("20130521000000001.VDF")};
    auto write = [&](const QString &name) {
        RecordValues v;
        v.DeviceName = name;
        test::WriteDataFileFixture(data.path(), v, name);
        QFile f(data.file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(kLongAgo, QFileDevice::FileModificationTime));
    };
    for (const QString &name : names)
        write(name);
    DataIndexCache first(cacheHome.path());
    // The first scan saves the cache file that the second object then loads.
    EXPECT_EQ(cachedScan(data.path(), first), plainScan(data.path()));
    DataIndexCache second(cacheHome.path());
    EXPECT_EQ(cachedScan(data.path(), second), plainScan(data.path()));
    EXPECT_TRUE(second.LastScan().loaded);
    EXPECT_EQ(second.LastScan().read, 0);
    // New names merged among the known ones.
    write(QStringLiteral("ä.VDF"));
    write(QStringLiteral("b.VDF"));
    EXPECT_EQ(cachedScan(data.path(), second), plainScan(data.path()));
    // Only the two new files are opened.
    EXPECT_EQ(second.LastScan().read, 2);
    DataIndexCache third(cacheHome.path());
    EXPECT_EQ(cachedScan(data.path(), third), plainScan(data.path()));
    // A third object loads the merged file, so the merge wrote it in an order the load accepts.
    EXPECT_TRUE(third.LastScan().loaded);
}

TEST(DataIndexCache, DamagedForeignOrOutdatedCacheIsRebuilt)
{
    TempDir data, otherData, cacheHome;
    for (int n = 1; n <= 4; ++n)
        writeRecord(data, n, QStringLiteral("Module %1").arg(n));
    writeRecord(otherData, 9, QStringLiteral("Elsewhere"));
    DataIndexCache first(cacheHome.path());
    // FileFor gives the cache file path for a folder, so each folder has its own file.
    const QString path = first.FileFor(data.path());
    // Saves the other folder's cache first, so its bytes can be planted as the foreign case.
    cachedScan(otherData.path(), first);
    const QByteArray foreign = readFile(first.FileFor(otherData.path()));
    ASSERT_FALSE(foreign.isEmpty());
    cachedScan(data.path(), first);
    const QByteArray good = readFile(path);
    // More than 200 bytes, so the offsets the cases change (byte 8, 20 bytes from the end, the
    // count) lie inside the file.
    ASSERT_GT(good.size(), 200);

    struct Case {
        const char *what;
        std::function<QByteArray(QByteArray)> damage;
    };
    const std::vector<Case> cases{
        {"empty", [](QByteArray) { return QByteArray(); }},
        {"cut short", [](QByteArray b) { return b.left(b.size() / 2); }},
        {"one byte changed", [](QByteArray b) { b[b.size() - 20] = char(b[b.size() - 20] ^ 0x20); return b; }},
        {"trailing bytes", [](QByteArray b) { return b + "x"; }},
        {"another version", [](QByteArray b) { b[8] = char(b[8] + 1); return b; }},
        {"an earlier version", [](QByteArray b) { b[8] = char(b[8] - 1); return b; }},
        {"another folder's", [&](QByteArray) { return foreign; }},
        {"not a cache", [](QByteArray) { return QByteArray("VT27IDX\0garbage garbage garbage garbage", 40); }},
        {"huge count", [](QByteArray b) { const int at = 8 + 4 + 4 + int(qFromLittleEndian<quint32>(b.constData() + 12));
                                          // Reads a little-endian 32-bit length at byte 12, skips
                                          // to byte 16 plus that length, and sets the top byte of
                                          // the little-endian 32-bit value there to 0x7f, which
                                          // makes it a count above two billion.
                                          b[at + 3] = char(0x7f); return b; }},
    };
    for (const Case &c : cases) {
        QFile f(path);
        // Replaces the good file with the damaged bytes.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.damage(good));
        f.close();
        // A new object must reject the file, read all four records and write the file again.
        DataIndexCache cache(cacheHome.path());
        EXPECT_EQ(cachedScan(data.path(), cache), plainScan(data.path())) << c.what;
        EXPECT_FALSE(cache.LastScan().loaded) << c.what;
        EXPECT_EQ(cache.LastScan().read, 4) << c.what;
        EXPECT_TRUE(cache.LastScan().saved) << c.what << ": rebuilt";
        // The next object must load the rebuilt file.
        DataIndexCache after(cacheHome.path());
        cachedScan(data.path(), after);
        EXPECT_TRUE(after.LastScan().loaded) << c.what;
    }
}

TEST(DataIndexCache, AHeldLockOnlyPostponesTheWrite)
{
    TempDir data, cacheHome;
    writeRecord(data, 1, QStringLiteral("One"));
    DataIndexCache cache(cacheHome.path());
    // The lock file sits next to the cache file, so the cache home must exist before it can be
    // locked.
    QDir().mkpath(cacheHome.path());
    QLockFile other(cache.FileFor(data.path()) + QStringLiteral(".lock"));
    // A timeout of zero returns at once instead of waiting for the lock.
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_EQ(cachedScan(data.path(), cache), plainScan(data.path()));
    // The list is still right; only the write was skipped.
    EXPECT_FALSE(cache.LastScan().saved);
    other.unlock();
    // A new record gives the next scan a change to write.
    writeRecord(data, 2, QStringLiteral("Two"));
    EXPECT_EQ(cachedScan(data.path(), cache), plainScan(data.path()));
    EXPECT_TRUE(cache.LastScan().saved);
}

TEST(DataIndexCache, ProgramsScanningAtOnceLeaveAWholeCache)
{
    // The tool and this program write the same cache file at the same time
    // while files come and go; every version written is whole and right.
    TempDir data, cacheHome;
    // 300 records make each scan long enough for the tool runs to overlap with it.
    for (int n = 1; n <= 300; ++n)
        writeRecord(data, n, QStringLiteral("Module %1").arg(n));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tools get cacheHome as their cache home; the in-process caches below use its vt27
    // subfolder.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome.path());
    std::vector<std::unique_ptr<QProcess>> tools;
    for (int k = 0; k < 2; ++k) {
        auto tool = std::make_unique<QProcess>();
        tool->setProcessEnvironment(env);
        tool->setProgram(QStringLiteral("bash"));
        // Each tool runs eight scans in a row; any failed scan ends the loop with exit code 1.
        tool->setArguments({QStringLiteral("-c"), QStringLiteral("for i in 1 2 3 4 5 6 7 8; do \"%1/vt27-tool\" scan \"%2\" >/dev/null || exit 1; done")
                                                     .arg(QStringLiteral(VT27_BIN_DIR), data.path())});
        tool->start();
        tools.push_back(std::move(tool));
    }
    const QString cacheFolder = QDir(cacheHome.path()).filePath(QStringLiteral("vt27"));
    for (int round = 0; round < 8; ++round) {
        // Each round adds record 400 + round and deletes one of records 1 to 8, so the folder
        // changes while the others write.
        writeRecord(data, 400 + round, QStringLiteral("New %1").arg(round));
        QFile::remove(data.file(fileName(round + 1)));
        // A new object each round loads whatever version the other writers left.
        DataIndexCache cache(cacheFolder);
        EXPECT_EQ(cachedScan(data.path(), cache), plainScan(data.path())) << round;
    }
    for (auto &tool : tools) {
        // Waits up to 120000 ms, two minutes, for each tool.
        ASSERT_TRUE(tool->waitForFinished(120000));
        EXPECT_EQ(tool->exitCode(), 0);
    }
    DataIndexCache last(cacheFolder);
    EXPECT_EQ(cachedScan(data.path(), last), plainScan(data.path()));
    // The file left at the end must load.
    EXPECT_TRUE(last.LastScan().loaded);
}

// One decision per data file, the same for the folder scan and a load:
// UTF-8 when the file's lines are valid UTF-8, else Shift_JIS.
TEST(DataFileEncoding, ScanAndLoadReadANameAlike)
{
    struct Case {
        const char *what;
        QByteArray name, location;
        QString listed, located;
    };
    const QString taiyo = QStringLiteral("太陽");
    const std::vector<Case> cases{
        {"UTF-8 throughout", QString("太陽電池").toUtf8(), taiyo.toUtf8(), QStringLiteral("太陽電池"), taiyo},
        {"Shift_JIS name", "\x91\xbe\x97\x7a", "Site", taiyo, QStringLiteral("Site")},
        // Shift_JIS half-width katakana that happen to be valid UTF-8 ("é"):
        // the Shift_JIS site name decides for the whole file.
        {"Shift_JIS name valid as UTF-8", "\xc3\xa9", "\x91\xbe\x97\x7a", QStringLiteral("ﾃｩ"), taiyo},
        {"ASCII name, Shift_JIS site", "BATT No1", "\x91\xbe\x97\x7a", QStringLiteral("BATT No1"), taiyo},
    };
    for (const Case &c : cases) {
        // Fresh folders for each case, so no cache file is shared between cases.
        TempDir data, cacheHome;
        RecordValues v;
        // The placeholders are swapped for raw bytes, so the fixture's own text encoding plays no
        // part.
        v.DeviceName = QStringLiteral("@NAME@");
        v.Location = QStringLiteral("@SITE@");
        QByteArray bytes = test::MakeDataFileBytes(v);
        bytes.replace("@NAME@", c.name);
        bytes.replace("@SITE@", c.location);
        data.write(test::DataFileNameFor(v), bytes);

        DataIndex plain, cached;
        SelectionFlags flags;
        ScanDataFolder(data.path(), plain, flags);
        DataIndexCache cache(cacheHome.path());
        ScanDataFolder(data.path(), cached, flags, &cache);
        MeasurementRecord record;
        // Loads the same file that both scans listed.
        ASSERT_TRUE(LoadDataFile(data.file(test::DataFileNameFor(v)), record)) << c.what;
        ASSERT_EQ(plain.size(), 1) << c.what;
        EXPECT_EQ(plain.Entries[0].Name, c.listed) << c.what;
        EXPECT_EQ(cached.Entries[0].Name, c.listed) << c.what;
        // The name from the load must match the name from the scan.
        EXPECT_EQ(record.DeviceName, c.listed) << c.what;
        EXPECT_EQ(record.Location, c.located) << c.what;
    }
}

TEST(DataFileEncoding, BytesDecodeAlikeOnlyWhenBothDecodingsAgree)
{
    // Every byte value at every place of a line, within and after the
    // stretches checked eight at a time.
    const QByteArray line = "1,Voc,21.453\r\n2,Isc,8.1";
    // 256 byte values at each of the 23 places of the line.
    for (int b = 0; b < 256; ++b)
        for (qsizetype at = 0; at < line.size(); ++at) {
            QByteArray bytes = line;
            bytes[at] = char(b);
            // Expected: alike only when every byte is ASCII and both decodings give the same text,
            // so any byte above 0x7F makes it false.
            const bool agree = IsAscii(bytes) && DecodeAs(bytes, TextEncoding::ShiftJis) == DecodeAs(bytes, TextEncoding::Utf8);
            ASSERT_EQ(DecodesAlike(bytes), agree) << "byte " << b << " at " << at;
        }
}
