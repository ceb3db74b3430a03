// Averaged sensor readings and the sensor settings sent on OK.

#include "device/SensorReadings.h"
#include "support/OpsFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Stands in for the temperature dialog; the text for input 1 goes to temp1 and for any other input
// to temp2, and both start as "old" so a box that was not written can be seen.
class FakeTemperatureDialog final : public TemperatureDialogView {
public:
    QString AveragingText() const override { return averaging; }
    void SetTemperatureText(int input, const QString &text) override { (input == 1 ? temp1 : temp2) = text; }
    QString averaging = QStringLiteral("1");
    QString temp1 = QStringLiteral("old");
    QString temp2 = QStringLiteral("old");
};

// Stands in for the radiation dialog; as the OK test shows, box 0 holds the pyranometer constant,
// box 1 the reference cell constant, box 2 the threshold and box 3 the averaging count.
class FakeRadiationDialog final : public RadiationDialogView {
public:
    int SelectedSensor() const override { return sensor; }
    QString SensorText(int index) const override { return boxes[index]; }
    void SetSensorText(int index, const QString &text) override { boxes[index] = text; }
    void SetIrradianceText(const QString &text) override { irradiance = text; }
    int sensor = 0;
    QString boxes[4];
    QString irradiance = QStringLiteral("old");
};

// Every test starts with the port answering "J,1" and "V"; readings() queues one reply to "C,0"
// for each element.
class SensorReadingsTest : public ::testing::Test, protected OpsFixture {
protected:
    SensorReadingsTest()
    {
        port.answer(QStringLiteral("J,1"), "OK\r\n");
        port.answer(QStringLiteral("V"), "V,2.10,1.02\r\n");
    }
    void readings(const QList<QByteArray> &replies)
    {
        for (const QByteArray &r : replies)
            port.answer(QStringLiteral("C,0"), r);
    }
};

TEST_F(SensorReadingsTest, TemperatureAveragesTheNonEmptyFields)
{
    struct Case {
        const char *name;
        int input;
        QList<QByteArray> replies;
        QString averaging;
        QString shown;
    };
    // Input 1 averages the second value of each reply and input 2 the first, and empty values are
    // skipped; e.g. case one takes (25.0 + 26.0) / 2 = 25.500. A reply starting with NG shows
    // "-----", and a value that is not a number leaves the box empty.
    const Case cases[] = {
        {"empty field not counted", 1, {"OK,22.0,25.0,7.0,10.0\r\n", "OK,22.0,26.0,7.0,10.0\r\n", "OK,22.0,,7.0,10.0\r\n"}, "3", "25.500"},
        {"air temperature", 2, {"OK,21.5,25.0,7.0,10.0\r\n", "OK,22.5,25.0,7.0,10.0\r\n"}, "2", "22.000"},
        {"nothing counted", 1, {"OK,22.0,,7.0,10.0\r\n"}, "1", "0.000"},
        {"empty last field", 2, {"OK,20.0,25.0\r\n", "OK,\r\n"}, "2", "20.000"},
        {"failed reading", 1, {"OK,22.0,25.0,7.0,10.0\r\n", "NG,,,,\r\n"}, "2", "-----"},
        {"failed one-field reply", 1, {"NG\r\n"}, "1", "-----"},
        {"not a number", 1, {"OK,22.0,x25,7.0,10.0\r\n"}, "1", ""},
    };
    // Each case gets its own fixture, so replies queued for one case do not reach the next.
    for (const Case &c : cases) {
        OpsFixture f;
        f.port.answer(QStringLiteral("J,1"), "OK\r\n");
        f.port.answer(QStringLiteral("V"), "V,2.10,1.02\r\n");
        for (const QByteArray &r : c.replies)
            f.port.answer(QStringLiteral("C,0"), r);
        FakeTemperatureDialog dialog;
        dialog.averaging = c.averaging;
        MeasureTemperature(f.ctx, dialog, c.input);
        EXPECT_EQ(c.input == 1 ? dialog.temp1 : dialog.temp2, c.shown) << c.name;
        // In every case the number of "C,0" commands equals the averaging count, and the link ends
        // in Stopping.
        EXPECT_EQ(f.count(QStringLiteral("C,0")), c.averaging.toInt()) << c.name;
        EXPECT_EQ(f.link.State(), DeviceState::Stopping) << c.name;
    }
}

TEST_F(SensorReadingsTest, IrradianceUsesTheSelectedSensorAndItsTypedConstant)
{
    FakeRadiationDialog dialog;
    // The stored constants are shown in boxes 0 and 1 without trailing zeros, as "7" and "10".
    FillRadiationDialog(parameters, dialog);
    EXPECT_EQ(dialog.boxes[0], QStringLiteral("7"));
    EXPECT_EQ(dialog.boxes[1], QStringLiteral("10"));
    dialog.boxes[3] = QStringLiteral("3");
    // With sensor 0 the reading 7.0 meets its constant 7, and a reading equal to its sensor's
    // constant shows as "1000.0"; averaging 3 gives three "C,0" commands.
    readings({"OK,22.0,25.0,7.0,12.5\r\n"});
    MeasureIrradiance(ctx, dialog);
    EXPECT_EQ(dialog.irradiance, QStringLiteral("1000.0"));
    EXPECT_EQ(count(QStringLiteral("C,0")), 3);

    dialog.sensor = 1;
    // The reference cell reading 12.5 over the typed 12.5 also shows "1000.0", so the typed box is
    // used; the stored constant stays 10 until OK.
    dialog.boxes[1] = QStringLiteral("12.5");   // typed, not yet stored
    MeasureIrradiance(ctx, dialog);
    EXPECT_EQ(dialog.irradiance, QStringLiteral("1000.0"));
    EXPECT_EQ(parameters.ReferenceCellConstant, 10.0);
}

TEST_F(SensorReadingsTest, ZeroOrNonNumericConstantEndsSilentlyWithAnEmptyBox)
{
    readings({"OK,22.0,25.0,7.0,12.5\r\n"});
    for (const QString &constant : {QStringLiteral("0"), QStringLiteral("abc")}) {
        FakeRadiationDialog dialog;
        dialog.boxes[0] = constant;
        dialog.boxes[3] = QStringLiteral("1");
        // For a constant of "0" or "abc" the measurement stops before any reading: no message, an
        // empty box and the link left in Stopping.
        MeasureIrradiance(ctx, dialog);
        EXPECT_EQ(dialog.irradiance, QString()) << constant.toStdString();
        EXPECT_TRUE(main.messages.isEmpty());
        EXPECT_EQ(link.State(), DeviceState::Stopping);
    }
    // Neither constant caused a single "C,0" command.
    EXPECT_EQ(count(QStringLiteral("C,0")), 0);
}

TEST_F(SensorReadingsTest, NoLinkLeavesTheBoxAsItWas)
{
    OpsFixture f;
    // The link never answers "J,1": the box keeps "old" and one message is shown.
    f.port.silence(QStringLiteral("J,1"));
    FakeTemperatureDialog dialog;
    MeasureTemperature(f.ctx, dialog, 1);
    EXPECT_EQ(dialog.temp1, QStringLiteral("old"));
    EXPECT_EQ(f.main.messages.size(), 1);
    EXPECT_EQ(f.link.State(), DeviceState::Stopping);
}

TEST_F(SensorReadingsTest, OkWithTheReferenceCellSendsItsConstant)
{
    useSimulator();
    FakeRadiationDialog dialog;
    dialog.sensor = 1;
    dialog.boxes[0] = QStringLiteral("8");
    dialog.boxes[1] = QStringLiteral("11.25");
    dialog.boxes[2] = QStringLiteral("150");
    dialog.boxes[3] = QStringLiteral("4");
    // OK stores all four boxes in the parameters for the selected sensor.
    EXPECT_TRUE(AcceptRadiationDialog(ctx, dialog));
    EXPECT_EQ(parameters.SensorSelect, 1);
    EXPECT_EQ(parameters.PyranometerConstant, 8.0);   // only stored
    EXPECT_EQ(parameters.ReferenceCellConstant, 11.25);
    EXPECT_EQ(parameters.IrradianceThreshold, 150.0);
    EXPECT_EQ(parameters.IrradianceAveraging, 4);
    QStringList commands = port.sentCommands();
    // Only the commands after the last "V" are compared, which drops what was sent before it.
    commands = commands.mid(commands.lastIndexOf(QStringLiteral("V")) + 1);
    // The reference cell constant is sent with six decimals; the pyranometer constant, which is
    // only stored, is not among the commands.
    EXPECT_EQ(commands, (QStringList{"P,8,1", "P,9,11.250000", "B,9"}));
}

TEST_F(SensorReadingsTest, TemperatureOkKeepsOnlyTheAveragingCount)
{
    FakeTemperatureDialog dialog;
    dialog.averaging = QStringLiteral("6");
    // Temperature OK stores the averaging count and sends nothing to the port.
    AcceptTemperatureDialog(parameters, dialog);
    EXPECT_EQ(parameters.TemperatureAveraging, 6);
    EXPECT_TRUE(port.sentCommands().isEmpty());
}

TEST(SensorBoxes, LosingTheFocusNormalizes)
{
    // Averaging text is kept within 1 to 10, and text that is not a number or is negative becomes
    // "1"; number text loses trailing zeros, and text that is not a number becomes "0".
    const std::pair<QString, QString> averaging[] = {{"0", "1"}, {"25", "10"}, {"abc", "1"}, {"3", "3"}, {"-2", "1"}};
    for (const auto &[typed, shown] : averaging)
        EXPECT_EQ(NormalizeAveragingText(typed), shown) << typed.toStdString();
    EXPECT_EQ(NormalizeNumberText(QStringLiteral("7.000")), QStringLiteral("7"));
    EXPECT_EQ(NormalizeNumberText(QStringLiteral("x")), QStringLiteral("0"));
}

}  // namespace
