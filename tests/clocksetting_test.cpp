// Set Clock: the version rule, the read-back tolerance and message 9004.

#include "device/ClockSetting.h"
#include "support/OpsFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

TEST(ClockTexts, CommandAndDifference)
{
    const QDateTime now(QDate(2026, 1, 15), QTime(9, 5, 7));
    // Traced: "T," then 20260115, a 0, then 090507 for 09:05:07.
    EXPECT_EQ(ClockCommand(now), QStringLiteral("T,202601150090507"));
    struct Case {
        QString field2;
        qint64 difference;
    };
    // The difference is the reply's time minus now, in seconds: 09:05:37 gives +30, and the same
    // time one day earlier gives -86400. A trailing CRLF is ignored, while an impossible month,
    // non-digits or an empty field all give 1000.
    const Case cases[] = {
        {"202601150090507", 0},
        {"202601150090537\r\n", 30},
        {"202601150090437", -30},
        {"202601150090548", 41},
        {"202601140090507", -86400},
        {"202613150090507", 1000},   // no such month
        {"2026011500905xx", 1000},
        {"", 1000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClockDifferenceSeconds(c.field2, now), c.difference) << c.field2.toStdString();
}

class ClockSettingTest : public ::testing::Test, protected OpsFixture {
protected:
    // Builds the simulator with the given main version and clock offset, then sets the clock and
    // keeps the result for the test to check.
    void run(const QString &mainVersion, int offsetSeconds)
    {
        SimOptions options;
        options.mainVersion = mainVersion;
        options.faults.clockOffsetSeconds = offsetSeconds;
        useSimulator(options);
        result = SetClock(ctx);
    }
    bool result = false;
};

TEST_F(ClockSettingTest, OffByFortySecondsOnANewMainUnitFailsThreeTimes)
{
    // Main unit 2.05 with a clock 40 s off (more than 30): three rounds of "T," and "K,16", then
    // the 9004 message, the controls re-enabled and the link left Stopping.
    run(QStringLiteral("2.05"), 40);
    EXPECT_FALSE(result);
    EXPECT_EQ(sent(QStringLiteral("T,")).size(), 3);
    EXPECT_EQ(count(QStringLiteral("K,16")), 3);
    EXPECT_EQ(main.messages, QStringList{"error|VT-27 Test|Date/Time set error"});
    EXPECT_EQ(main.events, (QStringList{"disable", "enable"}));
    EXPECT_EQ(link.State(), DeviceState::Stopping);
}

TEST_F(ClockSettingTest, WithinThirtySecondsIsDoneAfterOneReadBack)
{
    // The "Ver" prefix is accepted; an offset of 25 s is within 30, so a single read-back is
    // enough.
    run(QStringLiteral("Ver2.10"), 25);
    EXPECT_TRUE(result);
    EXPECT_EQ(sent(QStringLiteral("T,")).size(), 1);
    EXPECT_EQ(count(QStringLiteral("K,16")), 1);
    EXPECT_TRUE(main.messages.isEmpty());
    // The command carries the fake clock's date, 2026-01-15.
    EXPECT_EQ(sent(QStringLiteral("T,"))[0].left(11), QStringLiteral("T,202601150"));
}

TEST_F(ClockSettingTest, OldOrUnknownVersionsAreSetWithoutACheck)
{
    // 2.03, the unknown "-------" and "0.000" are all set once with no "K,16" read-back, so even a
    // 400 s offset passes.
    for (const QString &version : {QStringLiteral("2.03"), QStringLiteral("-------"), QStringLiteral("0.000")}) {
        OpsFixture f;
        SimOptions options;
        options.mainVersion = version;
        options.faults.clockOffsetSeconds = 400;
        f.useSimulator(options);
        EXPECT_TRUE(SetClock(f.ctx)) << version.toStdString();
        EXPECT_EQ(f.sent(QStringLiteral("T,")).size(), 1) << version.toStdString();
        EXPECT_EQ(f.count(QStringLiteral("K,16")), 0) << version.toStdString();
        EXPECT_TRUE(f.main.messages.isEmpty()) << version.toStdString();
    }
}

TEST_F(ClockSettingTest, UnreadableClockRepliesAreRetried)
{
    // A scripted port: the handshake and versions succeed, "T," is always acknowledged, and the
    // "K,16" replies are queued in order.
    port.answer(QStringLiteral("J,1"), "OK\r\n");
    port.answer(QStringLiteral("V"), "V,2.10,1.02\r\n");
    port.setResponder([](const QString &command) -> std::optional<Answer> {
        if (command.startsWith(QStringLiteral("T,")))
            return Answer{{0, "OK\r\n"}};
        return std::nullopt;
    });
    // A refused reply and then a cut-short field each lead to another read-back; the third,
    // lower-case echo matches the clock, so three reads are made.
    port.answer(QStringLiteral("K,16"), "NG,16\r\n");
    port.answer(QStringLiteral("K,16"), "K,16,2026011\r\n");
    port.answer(QStringLiteral("K,16"), "k,16,202601150100000\r\n");   // 10:00:00 of the fake clock
    EXPECT_TRUE(SetClock(ctx));
    EXPECT_EQ(count(QStringLiteral("K,16")), 3);
    EXPECT_TRUE(main.messages.isEmpty());
}

TEST_F(ClockSettingTest, NoLinkShowsOnlyTheConnectionMessage)
{
    // With no handshake answer, SetClock shows only the connection message, sends no "T," and
    // leaves the controls enabled.
    port.silence(QStringLiteral("J,1"));
    EXPECT_FALSE(SetClock(ctx));
    EXPECT_EQ(main.messages.size(), 1);
    EXPECT_TRUE(sent(QStringLiteral("T,")).isEmpty());
    EXPECT_TRUE(main.controlsEnabled);
}

}  // namespace
