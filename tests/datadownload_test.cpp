// The block receiver, the "Load data" run and the tester records, on a
// scripted port with fake time.

#include "data/DataFile.h"
#include "device/DataDownload.h"
#include "support/DataFileFixture.h"
#include "support/OpsFixture.h"
#include "support/QtPrinters.h"
#include "support/TinyDisk.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Joins the lines with CR LF and ends the last one with CR LF too, so {"A","B"} becomes
// "A\r\nB\r\n". toLatin1 keeps one byte per character, so only Latin-1 lines come out unchanged.
QByteArray BlockBytes(const QStringList &lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// The block in pieces of `size` bytes, `gapMs` apart.
Answer Chopped(const QByteArray &bytes, int size, qint64 gapMs)
{
    // Each piece holds at most `size` bytes, and the last piece may be shorter. For 100 bytes and
    // size 37 the pieces are 37, 37 and 26 bytes. Empty bytes give an empty Answer, which is the
    // same script the "silence" case uses.
    Answer answer;
    for (qsizetype at = 0; at < bytes.size(); at += size)
        answer << Piece{gapMs, bytes.mid(at, size)};
    return answer;
}

// port, link, ctx, main, pump, settings, dataDir, csvDir, clock, record, sim and the helpers
// count, logText and useSimulator are not declared here; they come from OpsFixture.
class DataDownloadTest : public ::testing::Test, protected OpsFixture {
protected:
    // Requests a record (a new number each time, so each gets its own
    // script) and receives whatever the script answers.
    bool receive(const Answer &answer)
    {
        // The pre-increment makes the first request "D,1". Because each call uses a new number, a
        // script registered by an earlier call can never answer a later one.
        const QString command = QStringLiteral("D,%1").arg(++m_request);
        // The script is registered before SendCommand, so it is already in place when the command
        // goes out.
        port.answerPieces(command, answer);
        link.SendCommand(command);
        return ReceiveDataBlock(ctx);
    }
    // gtest builds a new fixture object for each test, so the numbering restarts at D,1 in every
    // test.
    int m_request = 0;
    // Cancels the "Load data" run as soon as `command` has been sent.
    void cancelOnceSent(const QString &command)
    {
        // The callback only gets a const reference, and Cancel has to be called through that same
        // object, hence the const_cast. The pointer is used from the pump hook, so it is only
        // valid while the run that set it is still going.
        main.loadProgress = [this](const RecordLoader &loader) { m_running = const_cast<RecordLoader *>(&loader); };
        // QStringList::endsWith compares the last sent command with `command`. The cancel
        // therefore happens while `command` is the most recent send, which is during that record's
        // transfer.
        pump.setHook([this, command] {
            if (m_running && port.sentCommands().endsWith(command))
                m_running->Cancel();
        });
    }
    // It stays null until loadProgress first fires, so the hook does nothing before the run
    // starts.
    RecordLoader *m_running = nullptr;
    QStringList dataFiles() const { return QDir(dataDir.path()).entryList(QDir::Files); }
    // Default values. The expected names below show that they give the date 2013/05/21, the time
    // 14:30:05 and record number 7.
    RecordValues values;
};

TEST_F(DataDownloadTest, CompleteBlockInManyReadsIsStored)
{
    const QByteArray bytes = BlockBytes(MakeReplyLines(values));
    // Reads of 37 bytes, 9 ms apart, so line ends and fields are split across reads.
    EXPECT_TRUE(receive(Chopped(bytes, 37, 9)));
    EXPECT_EQ(ctx.state.DownloadError, kDownloadOk);
    // The name is the date digits, then the time digits, then the number padded to three digits:
    // 20130521 + 143005 + 007.
    EXPECT_EQ(dataFiles(), QStringList{"20130521143005007.VDF"});
    EXPECT_EQ(ctx.state.LastDataFilePath, dataDir.file(QStringLiteral("20130521143005007.VDF")));
    MeasurementRecord loaded;
    // The complete block must also load back, not only be written.
    EXPECT_TRUE(LoadDataFile(ctx.state.LastDataFilePath, loaded));
    EXPECT_EQ(loaded.DataNumber, 7);
}

// Each case: what arrives, the error, and the log entries expected after the
// block's request.
TEST_F(DataDownloadTest, FailuresGiveTheirErrorAndLogEntries)
{
    // Level 1 writes the "E Load Err=..." entries that each case checks.
    settings.CommandLog = 1;
    QStringList lines = MakeReplyLines(values);
    const QByteArray good = BlockBytes(lines);
    QStringList ngInside = lines;
    // An NG line in the middle of an otherwise good block.
    ngInside[200] = QStringLiteral("NG,5");
    QStringList emptyDate = lines;
    // With an empty date the base name becomes "143005007" (see the datafile tests), which fails
    // the name check; the expected log tail carries that name.
    emptyDate[1] = QStringLiteral("D01,Date,");
    QStringList shortBlock = lines;
    // Drops ten lines starting at index 100. 441 reply lines minus 10 leaves 431, the number in
    // the expected "Err=3:431" entry.
    shortBlock.remove(100, 10);

    struct Case {
        const char *name;
        Answer answer;
        int error;
        QByteArray logTail;
    };
    // The first two cases differ only in timing. A complete "NG,0" line is a refusal, logged as an
    // R entry, while "NG," whose line end comes 3000 ms later is expected to count as NG inside
    // the block. The stall has a 6000 ms gap and ends as silence.
    const Case cases[] = {
        {"refused", Answer{{0, "NG,0\r\n"}}, kDownloadRefused, "R NG,0\r\n"},
        {"refusal without its line end yet", Answer{{0, "NG,"}, {3000, "0\r\n"}}, kDownloadNgInBlock,
         "E Load Err=2\r\n"},
        {"silence", Answer{}, kDownloadSilent, "E Load Err=1\r\n"},
        {"stall", Answer{{0, good.left(5000)}, {6000, good.mid(5000)}}, kDownloadSilent, "E Load Err=1\r\n"},
        {"NG inside, chopped", Chopped(BlockBytes(ngInside), 100, 5), kDownloadNgInBlock, "E Load Err=2\r\n"},
        {"NG inside, one read", Answer{{0, BlockBytes(ngInside)}}, kDownloadNgInBlock, "E Load Err=2\r\n"},
        {"empty date", Answer{{0, BlockBytes(emptyDate)}}, kDownloadBadName, "E Load Err=4:143005007\r\n"},
        {"short", Answer{{0, BlockBytes(shortBlock)}}, kDownloadShort, "E Load Err=3:431\r\n"},
    };
    for (const Case &c : cases) {
        // The log grows across cases, so only the part written after this point belongs to the
        // case.
        const qsizetype logBefore = logText().size();
        EXPECT_FALSE(receive(c.answer)) << c.name;
        EXPECT_EQ(ctx.state.DownloadError, c.error) << c.name;
        const QByteArray log = logText().mid(logBefore);
        EXPECT_TRUE(log.endsWith(c.logTail)) << c.name << ": " << log.right(80).toStdString();
        // For a bad name, a short block and an NG inside a block, the block's lines, including the
        // ",14:30:05" time line, must appear in the log. The other cases have no such check.
        if (c.error == kDownloadBadName || c.error == kDownloadShort || QByteArray(c.name).startsWith("NG inside"))
            EXPECT_TRUE(log.contains(",14:30:05\r\n")) << c.name << ": the block is logged";
        // "short" is the last case, so every case checked here runs before any file exists. Moving
        // a case after "short" would make this check fail.
        if (c.error != kDownloadShort)
            EXPECT_TRUE(dataFiles().isEmpty()) << c.name;
    }
    // The short block was written (no earlier file of that name).
    EXPECT_EQ(dataFiles(), QStringList{"20130521143005007.VDF"});
}

TEST_F(DataDownloadTest, ShortBlockNeverReplacesAnEarlierCompleteFile)
{
    QStringList lines = MakeReplyLines(values);
    // ASSERT, because the comparison below needs the complete file to be there.
    ASSERT_TRUE(receive(Answer{{0, BlockBytes(lines)}}));
    const QByteArray complete = dataDir.read(QStringLiteral("20130521143005007.VDF"));
    lines.remove(100, 10);
    // The short block has the same date, time and number, so it targets the same file name.
    EXPECT_FALSE(receive(Answer{{0, BlockBytes(lines)}}));
    EXPECT_EQ(ctx.state.DownloadError, kDownloadShort);
    EXPECT_EQ(dataDir.read(QStringLiteral("20130521143005007.VDF")), complete);
}

// Garbled on the line (a curve line lost its commas): complete, but it does
// not load, so it is no stored record and never replaces a good copy.
TEST_F(DataDownloadTest, GarbledBlockIsNotStoredAndNeverReplacesAGoodCopy)
{
    settings.CommandLog = 1;
    const QStringList lines = MakeReplyLines(values);
    QStringList garbled = lines;
    garbled[300].replace(u',', u'#');
    const QString name = QStringLiteral("20130521143005007.VDF");

    EXPECT_FALSE(receive(Answer{{0, BlockBytes(garbled)}}));
    EXPECT_EQ(ctx.state.DownloadError, kDownloadUnreadable);
    const QByteArray log = logText();
    // The Err=6 entry is followed by the path held in LastDataFilePath.
    EXPECT_TRUE(log.endsWith("E Load Err=6:" + ctx.state.LastDataFilePath.toUtf8() + "\r\n")) << log.right(120).toStdString();
    EXPECT_TRUE(log.contains(",14:30:05\r\n")) << "the block is logged";

    // Store a good copy first, so the second garbled transfer below has something to replace.
    ASSERT_TRUE(receive(Answer{{0, BlockBytes(lines)}}));
    const QByteArray good = dataDir.read(name);
    EXPECT_FALSE(receive(Answer{{0, BlockBytes(garbled)}}));
    EXPECT_EQ(ctx.state.DownloadError, kDownloadUnreadable);
    // The bytes of the good copy are unchanged, and no second file appears beside it.
    EXPECT_EQ(dataDir.read(name), good);
    EXPECT_EQ(dataFiles(), QStringList{name});
}

TEST_F(DataDownloadTest, HostileNamesAreRefusedWithoutAFile)
{
    QStringList lines = MakeReplyLines(values);
    // This date does not give a 17-digit name, so it is refused before any file is written and
    // LastDataFilePath stays empty.
    lines[1] = QStringLiteral("D01,Date,../../x");
    EXPECT_FALSE(receive(Answer{{0, BlockBytes(lines)}}));
    EXPECT_EQ(ctx.state.DownloadError, kDownloadBadName);
    EXPECT_TRUE(dataFiles().isEmpty());
    EXPECT_TRUE(ctx.state.LastDataFilePath.isEmpty());
}

TEST_F(DataDownloadTest, BlockWithoutEndIsGivenUpAfterOneMebibyte)
{
    // Each line is 17 bytes, so the loop stops at 3856 lines (65,552 bytes). Twenty such pieces
    // make about 1.31 MB. The 1 MiB mark (1,048,576 bytes) is passed on the 16th piece, at 1600 ms
    // of fake time.
    QByteArray endless;
    while (endless.size() < 64 * 1024)
        endless += "X00,Noise,1.000\r\n";
    Answer answer;
    for (int i = 0; i < 20; ++i)
        answer << Piece{100, endless};
    EXPECT_FALSE(receive(answer));
    // A block that runs too long ends with the same error as silence. It must give up within 5000
    // ms of fake time, so it stops on size and does not wait out a timeout.
    EXPECT_EQ(ctx.state.DownloadError, kDownloadSilent);
    EXPECT_LT(clock.monotonicMs(), 5000);
}

TEST_F(DataDownloadTest, UnwritableDataFolderIsAnErrorNotASuccess)
{
    // A plain file stands where the data folder should be, so the write into it fails.
    dataDir.write(QStringLiteral("plain"), "not a folder");
    settings.DataFolder = dataDir.file(QStringLiteral("plain"));
    EXPECT_FALSE(receive(Answer{{0, BlockBytes(MakeReplyLines(values))}}));
    EXPECT_EQ(ctx.state.DownloadError, kDownloadWriteFailed);
}

TEST_F(DataDownloadTest, LevelTwoLogsTheBlockOnlyWithoutAutomaticCsv)
{
    // At level 2 the whole block is logged between CR LF pairs.
    settings.CommandLog = 2;
    const QByteArray bytes = BlockBytes(MakeReplyLines(values));
    ASSERT_TRUE(receive(Answer{{0, bytes}}));
    EXPECT_TRUE(logText().contains("\r\n" + bytes + "\r\n"));

    // With the automatic CSV on, the second download must not log the block (no "D01," line). It
    // must still write the CSV named after the record and load the record.
    settings.AutoCsv = 1;
    const qsizetype before = logText().size();
    ASSERT_TRUE(receive(Answer{{0, bytes}}));
    EXPECT_FALSE(logText().mid(before).contains("D01,"));
    EXPECT_EQ(QDir(csvDir.path()).entryList(QDir::Files), QStringList{"20130521143005007.csv"});
    EXPECT_EQ(record.DataNumber, 7);   // the automatic CSV loaded the record
}

TEST_F(DataDownloadTest, LoadDataOverThreeStoredRecords)
{
    SimOptions options;
    // The simulator holds three records, yet the run requests D,1 through D,300 once each. 300 is
    // the range that ProgressText also shows ("001/300").
    options.storedRecords = 3;
    useSimulator(options);
    // Answering No to the erase question means no "X" command is sent.
    main.eraseAnswer = false;
    LoadDataButton(ctx);
    EXPECT_EQ(dataFiles().size(), 3);
    for (int n = 1; n <= 300; ++n)
        ASSERT_EQ(count(QStringLiteral("D,%1").arg(n)), 1) << n;
    // Controls are disabled first and re-enabled last; the erase question comes after the load
    // dialog.
    EXPECT_EQ(main.events, (QStringList{"disable", "load dialog", "erase question", "enable"}));
    EXPECT_EQ(count(QStringLiteral("X")), 0);
    EXPECT_EQ(link.State(), DeviceState::Stopping);
    EXPECT_TRUE(main.controlsEnabled);
}

TEST_F(DataDownloadTest, StalledRecordIsTriedThreeTimesThenSkipped)
{
    SimOptions options;
    options.storedRecords = 2;
    useSimulator(options);
    // Only the first 3000 bytes are sent, so the record stalls on every try.
    const QByteArray stalled = BlockBytes(MakeReplyLines(values)).left(3000);
    port.answer(QStringLiteral("D,1"), stalled);
    RecordLoader loader(ctx, 3);
    RunRecordLoader(loader);
    // Record 1 is retried until it has been requested three times. Records 2 and 3 are each
    // requested once, and only record 2 is stored, since the simulator holds two records.
    EXPECT_EQ(count(QStringLiteral("D,1")), 3);
    EXPECT_EQ(count(QStringLiteral("D,2")), 1);
    EXPECT_EQ(count(QStringLiteral("D,3")), 1);
    EXPECT_EQ(loader.StoredCount(), 1);
}

TEST_F(DataDownloadTest, CancelDuringRecord57FinishesItThenAsks)
{
    SimOptions options;
    options.storedRecords = 60;
    useSimulator(options);
    main.eraseAnswer = true;
    // The cancel is made while record 57 is being transferred. That record still completes, giving
    // 57 files, and D,58 is never sent.
    cancelOnceSent(QStringLiteral("D,57"));
    LoadDataButton(ctx);
    EXPECT_EQ(count(QStringLiteral("D,57")), 1);
    EXPECT_EQ(count(QStringLiteral("D,58")), 0);
    EXPECT_EQ(dataFiles().size(), 57);
    EXPECT_TRUE(main.events.contains(QStringLiteral("erase question")));
    // The Yes answer leads to a single "X" command, and the simulator's memory is empty
    // afterwards.
    EXPECT_EQ(count(QStringLiteral("X")), 1);   // Yes erases the measured data
    EXPECT_TRUE(sim->storedNumbers().isEmpty());
}

// The instrument's memory holds the only copy of a record that was not
// stored: the erase is not offered and the records are named instead.
TEST_F(DataDownloadTest, NoEraseQuestionWhenADiskFullLeftARecordUnstored)
{
    TinyDisk disk;
    // The test is skipped, with the reason, when the small disk cannot be mounted.
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    settings.DataFolder = disk.path();
    SimOptions options;
    options.storedRecords = 3;
    useSimulator(options);
    main.eraseAnswer = true;
    // Room for the files of records 1 and 2 (whole pages), not for record 3.
    qint64 room = 0;
    // Records 1 and 2 are written to scratch folders to learn their file sizes. Each size is
    // rounded up to whole 4096-byte pages, so 10,000 bytes counts as (10000+4095)/4096 = 3 pages =
    // 12,288 bytes. Appending an empty QString gives the trailing empty element that makes a reply
    // complete.
    for (int number : {1, 2}) {
        TempDir scratch;
        DataWriteContext c;
        c.DataFolder = scratch.path();
        const QString path = WriteDataFile(sim->storedBlock(number) << QString(), true, false, c, record).Path;
        room += (QFileInfo(path).size() + 4095) / 4096 * 4096;
    }
    // After filling, the disk has room for records 1 and 2 only.
    ASSERT_TRUE(disk.fill(room));
    LoadDataButton(ctx);
    EXPECT_EQ(disk.names().size(), 2);
    // Record 3 fails to store and is requested three times in all.
    EXPECT_EQ(count(QStringLiteral("D,3")), 3);
    EXPECT_FALSE(main.events.contains(QStringLiteral("erase question")));
    EXPECT_EQ(count(QStringLiteral("X")), 0);
    EXPECT_EQ(sim->storedNumbers().size(), 3);
    ASSERT_EQ(main.messages.size(), 1);
    EXPECT_TRUE(main.messages[0].startsWith(QStringLiteral("error|VT-27 Test|These data could not be stored")))
        << main.messages[0].toStdString();
    // The single error message ends with the number of the record that could not be stored.
    EXPECT_TRUE(main.messages[0].endsWith(QStringLiteral("\r\n003"))) << main.messages[0].toStdString();
    EXPECT_TRUE(main.controlsEnabled);
    EXPECT_EQ(link.State(), DeviceState::Stopping);
}

// Blocks garbled on the line do not load: none of them counts as stored.
TEST_F(DataDownloadTest, NoEraseQuestionWhenGarbledBlocksDidNotLoad)
{
    SimOptions options;
    options.storedRecords = 3;
    useSimulator(options);
    main.eraseAnswer = true;
    // The handshake comes through clean; the transfers are garbled.
    main.loadProgress = [&](const RecordLoader &) { sim->options().faults.noise = 0.01; };
    settings.CommandLog = 1;
    LoadDataButton(ctx);
    EXPECT_TRUE(logText().contains("E Load Err=6:")) << "stored, but it does not load";
    // Every file that was written must fail to load, so none of them counts as stored.
    for (const QString &file : dataFiles()) {
        MeasurementRecord loaded;
        EXPECT_FALSE(LoadDataFile(dataDir.file(file), loaded)) << file.toStdString();
    }
    EXPECT_FALSE(main.events.contains(QStringLiteral("erase question")));
    EXPECT_EQ(count(QStringLiteral("X")), 0);
    EXPECT_EQ(sim->storedNumbers().size(), 3);
    ASSERT_EQ(main.messages.size(), 1);
    // All three record numbers are named in the one message.
    for (const char *number : {"\r\n001", "\r\n002", "\r\n003"})
        EXPECT_TRUE(main.messages[0].contains(QLatin1String(number))) << main.messages[0].toStdString();
}

// Cancel between the tries of a record that keeps failing: that record was
// requested and not stored.
TEST_F(DataDownloadTest, NoEraseQuestionWhenCancelledWhileARecordFails)
{
    SimOptions options;
    options.storedRecords = 3;
    useSimulator(options);
    // Record 2 sends only 3000 bytes and stalls, so it is still failing when the cancel lands.
    port.answer(QStringLiteral("D,2"), BlockBytes(MakeReplyLines(values)).left(3000));   // stalls
    main.eraseAnswer = true;
    cancelOnceSent(QStringLiteral("D,2"));
    LoadDataButton(ctx);
    // The cancel stops the retries of record 2 after its first request, and D,3 is never sent.
    EXPECT_EQ(count(QStringLiteral("D,2")), 1);
    EXPECT_EQ(count(QStringLiteral("D,3")), 0);
    EXPECT_FALSE(main.events.contains(QStringLiteral("erase question")));
    EXPECT_EQ(count(QStringLiteral("X")), 0);
    ASSERT_EQ(main.messages.size(), 1);
    EXPECT_TRUE(main.messages[0].endsWith(QStringLiteral("\r\n002"))) << main.messages[0].toStdString();
}

TEST_F(DataDownloadTest, ProgressTextAndNestedTicks)
{
    useSimulator();
    // Before the first Tick the progress already reads record 1 of 300.
    RecordLoader loader(ctx);
    EXPECT_EQ(loader.ProgressText(), QStringLiteral("001/300"));
    bool nestedResult = false;
    int nestedSends = -1;
    // The nestedSends < 0 guard lets the nested Tick run only once, at the first pump while D,1 is
    // the last command sent.
    pump.setHook([&] {
        if (nestedSends < 0 && port.sentCommands().endsWith(QStringLiteral("D,1"))) {
            const int before = port.sentCommands().size();
            nestedResult = loader.Tick();   // a timer tick during the transfer
            // Counts the commands sent by the nested Tick alone.
            nestedSends = port.sentCommands().size() - before;
        }
    });
    EXPECT_TRUE(loader.Tick());
    EXPECT_TRUE(nestedResult);
    // The nested Tick returns true but sends nothing, so a timer tick during a transfer does not
    // start a second request. Progress still advances by one record.
    EXPECT_EQ(nestedSends, 0);
    EXPECT_EQ(loader.ProgressText(), QStringLiteral("002/300"));
}

TEST(TesterRecord, FieldConversions)
{
    ReplyFieldArray fields;
    // Splitting gives fields 0 to 12. Fields 13 to 20 are set to "0" below, so every field from 1
    // to 20 holds text.
    const QStringList reply = QStringLiteral("#,3,2026/01/15,10:00:00,P1,30,180,250,7.1,245.25,812.5,0,abc")
                                  .split(u',');
    for (int i = 0; i < reply.size(); ++i)
        fields[size_t(i)] = reply[i];
    for (int i = 13; i <= 20; ++i)
        fields[size_t(i)] = QStringLiteral("0");
    fields[12] = QStringLiteral("abc");
    // A field 12 that is not a number gives no record at all (nullopt), not an empty record.
    EXPECT_FALSE(TesterRecordFromReply(fields).has_value());   // an irradiance that is not a number

    fields[12] = QStringLiteral("790");
    // The trailing CR LF on the last field still reads as 801.5.
    fields[20] = QStringLiteral("801.5\r\n");
    const std::optional<TesterRecord> record = TesterRecordFromReply(fields);
    ASSERT_TRUE(record.has_value());
    // Reply fields 1 to 20 become record entries 0 to 19. Entries from the sixth one on are
    // written with six decimals ("250" → "250.000000"), while "30" and "180" stay as sent.
    ASSERT_EQ(record->size(), 20);
    EXPECT_EQ(record->mid(0, 9), (QStringList{"3", "2026/01/15", "10:00:00", "P1", "30", "180", "250.000000",
                                             "7.100000", "245.250000"}));
    EXPECT_EQ((*record)[9], QStringLiteral("812.500000"));
    // Entry 10 comes from field 11, whose "0" is written as an empty string.
    EXPECT_EQ((*record)[10], QString());   // 0 is left empty
    EXPECT_EQ((*record)[11], QStringLiteral("790.000000"));
    EXPECT_EQ((*record)[19], QStringLiteral("801.500000"));

    fields[2].clear();
    // An empty date gives a record that exists but is empty, unlike the nullopt above.
    EXPECT_TRUE(TesterRecordFromReply(fields)->isEmpty());
    // A reply that ends after an empty date: only its line end is in field 2.
    ReplyFieldArray shortReply;
    shortReply[0] = QStringLiteral("#");
    shortReply[1] = QStringLiteral("3");
    shortReply[2] = QStringLiteral("\r\n");
    EXPECT_TRUE(TesterRecordFromReply(shortReply)->isEmpty());
}

TEST_F(DataDownloadTest, TesterDownloadSkipsEmptyRecordsAndStopsAtBadFields)
{
    // "#,3" is scripted so that every field after the number is empty.
    useSimulator();   // three tester records
    port.answer(QStringLiteral("#,3"), "#,3,,,,,,,,,,,,,,,,,,,\r\n");
    TesterDownloadButton(ctx);
    // Requests #,1 through #,20 are each sent once. Only records 1 and 2 are filled, and the empty
    // record 3 stays empty.
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(count(QStringLiteral("#,%1").arg(i)), 1) << i;
    EXPECT_EQ(ctx.state.TesterRecords[0].size(), 20);
    EXPECT_EQ(ctx.state.TesterRecords[1].size(), 20);
    EXPECT_TRUE(ctx.state.TesterRecords[2].isEmpty());
    EXPECT_TRUE(main.events.contains(QStringLiteral("tester list")));
    EXPECT_EQ(link.State(), DeviceState::Stopping);

    // An empty irradiance field ends the download; the list is not refilled.
    main.events.clear();
    // The #,2 reply has an empty field 11.
    port.answer(QStringLiteral("#,2"), "#,2,2026/01/15,10:00:00,P1,30,180,250,7.1,245.25,812.5,,1,1,1,1,1,1,1,1,1\r\n");
    // This run returns false. Record 1 stays, and record 2 is cleared.
    EXPECT_FALSE(DownloadTesterRecords(ctx));
    EXPECT_EQ(ctx.state.TesterRecords[0].size(), 20);
    EXPECT_TRUE(ctx.state.TesterRecords[1].isEmpty());
    // The count covers the whole test. The first run sent #,4 once, so the second run stopped
    // before #,4.
    EXPECT_EQ(count(QStringLiteral("#,4")), 1);   // not asked again
}

}  // namespace
