// The command exchange on a scripted port and fake time.

#include "support/LinkFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Fixture that mixes gtest with LinkFixture, whose link, port, clock, pump and settings members
// every test uses; the scripted port and fake clock let each test control what arrives and when.
class DeviceLinkTest : public ::testing::Test, protected LinkFixture {
protected:
    // Every test starts with the port open, so the reopen test later counts two opens after only
    // one explicit call.
    void SetUp() override { link.OpenPort(); }

    // Sends the command, then returns ReceiveReply's result code, which the tests compare with
    // kReplyOk, kReplyOther or kReplyNone.
    int exchange(const QString &command)
    {
        link.SendCommand(command);
        return link.ReceiveReply();
    }
    // Checks all kReplyFieldCount slots, not just the expected ones: slots past the end of
    // expected must be empty QStrings, so {"B","1","2\r\n"} also requires fields 3 onward to be
    // empty.
    void expectFields(const QStringList &expected)
    {
        for (int i = 0; i < kReplyFieldCount; ++i) {
            const QString want = i < expected.size() ? expected[i] : QString();
            EXPECT_EQ(link.ReplyFields()[size_t(i)], want) << "field " << i;
        }
    }
};

TEST_F(DeviceLinkTest, OpenPortUsesTheSettingsPortAndReopens)
{
    EXPECT_TRUE(link.PortOpen());
    EXPECT_EQ(port.openedName(), QStringLiteral("/dev/scripted"));
    link.OpenPort();
    EXPECT_TRUE(link.PortOpen());
    EXPECT_EQ(port.openCount(), 2);

    // With PortName cleared, the name comes from PortNumber: number 3 gives COM3 on Windows but
    // /dev/ttyS2 elsewhere, one less than the number.
    settings.PortName.clear();
    settings.PortNumber = 3;
#ifdef Q_OS_WIN
    EXPECT_EQ(PortNameFromSettings(settings), QStringLiteral("COM3"));
#else
    EXPECT_EQ(PortNameFromSettings(settings), QStringLiteral("/dev/ttyS2"));
#endif
}

TEST_F(DeviceLinkTest, OpenFailureLeavesThePortClosedAndSendFails)
{
    port.setOpenFails(true);
    link.OpenPort();   // errors are ignored
    EXPECT_FALSE(link.PortOpen());
    // A closed port makes SendCommand throw PortError, while ReceiveReply does not throw and
    // reports kReplyNone.
    EXPECT_THROW(link.SendCommand(QStringLiteral("J,1")), PortError);
    EXPECT_EQ(link.ReceiveReply(), kReplyNone);
}

TEST_F(DeviceLinkTest, SendCommandSendsOneCharacterAtATimeThenPauses)
{
    const qint64 before = clock.monotonicMs();
    // The 12-character command gains CR LF, giving 14 bytes and so at least 14 event passes; a
    // queue peak of 1 shows each byte waits for the previous one to drain.
    link.SendCommand(QStringLiteral("P,3,1.500000"));
    EXPECT_EQ(port.sentBytes(), QByteArray("P,3,1.500000\r\n"));
    EXPECT_EQ(port.maxOutputQueued(), 1);
    EXPECT_GE(pump.passes(), 14);   // events processed while sending
    EXPECT_GE(clock.monotonicMs() - before, kCommandPauseMs);
}

TEST_F(DeviceLinkTest, StaleInputIsDiscardedBeforeTheCommand)
{
    // This text is already waiting before the command is sent; the fields below hold only the
    // answer, so that earlier input is dropped.
    port.inject("OK,late\r\n");
    port.answer(QStringLiteral("B,1"), "B,1,2\r\n");
    EXPECT_EQ(exchange(QStringLiteral("B,1")), kReplyOther);
    expectFields({"B", "1", "2\r\n"});
}

// One table row: pieces are (delay in ms, bytes) the port answers with, then the expected result
// code and fields.
struct ReplyCase {
    const char *name;
    QList<Piece> pieces;
    int result;
    QStringList fields;
};

TEST_F(DeviceLinkTest, ReplyResultsAndFields)
{
    // The rows show that only a first field exactly "OK" gives kReplyOk, and that the line end
    // stays in the last field. Two lines in one read are split only on commas. Pieces arriving 50,
    // 3000 and 9000 ms apart are joined. At the 20 s limit, text without a line end is kept as it
    // stands. In the last timed row, the second piece comes 2000 ms after the first at 19000, past
    // that limit, so only "OK" is seen.
    const QList<ReplyCase> cases = {
        {"ok with fields", {{0, "OK,1,2\r\n"}}, kReplyOk, {"OK", "1", "2\r\n"}},
        {"refusal", {{0, "NG,3\r\n"}}, kReplyOther, {"NG", "3\r\n"}},
        {"echo letter", {{0, "V,1.05,1.00\r\n"}}, kReplyOther, {"V", "1.05", "1.00\r\n"}},
        {"bare OK keeps its line end", {{0, "OK\r\n"}}, kReplyOther, {"OK\r\n"}},
        {"OK is case-sensitive", {{0, "ok,1\r\n"}}, kReplyOther, {"ok", "1\r\n"}},
        {"partial OK at the limit", {{0, "OK,5"}}, kReplyOk, {"OK", "5"}},
        {"partial other text at the limit", {{0, "NG,5"}}, kReplyNone, {"NG", "5"}},
        {"two lines in one read", {{0, "OK,1\r\nNG,2\r\n"}}, kReplyOk, {"OK", "1\r\nNG", "2\r\n"}},
        {"reply in pieces", {{50, "O"}, {3000, "K,4"}, {9000, ",5\r\n"}}, kReplyOk, {"OK", "4", "5\r\n"}},
        {"line end after the limit", {{19000, "OK"}, {2000, ",1\r\n"}}, kReplyOk, {"OK"}},
        {"silence", {}, kReplyNone, {}},
    };
    int n = 0;
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A distinct command per case keeps one case's scripted answer from answering another.
        const QString command = QStringLiteral("X,%1").arg(++n);
        port.answerPieces(command, c.pieces);
        EXPECT_EQ(exchange(command), c.result);
        expectFields(c.fields);
        // Reopening drops bytes a case left unread, such as the ",1\r\n" that arrived after the
        // limit.
        link.OpenPort();   // drops what a case left on the way
    }
}

TEST_F(DeviceLinkTest, FieldCountLimit)
{
    // "OK" plus 32 numbers makes 33 fields, filling slots 0 to 32 with the line end in slot 32.
    // Adding ",33" gives 34 fields, so the reply counts as none and slot 32 keeps "32" without the
    // line end.
    QByteArray line33 = "OK";
    for (int i = 1; i < 33; ++i)
        line33 += "," + QByteArray::number(i);
    port.answer(QStringLiteral("A"), line33 + "\r\n");
    EXPECT_EQ(exchange(QStringLiteral("A")), kReplyOk);
    EXPECT_EQ(link.ReplyFields()[32], QStringLiteral("32\r\n"));

    port.answer(QStringLiteral("B"), line33 + ",33\r\n");
    EXPECT_EQ(exchange(QStringLiteral("B")), kReplyNone);
    EXPECT_EQ(link.ReplyFields()[0], QStringLiteral("OK"));
    EXPECT_EQ(link.ReplyFields()[32], QStringLiteral("32"));
}

TEST_F(DeviceLinkTest, SilenceEndsAfterTwentySecondsOfFakeTime)
{
    // With the command log on, a reply wait that gets nothing leaves the log ending in "R ".
    settings.CommandLog = 1;
    link.SendCommand(QStringLiteral("J,1"));
    const qint64 start = clock.monotonicMs();
    EXPECT_EQ(link.ReceiveReply(), kReplyNone);
    const qint64 waited = clock.monotonicMs() - start;
    EXPECT_GE(waited, 20000);
    EXPECT_LT(waited, 20100);
    expectFields({});
    EXPECT_TRUE(logText().endsWith("R "));
}

TEST_F(DeviceLinkTest, WallClockJumpsDoNotChangeTheLimit)
{
    // The limit runs on the monotonic clock: setting the computer's clock back
    // an hour in the middle of a wait must not make it last an hour.
    pump.setHook([this] {
        // On the third pump pass the wall clock goes back an hour; the wait still ends within
        // 20100 ms of monotonic time.
        if (pump.passes() == 3)
            clock.setNow(clock.now().addSecs(-3600));
    });
    link.SendCommand(QStringLiteral("J,1"));
    const qint64 start = clock.monotonicMs();
    EXPECT_EQ(link.ReceiveReply(), kReplyNone);
    EXPECT_LT(clock.monotonicMs() - start, 20100);
}

TEST_F(DeviceLinkTest, OutputThatNeverDrainsFailsTheCommand)
{
    // A port whose output never drains makes SendCommand throw PortError within 21000 ms, never
    // queuing more than one byte.
    port.setOutputStuck(true);
    const qint64 start = clock.monotonicMs();
    EXPECT_THROW(link.SendCommand(QStringLiteral("J,1")), PortError);
    EXPECT_LT(clock.monotonicMs() - start, 21000);
    EXPECT_EQ(port.maxOutputQueued(), 1);
}

TEST_F(DeviceLinkTest, ClosingEndsTheWaitAtTheNextPass)
{
    // Closing is flagged on the fifth pass, and the wait ends within 1000 ms instead of 20 s, so
    // the flag is checked on every pass.
    pump.setHook([this] {
        if (pump.passes() == 5)
            link.SetAppClosing(true);
    });
    link.SendCommand(QStringLiteral("J,1"));
    const qint64 start = clock.monotonicMs();
    EXPECT_EQ(link.ReceiveReply(), kReplyNone);
    EXPECT_LT(clock.monotonicMs() - start, 1000);
}

TEST_F(DeviceLinkTest, PortFailureWhileWaitingGivesNoReply)
{
    link.SendCommand(QStringLiteral("J,1"));
    // The hook is installed after sending, so only the reply wait meets the broken port; it yields
    // no result and leaves all fields empty.
    pump.setHook([this] { port.setBroken(true); });
    EXPECT_EQ(link.ReceiveReply(), kReplyNone);
    expectFields({});
}

TEST_F(DeviceLinkTest, ReadInputReturnsAllWaitingCharacters)
{
    // With nothing waiting, ReadInput returns 0 and leaves text alone. Otherwise it replaces text
    // with everything from both injections, read as Latin-1, and returns the character count.
    QString text = QStringLiteral("untouched");
    EXPECT_EQ(link.ReadInput(text), 0);
    EXPECT_EQ(text, QStringLiteral("untouched"));
    port.inject("abc");
    port.inject("\xe9\r\n");
    EXPECT_EQ(link.ReadInput(text), 6);
    EXPECT_EQ(text, QString::fromLatin1("abc\xe9\r\n"));
    EXPECT_EQ(link.ReadInput(text), 0);
}

TEST_F(DeviceLinkTest, SendAndWaitPausesHalfASecondBeforeReceiving)
{
    // The answer comes with no delay, so the measured time is the command pause plus the
    // SendAndWait pause.
    port.answer(QStringLiteral("V"), "V,1.05,1.00\r\n", 0);
    const qint64 start = clock.monotonicMs();
    link.SendAndWait(QStringLiteral("V"));
    EXPECT_GE(clock.monotonicMs() - start, kCommandPauseMs + kSendAndWaitPauseMs);
    EXPECT_EQ(link.ReplyFields()[1], QStringLiteral("1.05"));
}

TEST_F(DeviceLinkTest, SendAndWaitPauseEndsAtMidnight)
{
    // The pause runs on the seconds-since-midnight clock, which goes back to
    // 0 at midnight: the pause then ends there instead of lasting 0.5 s.
    clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(23, 59, 59, 800)));
    port.answer(QStringLiteral("V"), "V,1\r\n");
    link.SendCommand(QStringLiteral("J,1"));   // warm-up: nothing to measure
    // The first setNow only served the warm-up; this one starts the measured exchange 250 ms
    // before midnight.
    clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(23, 59, 59, 750)));
    const qint64 start = clock.monotonicMs();
    link.SendAndWait(QStringLiteral("V"));
    // The command and its 100 ms pause end shortly before midnight; a full
    // 0.5 s pause would make the exchange last at least 600 ms.
    EXPECT_LT(clock.monotonicMs() - start, kCommandPauseMs + kSendAndWaitPauseMs - 100);
    EXPECT_EQ(link.ReplyFields()[0], QStringLiteral("V"));
}

TEST_F(DeviceLinkTest, WaitAndElapsed)
{
    // Now and WaitMilliseconds share the fake clock exactly. ElapsedSeconds is true at 0.25 s and
    // false at 0.26 s after a 250 ms wait, so an elapsed time equal to the limit counts.
    const qint64 start = link.Now();
    link.WaitMilliseconds(250);
    EXPECT_EQ(link.Now() - start, 250);
    EXPECT_TRUE(link.ElapsedSeconds(start, 0.25));
    EXPECT_FALSE(link.ElapsedSeconds(start, 0.26));
    EXPECT_EQ(pump.passes(), 0);   // pauses process no events
}

}  // namespace
