// The handshake and the firmware version reading.

#include "support/LinkFixture.h"
#include "support/QtPrinters.h"

#include "common/UiText.h"

#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Each test gets a fresh link, port and view from LinkFixture.
class ConnectionTest : public ::testing::Test, protected LinkFixture {
protected:
    // Queues the version replies in the order given.
    void answerVersions(const QList<QByteArray> &replies)
    {
        for (const QByteArray &r : replies)
            port.answer(QStringLiteral("V"), r);
    }
    // Counts exact matches among the sent commands.
    int count(const QString &command) const { return int(port.sentCommands().count(command)); }
};

TEST_F(ConnectionTest, AnswersToTheHandshakeConnect)
{
    // Any reply to "J,1" counts as an answer, refused or not; each connect still sends the
    // handshake twice and then reads the versions twice.
    for (const QByteArray reply : {QByteArray("OK,0\r\n"), QByteArray("NG,1\r\n"), QByteArray("OK\r\n")}) {
        SCOPED_TRACE(reply.toStdString());
        LinkFixture f;
        f.port.answer(QStringLiteral("J,1"), reply);
        f.port.answer(QStringLiteral("V"), "V,1.05,1.00\r\n");
        EXPECT_TRUE(Connect(f.link, f.view));
        EXPECT_EQ(f.port.sentCommands(), QStringList({"J,1", "J,1", "V", "V"}));
        EXPECT_TRUE(f.view.errors.isEmpty());
    }
}

TEST_F(ConnectionTest, SecondHandshakeTryCounts)
{
    // The first "J,1" gets no answer, so the two handshakes that follow bring the total to three.
    port.silence(QStringLiteral("J,1"));
    port.answer(QStringLiteral("J,1"), "OK,0\r\n");
    answerVersions({"V,1.05,1.00\r\n"});
    EXPECT_TRUE(Connect(link, view));
    EXPECT_EQ(count(QStringLiteral("J,1")), 3);
}

TEST_F(ConnectionTest, SilentInstrumentFailsOnceAfterTwoTries)
{
    // The link is first set to look connected with known versions, so the test can check that a
    // failed Connect resets all of this.
    link.SetState(DeviceState::Communicating);
    link.SetVersionsKnown(true);
    view.main = QStringLiteral("1.05");
    const qint64 start = clock.monotonicMs();
    EXPECT_FALSE(Connect(link, view));
    const qint64 took = clock.monotonicMs() - start;
    // Two unanswered tries take between 40 and 41 seconds of fake monotonic time.
    EXPECT_GE(took, 40000);
    EXPECT_LT(took, 41000);
    EXPECT_EQ(port.sentCommands(), QStringList({"J,1", "J,1"}));
    EXPECT_EQ(view.errors, QStringList({"VT-27 Test|" + UiText(9000)}));
    EXPECT_EQ(UiText(9000), QStringLiteral("COM port access error"));
    EXPECT_EQ(link.State(), DeviceState::Stopping);
    EXPECT_FALSE(link.VersionsKnown());
    EXPECT_EQ(view.main, kUnknownVersion);
    EXPECT_EQ(view.sensor, kUnknownVersion);
    EXPECT_TRUE(link.PortOpen());   // reopened for the next try
}

TEST_F(ConnectionTest, PortThatCannotOpenFailsAtOnce)
{
    // A port that cannot open fails within 100 ms, shows one error and sends nothing.
    port.setOpenFails(true);
    const qint64 start = clock.monotonicMs();
    EXPECT_FALSE(Connect(link, view));
    EXPECT_LT(clock.monotonicMs() - start, 100);
    EXPECT_EQ(view.errors.size(), 1);
    EXPECT_TRUE(port.sentCommands().isEmpty());
}

TEST_F(ConnectionTest, PortFailureDuringTheVersionsFails)
{
    port.answer(QStringLiteral("J,1"), "OK,0\r\n");
    // Sending "V" breaks the port, and no answer is queued, so the version reading fails after a
    // good handshake.
    port.setResponder([this](const QString &command) -> std::optional<Answer> {
        if (command == QStringLiteral("V"))
            port.setBroken(true);
        return std::nullopt;
    });
    EXPECT_FALSE(Connect(link, view));
    EXPECT_EQ(view.errors.size(), 1);
    EXPECT_FALSE(link.VersionsKnown());
}

// One version scenario: the queued "V" replies, the versions expected in the view, whether they
// count as known, and how many "V" are sent.
struct VersionCase {
    const char *name;
    QList<QByteArray> replies;
    QString main;
    QString sensor;
    bool known;
    int readings;
};

TEST_F(ConnectionTest, VersionReadings)
{
    // Agreement is decided by the main version: two equal readings settle it, otherwise a third
    // reading must match one of the first two. A refused reply, a zero main version or no reply
    // leaves the versions unknown, while the "Ver" prefix and a lower-case echo are accepted.
    const QList<VersionCase> cases = {
        {"two agreeing", {"V,1.05,1.00\r\n", "V,1.05,1.01\r\n"}, "1.05", "1.00", true, 2},
        {"three disagreeing", {"V,1.05,1.00\r\n", "V,1.06,1.00\r\n", "V,1.07,1.00\r\n"}, "-------", "-------", false, 3},
        {"third agrees with second", {"V,1.05,1.00\r\n", "V,1.06,1.01\r\n", "V,1.06,1.02\r\n"}, "1.06", "1.02", true, 3},
        {"third agrees with first", {"V,1.05,1.00\r\n", "V,1.06,1.01\r\n", "V,1.05,1.02\r\n"}, "1.05", "1.02", true, 3},
        {"last reply refused", {"V,1.05,1.00\r\n", "NG,1.05,1.00\r\n"}, "-------", "-------", false, 2},
        {"lower-case echo", {"v,Ver2.10,Ver1.02\r\n"}, "2.10", "1.02", true, 2},
        {"zero main version", {"V,0.00,1.00\r\n"}, "-------", "1.00", false, 2},
        {"no reply", {}, "-------", "-------", false, 2},
    };
    for (const VersionCase &c : cases) {
        SCOPED_TRACE(c.name);
        LinkFixture f;
        f.port.answer(QStringLiteral("J,1"), "OK,0\r\n");
        for (const QByteArray &r : c.replies)
            f.port.answer(QStringLiteral("V"), r);
        ASSERT_TRUE(Connect(f.link, f.view));
        EXPECT_EQ(f.view.main, c.main);
        EXPECT_EQ(f.view.sensor, c.sensor);
        EXPECT_EQ(f.link.VersionsKnown(), c.known);
        EXPECT_EQ(f.port.sentCommands().count(QStringLiteral("V")), c.readings);

        // A later Connect reads the versions again only while they are unknown.
        ASSERT_TRUE(Connect(f.link, f.view));
        const auto after = f.port.sentCommands().count(QStringLiteral("V"));
        // Known versions are not read again; unknown ones are read at least twice more.
        if (c.known)
            EXPECT_EQ(after, c.readings);
        else
            EXPECT_GE(after, c.readings + 2);
    }
}

TEST_F(ConnectionTest, FailedConnectForgetsTheVersions)
{
    port.answer(QStringLiteral("J,1"), "OK,0\r\n");
    answerVersions({"V,1.05,1.00\r\n"});
    ASSERT_TRUE(Connect(link, view));
    ASSERT_TRUE(link.VersionsKnown());
    // While the port cannot open, Connect fails and clears VersionsKnown, so the next good Connect
    // reads the versions again.
    port.setOpenFails(true);
    EXPECT_FALSE(Connect(link, view));
    EXPECT_FALSE(link.VersionsKnown());
    port.setOpenFails(false);
    ASSERT_TRUE(Connect(link, view));
    // Two "V" at the first connect, none while the port cannot open, and two more after it opens:
    // four in all.
    EXPECT_EQ(port.sentCommands().count(QStringLiteral("V")), 4);
    EXPECT_EQ(view.main, QStringLiteral("1.05"));
}

TEST(CleanVersion, Table)
{
    // Everything before the first digit is dropped ("-1.5" becomes "1.5", "x1.00a" becomes
    // "1.00a"), trailing line-end characters go, and an empty text, a text with no digits or a
    // zero version becomes "-------".
    const QList<std::pair<QString, QString>> cases = {
        {"", "-------"},
        {"Ver1.02", "1.02"},
        {"0.000", "-------"},
        {"2.05", "2.05"},
        {"no digits", "-------"},
        {"V 1.0\r\n", "1.0"},
        {"2.05\r", "2.05"},
        {"-1.5", "1.5"},
        {"Ver0.00", "-------"},
        {"x1.00a", "1.00a"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(CleanVersion(in), out) << in.toStdString();
}

}  // namespace
