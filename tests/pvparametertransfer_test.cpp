// Parameter download into the dialog and the main window, and the upload.

#include "device/PvParameterTransfer.h"
#include "support/OpsFixture.h"
#include "support/QtPrinters.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Each test gets OpsFixture's port, link, main window and parameters, plus a fake dialog filled
// from those parameters on construction.
class PvParameterTransferTest : public ::testing::Test, protected OpsFixture {
protected:
    PvParameterTransferTest() { FillParameterDialog(parameters, dialog); }
    // A read-back reply for every parameter.
    void answerAll(const QMap<int, QByteArray> &values)
    {
        // Answers each "B,n" command with "B,n,value" and CRLF.
        for (auto it = values.begin(); it != values.end(); ++it)
            port.answer(QStringLiteral("B,%1").arg(it.key()), "B," + QByteArray::number(it.key()) + "," + it.value() + "\r\n");
    }
    void handshake()
    {
        // Replies to "J,1" and "V", which tests that need the link up answer first.
        port.answer(QStringLiteral("J,1"), "OK\r\n");
        port.answer(QStringLiteral("V"), "V,2.10,1.02\r\n");
    }
    FakeParameterDialog dialog;
};

// Parameters 10 and 11 have no reply here, and the download must not ask for them.
const QMap<int, QByteArray> kInstrumentValues = {
    {0, "1"}, {1, "1"}, {2, "2"}, {3, "1.630000"}, {4, "0.004500"}, {5, "-0.125000"}, {6, "0.350000"},
    {7, "0.000000"}, {8, "1"}, {9, "10.500000"}, {12, "NAME1"}, {13, "4"}, {14, "2"}, {15, "0"}};

TEST_F(PvParameterTransferTest, DownloadFillsTheDialogAndTheMainWindow)
{
    handshake();
    answerAll(kInstrumentValues);
    EXPECT_TRUE(DownloadPvParameters(ctx, dialog).Complete());
    EXPECT_TRUE(main.manualRange);
    EXPECT_EQ(main.voltageRange, QStringLiteral("600"));
    EXPECT_EQ(main.currentRange, QStringLiteral("2"));
    EXPECT_FALSE(main.useSensorUnit);
    EXPECT_EQ(parameters.DeviceArea, 1.63);
    EXPECT_EQ(parameters.Beta, -0.125);
    EXPECT_EQ(parameters.SensorSelect, 1);
    EXPECT_EQ(parameters.ReferenceCellConstant, 10.5);   // sensor 1 was just read
    // The pyranometer constant stays 7.0, its start-up value.
    EXPECT_EQ(parameters.PyranometerConstant, 7.0);
    EXPECT_EQ(parameters.DeviceName, QStringLiteral("NAME1"));   // cut at its CR
    EXPECT_EQ(parameters.SeriesCount, 4);
    EXPECT_EQ(parameters.ParallelCount, 2);
    EXPECT_TRUE(dialog.closed);
    // After a download the link is left Stopping.
    EXPECT_EQ(link.State(), DeviceState::Stopping);
    EXPECT_FALSE(port.sentCommands().contains(QStringLiteral("B,10")));
    EXPECT_FALSE(port.sentCommands().contains(QStringLiteral("B,11")));
}

// Parameter 4's reply is broken six ways, each run on a fresh fixture. Parameter 3 is already
// taken (DeviceArea 1.63). Alpha keeps 0.25, the name keeps its value, B,5 is never sent, and the
// dialog still closes.
TEST_F(PvParameterTransferTest, DownloadStopsAtTheFirstMalformedReadBack)
{
    struct Case {
        const char *name;
        QByteArray reply4;
        PvReadFailure failure;   // what the reading reports
    };
    const Case cases[] = {
        {"wrong number", "B,5,0.004500\r\n", PvReadFailure::OtherParameter},
        {"not a B reply", "NG,4,0.004500\r\n", PvReadFailure::Refused},
        {"empty value", "B,4,\r\n", PvReadFailure::NoValue},
        {"padded number", "B, 4,0.004500\r\n", PvReadFailure::OtherParameter},
        {"garbage", "X4\r\n", PvReadFailure::Malformed},
        {"silence", "", PvReadFailure::NoReply},
    };
    for (const Case &c : cases) {
        OpsFixture fresh;
        fresh.port.answer(QStringLiteral("J,1"), "OK\r\n");
        fresh.port.answer(QStringLiteral("V"), "V,2.10,1.02\r\n");
        for (auto it = kInstrumentValues.begin(); it != kInstrumentValues.end(); ++it)
            if (it.key() != 4)
                fresh.port.answer(QStringLiteral("B,%1").arg(it.key()),
                                  "B," + QByteArray::number(it.key()) + "," + it.value() + "\r\n");
        if (!c.reply4.isEmpty())
            fresh.port.answer(QStringLiteral("B,4"), c.reply4);
        fresh.parameters.Alpha = 0.25;
        FakeParameterDialog d;
        FillParameterDialog(fresh.parameters, d);
        const PvParameterReading reading = DownloadPvParameters(fresh.ctx, d);
        EXPECT_EQ(reading.FailedParameter, 4) << c.name;
        EXPECT_EQ(reading.Failure, c.failure) << c.name;
        EXPECT_EQ(fresh.parameters.DeviceArea, 1.63) << c.name;
        EXPECT_EQ(fresh.parameters.Alpha, 0.25) << c.name;
        EXPECT_EQ(fresh.parameters.DeviceName, QStringLiteral("BATT No1")) << c.name;
        EXPECT_FALSE(fresh.port.sentCommands().contains(QStringLiteral("B,5"))) << c.name;
        EXPECT_TRUE(d.closed) << c.name;
    }
}

// The value 7 for parameter 1 stops the reading there with Unusable. The manual range from
// parameter 0 is already set, the voltage range shows "1000", and B,2 is never sent.
TEST_F(PvParameterTransferTest, RangeIndexTheListDoesNotHoldStopsTheReading)
{
    handshake();
    QMap<int, QByteArray> values = kInstrumentValues;
    values[1] = "7";
    answerAll(values);
    const PvParameterReading reading = DownloadPvParameters(ctx, dialog);
    EXPECT_EQ(reading.FailedParameter, 1);
    EXPECT_EQ(reading.Failure, PvReadFailure::Unusable);
    EXPECT_TRUE(main.manualRange);
    EXPECT_EQ(main.voltageRange, QStringLiteral("1000"));
    EXPECT_FALSE(port.sentCommands().contains(QStringLiteral("B,2")));
}

// With no reply to J,1, the dialog's edited text is still copied into parameters, the dialog
// closes, and exactly one message is shown.
TEST_F(PvParameterTransferTest, NoLinkCopiesTheUnchangedDialogAndCloses)
{
    port.silence(QStringLiteral("J,1"));
    dialog.coef[0] = QStringLiteral("2.5");
    DownloadPvParameters(ctx, dialog);
    EXPECT_EQ(parameters.DeviceArea, 2.5);
    EXPECT_TRUE(dialog.closed);
    EXPECT_EQ(main.messages.size(), 1);
}

TEST_F(PvParameterTransferTest, UploadSendsSixDecimalsThenTheSensorUnitFlag)
{
    useSimulator();
    dialog.coef[0] = QStringLiteral("1.5");
    dialog.coef[1] = QStringLiteral("0.0045");
    dialog.coef[5] = NormalizeCoefText(5, QStringLiteral("0"));
    dialog.comment[1] = QStringLiteral("PV-7");
    main.useSensorUnit = false;
    UploadParameterButton(ctx, dialog);
    QStringList commands = port.sentCommands();
    // Everything up to and including the last "V" is dropped, so the list starts at the first P
    // command.
    commands = commands.mid(commands.lastIndexOf(QStringLiteral("V")) + 1);
    // Coefficients go out with six decimals, the name as P,12, and the two counts as P,13 and
    // P,14.
    EXPECT_EQ(commands.mid(0, 8), (QStringList{"P,3,1.500000", "P,4,0.004500", "P,5,0.000000", "P,6,0.000000",
                                               "P,7,0.000000", "P,12,PV-7", "P,13,1", "P,14,1"}));
    // A second handshake, then "P,15," read back.
    EXPECT_EQ(commands.mid(8).filter(QStringLiteral("J,1")).size(), 2);
    // The sensor-unit flag goes last, 0 for false, and is read back with B,15.
    EXPECT_EQ(commands.mid(commands.size() - 2), (QStringList{"P,15,0", "B,15"}));
    EXPECT_EQ(sim->parameter(3), QStringLiteral("1.500000"));
    EXPECT_TRUE(dialog.closed);
}

// The instrument keeps names in Shift_JIS: one read back is shown as the
// name, and a name typed here reaches it as Shift_JIS bytes.
TEST_F(PvParameterTransferTest, NamesTravelAsShiftJisAndShowAsText)
{
    SimOptions options;
    options.pvName = QStringLiteral("太陽電池");
    useSimulator(options);
    DownloadPvParameters(ctx, dialog);
    EXPECT_EQ(parameters.DeviceName, QStringLiteral("太陽電池"));

    // The flag is reset so the upload's own close can be seen.
    dialog.closed = false;
    dialog.comment[1] = QStringLiteral("屋根Ａ");
    UploadParameterButton(ctx, dialog);
    // toLatin1 turns the stored text back into one byte per character to compare with the
    // Shift_JIS bytes.
    EXPECT_EQ(sim->parameter(12).toLatin1(), QStringEncoder("Shift_JIS").encode(QStringLiteral("屋根Ａ")));
    dialog.comment[1] = QStringLiteral("PV-7");
    UploadParameterButton(ctx, dialog);
    // An ASCII name is stored unchanged.
    EXPECT_EQ(sim->parameter(12), QStringLiteral("PV-7"));
}

// Box 0 drops trailing zeros and reads a non-number as 0. Box 1 keeps the leading number of
// "-0.0045x". Boxes 5 and 6 give 1 for empty, zero or negative input. An exponent form is shown as
// a plain decimal.
TEST(ParameterBoxes, LosingTheFocusNormalizes)
{
    struct Case {
        int box;
        QString typed, shown;
    };
    const Case cases[] = {
        {0, "1.50", "1.5"}, {0, "abc", "0"}, {1, "-0.0045x", "-0.0045"}, {5, "0", "1"},
        {5, "", "1"},       {6, "-3", "1"},  {6, "12", "12"},              {3, "1e-3", "0.001"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeCoefText(c.box, c.typed), c.shown) << c.box << " " << c.typed.toStdString();
}

}  // namespace
