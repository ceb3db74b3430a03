// Upload of a data file into the instrument and the two erasures.

#include "device/DataDownload.h"
#include "device/UploadErase.h"
#include "support/DataFileFixture.h"
#include "support/OpsFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Each test starts with the simulator attached and a data file, written from values, selected as
// the file to upload.
class UploadEraseTest : public ::testing::Test, protected OpsFixture {
protected:
    UploadEraseTest()
    {
        useSimulator();
        main.selectedFile = WriteDataFileFixture(dataDir.path(), values);
    }
    RecordValues values;
};

TEST(UploadNumberBox, LosingTheFocusClamps)
{
    const std::pair<QString, QString> cases[] = {
        {"150", "120"}, {"-5", "0"}, {"abc", "0"}, {"7", "7"}, {"120", "120"}, {"2.5", "2"}};
    for (const auto &[typed, shown] : cases)
        EXPECT_EQ(NormalizeUploadNumber(typed), shown) << typed.toStdString();
}

TEST_F(UploadEraseTest, UploadSendsTheDataLinesThenTheNumber)
{
    main.uploadNumber = QStringLiteral("12");
    const UploadEraseOutcome outcome = StartUploadOrErase(ctx, UploadMode::Upload);
    EXPECT_TRUE(outcome.Finished);
    // 440 data lines go out, then a 441st U, command that carries the upload number.
    EXPECT_EQ(outcome.LinesSent, 440);
    const QStringList uploads = sent(QStringLiteral("U,"));
    ASSERT_EQ(uploads.size(), 441);
    const QStringList lines = MakeReplyLines(values);
    // Each data line is sent in file order with "U," in front.
    for (int i = 0; i < 440; ++i)
        ASSERT_EQ(uploads[i], QStringLiteral("U,") + lines[i]) << i;
    // The upload ends with U,441,number and no end marker.
    EXPECT_EQ(uploads.last(), QStringLiteral("U,441,12"));
    EXPECT_FALSE(uploads.contains(QStringLiteral("U,End")));
    EXPECT_EQ(sim->uploadedNumbers(), QList<int>{12});
    EXPECT_EQ(main.progress.first(), QStringLiteral("0%"));
    EXPECT_EQ(main.progress[219], QStringLiteral("50%"));
    EXPECT_EQ(main.progress.last(), QStringLiteral("100%"));
    EXPECT_EQ(main.events,
              (QStringList{"disable", "upload window|Data Upload", "upload window closed", "enable"}));
    // After the upload the link is left in the Stopping state.
    EXPECT_EQ(link.State(), DeviceState::Stopping);
}

TEST_F(UploadEraseTest, LineWithoutReplyEndsTheUpload)
{
    const QStringList lines = MakeReplyLines(values);
    // The tenth line (index 9) gets no reply, so exactly ten lines go out and no closing command.
    port.silence(QStringLiteral("U,") + lines[9]);
    const UploadEraseOutcome outcome = StartUploadOrErase(ctx, UploadMode::Upload);
    EXPECT_FALSE(outcome.Finished);
    EXPECT_EQ(sent(QStringLiteral("U,")).size(), 10);
    EXPECT_TRUE(sent(QStringLiteral("U,441,")).isEmpty());
    // The upload window is closed even when the upload stops early.
    EXPECT_TRUE(main.events.contains(QStringLiteral("upload window closed")));
}

TEST_F(UploadEraseTest, NothingSelectedOrAShortFileSendsNoClosingCommand)
{
    main.selectedFile.clear();
    StartUploadOrErase(ctx, UploadMode::Upload);
    EXPECT_TRUE(sent(QStringLiteral("U,")).isEmpty());

    // Header plus two data lines: both are sent, but a short file gets no closing command.
    dataDir.write(QStringLiteral("short.VDF"), "VT-27 Data File\r\nN01,No,7\r\nD01,Date,2013/05/21\r\n");
    main.selectedFile = dataDir.file(QStringLiteral("short.VDF"));
    const UploadEraseOutcome outcome = StartUploadOrErase(ctx, UploadMode::Upload);
    EXPECT_EQ(outcome.LinesSent, 2);
    EXPECT_TRUE(sent(QStringLiteral("U,441,")).isEmpty());
}

TEST_F(UploadEraseTest, EraseCommands)
{
    struct Case {
        UploadMode mode;
        QString number;
        QString command;
        QString window;
    };
    const Case cases[] = {
        {UploadMode::EraseUploaded, "0", "E,0", "erase window|Upload data deletion\r\n|Data Erasing"},
        {UploadMode::EraseUploaded, "12", "E,12", "erase window|Upload data deletion\r\n|Data Erasing"},
        {UploadMode::EraseMeasured, "12", "X", "erase window|Data delection|Data Erasing"},
    };
    for (const Case &c : cases) {
        main.events.clear();
        main.uploadNumber = c.number;
        const UploadEraseOutcome outcome = StartUploadOrErase(ctx, c.mode);
        EXPECT_TRUE(outcome.Finished) << c.command.toStdString();
        EXPECT_EQ(port.sentCommands().last(), c.command);
        // Erase windows show their title and caption but log no "closed" event, unlike the upload
        // window.
        EXPECT_EQ(main.events, (QStringList{"disable", c.window, "enable"})) << c.command.toStdString();
    }
}

TEST_F(UploadEraseTest, EraseReplyIsReadUpToThreeTimes)
{
    // With X silenced, X is sent once but its reply is awaited three times, which takes 60 to 65 s
    // on the fixture's clock.
    port.silence(QStringLiteral("X"));
    const qint64 before = clock.monotonicMs();
    const UploadEraseOutcome outcome = StartUploadOrErase(ctx, UploadMode::EraseMeasured);
    EXPECT_FALSE(outcome.Finished);
    EXPECT_EQ(count(QStringLiteral("X")), 1);
    EXPECT_GE(clock.monotonicMs() - before, 60000);
    EXPECT_LT(clock.monotonicMs() - before, 65000);
}

TEST_F(UploadEraseTest, NoLinkSendsNothing)
{
    // A silent simulator gives no connection: nothing is sent, and only disable and enable are
    // logged.
    sim->options().faults.silent = true;
    const UploadEraseOutcome outcome = StartUploadOrErase(ctx, UploadMode::EraseMeasured);
    EXPECT_FALSE(outcome.Connected);
    EXPECT_EQ(count(QStringLiteral("X")), 0);
    EXPECT_EQ(main.events, (QStringList{"disable", "enable"}));
}

}  // namespace
