// The simulated Main Unit: block layout, consistent values, the command
// table and the faults.

#include "sim/SimInstrument.h"
#include "support/LinkFixture.h"
#include "support/QtPrinters.h"
#include "support/SimResponder.h"
#include "support/TempDir.h"

#include "common/Conventions.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Splits a comma-separated line and returns the field at index; QStringList::value gives an empty
// string past the end, so a short or empty element yields "" instead of failing.
QString Field(const QString &line, int index)
{
    return line.split(u',').value(index);
}

// Reads the third field of one block element as a number, e.g. "D00,Data No,6" gives 6.0; the
// element index must exist, which callers assert through the block size first.
double Value(const QStringList &elements, int element)
{
    return NumericValue(Field(elements[element], 2));
}

class SimInstrumentTest : public ::testing::Test {
protected:
    // Every instrument shares the fixture's FakeClock and a 700 ms sweep; the M,1 test expects
    // that 700 back as the first chunk's delay.
    SimInstrument make(SimFaults faults = {})
    {
        SimOptions o;
        o.faults = faults;
        o.sweepMs = 700;
        return SimInstrument(o, clock);
    }
    // A reply block ends with CRLF, so splitting 440 elements plus "End" gives 442 parts, the last
    // one empty.
    static QStringList elements(const SimReply &reply)
    {
        return QString::fromLatin1(reply.text()).split(QStringLiteral("\r\n"));
    }
    // The measurement test expects this exact date and time in elements 1 and 2 of the record it
    // stores.
    FakeClock clock{QDateTime(QDate(2026, 5, 21), QTime(14, 30, 5))};
};

TEST_F(SimInstrumentTest, BlockHasTheDataFileLayout)
{
    SimInstrument sim = make();
    for (const QString &command : {QStringLiteral("D,1"), QStringLiteral("D,5")}) {
        SCOPED_TRACE(command.toStdString());
        const QStringList e = elements(sim.handle(command));
        ASSERT_EQ(e.size(), 442);
        EXPECT_EQ(e[440], QStringLiteral("End"));
        EXPECT_TRUE(e[441].isEmpty());
        // Each data element must have at least three fields, so Field(..., 2) used below never
        // falls off the end.
        for (int k = 0; k < 440; ++k) {
            EXPECT_FALSE(e[k].contains(QStringLiteral("End"))) << k;
            EXPECT_FALSE(e[k].startsWith(QStringLiteral("NG,"))) << k;
            EXPECT_GE(e[k].split(u',').size(), 3) << k;
        }
        // The data file name: date, time and the data number with three digits.
        const QString date = Field(e[1], 2);
        const QString time = Field(e[2], 2);
        EXPECT_TRUE(ParseDate(date).isValid());
        EXPECT_TRUE(ParseTime(time).isValid());
        // Digits of "yyyy/mm/dd" and "hh:mm:ss" plus the padded data number: 2026/05/21, 14:30:05
        // and number 1 give "20260521143005001", 17 digits.
        const QString name = date.mid(0, 4) + date.mid(5, 2) + date.mid(8, 2) + time.mid(0, 2) + time.mid(3, 2)
                             + time.mid(6, 2) + FormatZeroPadded(RoundToInt32(Value(e, 0)), 3);
        EXPECT_EQ(name.size(), 17);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{17}$")).match(name).hasMatch()) << name.toStdString();
        // Element 0 holds the requested data number; mid(2) drops the "D," prefix.
        EXPECT_EQ(RoundToInt32(Value(e, 0)), command.mid(2).toInt());
    }
}

TEST_F(SimInstrumentTest, CharacteristicValuesComeFromTheCurve)
{
    SimInstrument sim = make();
    const QStringList e = elements(sim.handle(QStringLiteral("D,3")));
    // Elements 8 and 10 hold the voltage and current scales times 1000; curve points store raw
    // counts that these turn into volts and amps.
    const double vScale = Value(e, 8) / 1000.0;
    const double iScale = Value(e, 10) / 1000.0;
    double pm = 0, lastV = 0;
    for (int k = 40; k < 440; ++k) {
        const double v = NumericValue(Field(e[k], 1)) * vScale;
        const double i = NumericValue(Field(e[k], 2)) * iScale;
        pm = std::max(pm, v * i);
        EXPECT_GE(i, 0.0);
        EXPECT_GE(v, lastV);
        lastV = v;
    }
    // Elements used: 12 Isc, 13 Voc, 19 irradiance, 32 area; 14 must equal the curve maximum, 15
    // times 16 must give it, 18 is Pm/(Isc*Voc) and 17 is Pm/(E*area) in percent.
    const double isc = Value(e, 12), voc = Value(e, 13), er = Value(e, 19), area = Value(e, 32);
    EXPECT_NEAR(Value(e, 14), pm, 0.001);
    EXPECT_NEAR(Value(e, 15) * Value(e, 16), pm, pm * 0.001);
    EXPECT_NEAR(Value(e, 18), pm / (isc * voc), 0.0002);
    EXPECT_NEAR(Value(e, 17), pm / (er * area) * 100, 0.01);
    EXPECT_NEAR(voc, lastV, 0.05);
    EXPECT_NEAR(NumericValue(Field(e[40], 2)) * iScale, isc, 0.01);
    // Plausible for one module: current follows irradiance, FF between 0.6 and 0.85.
    EXPECT_NEAR(isc, 9.0 * er / 1000.0, 1.0);
    EXPECT_GT(voc, 28.0);
    EXPECT_LT(voc, 42.0);
    EXPECT_GT(Value(e, 18), 0.6);
    EXPECT_LT(Value(e, 18), 0.85);
    // At standard test conditions.
    EXPECT_EQ(Value(e, 28), 1000.0);
    EXPECT_EQ(Value(e, 29), 25.0);
    const double alpha = Value(e, 33);
    // The converted current is Isc scaled to 1000 W/m² plus alpha times the gap from 25 degrees to
    // the temperature in element 20.
    EXPECT_NEAR(Value(e, 21), isc * 1000.0 / er + alpha * (25.0 - Value(e, 20)), 0.01);
    // The converted values must keep the same ratio as the measured fill factor.
    EXPECT_NEAR(Value(e, 27), Value(e, 23) / (Value(e, 21) * Value(e, 22)), 0.0002);
}

TEST_F(SimInstrumentTest, ParametersReadBackAsTheProgramChecksThem)
{
    SimInstrument sim = make();
    // One parameter write: the command, its expected reply, and the B reply expected afterwards;
    // nullptr skips the read-back.
    struct Case {
        const char *set;
        const char *reply;
        const char *readBack;   // nullptr: unchanged
    };
    // Rows run in order and share state: P,1,500 is refused and leaves code 2 from the row before,
    // and P,3,abc is refused and leaves 1.500000. Accepted floats come back with six decimals, so
    // -0.3 reads back as -0.300000.
    const QList<Case> cases = {
        {"P,0,1", "OK,0", "B,0,1"},
        {"P,1,600", "OK,0", "B,1,1"},
        {"P,1,100", "OK,0", "B,1,2"},
        {"P,1,500", "NG,2", "B,1,2"},
        {"P,2,10", "OK,0", "B,2,1"},
        {"P,3,1.500000", "OK,0", "B,3,1.500000"},
        {"P,5,-0.3", "OK,0", "B,5,-0.300000"},
        {"P,8,1", "OK,0", "B,8,1"},
        {"P,9,118.500000", "OK,0", "B,9,118.500000"},
        {"P,12,NAME1", "OK,0", "B,12,NAME1"},
        {"P,13,2", "OK,0", "B,13,2"},
        {"P,15,0", "OK,0", "B,15,0"},
        {"P,10,1", "NG,1", nullptr},
        {"P,3,abc", "NG,2", "B,3,1.500000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(sim.handle(QString::fromLatin1(c.set)).text(), QByteArray(c.reply) + "\r\n");
        if (c.readBack) {
            // The parameter number is the second field of the set command, so B reads back the
            // same parameter.
            const QString n = Field(QString::fromLatin1(c.set), 1);
            EXPECT_EQ(sim.handle(QStringLiteral("B,") + n).text(), QByteArray(c.readBack) + "\r\n");
        }
    }
    // Blocks carry the parameters.
    sim.handle(QStringLiteral("M,1"));
    const QStringList e = elements(sim.handle(QStringLiteral("D,0")));
    EXPECT_EQ(Field(e[3], 2), QStringLiteral("NAME1"));
    EXPECT_EQ(Value(e, 4), 100.0);
    EXPECT_EQ(Value(e, 5), 10.0);
    EXPECT_EQ(Value(e, 6), 4.0);   // reference cell, no Sensor Unit
    EXPECT_EQ(Value(e, 32), 1.5);
    EXPECT_EQ(Value(e, 37), 2.0);
}

TEST_F(SimInstrumentTest, MeasurementIsStoredAndSentWithD0)
{
    SimInstrument sim = make();
    // Before any measurement D,0 has nothing to send and answers NG,0.
    EXPECT_EQ(sim.handle(QStringLiteral("D,0")).text(), QByteArray("NG,0\r\n"));
    const SimReply started = sim.handle(QStringLiteral("M,1"));
    EXPECT_EQ(started.text(), QByteArray("OK,0\r\n"));
    EXPECT_EQ(started.chunks.first().delayMs, 700);
    const QStringList e = elements(sim.handle(QStringLiteral("D,0")));
    ASSERT_EQ(e.size(), 442);
    // The new record gets number 6 after the five stored ones, and D,6 returns the same text as
    // D,0.
    EXPECT_EQ(Value(e, 0), 6.0);
    EXPECT_EQ(Field(e[1], 2), QStringLiteral("2026/05/21"));
    EXPECT_EQ(Field(e[2], 2), QStringLiteral("14:30:05"));
    EXPECT_NEAR(Value(e, 19), 850.0, 850.0 * 0.1);
    EXPECT_EQ(sim.handle(QStringLiteral("D,6")).text(), sim.handle(QStringLiteral("D,0")).text());

    // After X, both a stored record and the latest measurement answer NG,0.
    EXPECT_EQ(sim.handle(QStringLiteral("X")).text(), QByteArray("OK,0\r\n"));
    EXPECT_EQ(sim.handle(QStringLiteral("D,1")).text(), QByteArray("NG,0\r\n"));
    EXPECT_EQ(sim.handle(QStringLiteral("D,0")).text(), QByteArray("NG,0\r\n"));
}

TEST_F(SimInstrumentTest, TesterSensorsAndClock)
{
    SimInstrument sim = make();
    // #,2 answers with 21 fields, echoing the number in field 1; for #,4 field 2 is empty.
    const QStringList tester = QString::fromLatin1(sim.handle(QStringLiteral("#,2")).text()).split(u',');
    EXPECT_EQ(tester.size(), 21);
    EXPECT_EQ(tester[1], QStringLiteral("2"));
    EXPECT_FALSE(tester[2].isEmpty());
    const QStringList missing = QString::fromLatin1(sim.handle(QStringLiteral("#,4")).text()).split(u',');
    EXPECT_TRUE(missing.value(2).isEmpty());

    // Pyranometer with constant 7: the reading gives the irradiance back.
    const QStringList c = QString::fromLatin1(sim.handle(QStringLiteral("C,0")).text()).split(u',');
    ASSERT_EQ(c.size(), 5);
    EXPECT_NEAR(NumericValue(c[3]) / 7.0 * 1000.0, 850.0, 50.0);
    EXPECT_NEAR(NumericValue(c[2]), 45.0, 2.0);

    // Seventeen digits are refused. With fifteen, the last six act as hours, minutes and seconds,
    // so 030405 plus 2 s of fake clock reads back as 030407.
    EXPECT_EQ(sim.handle(QStringLiteral("T,20250102003040506")).text(), QByteArray("NG,1\r\n"));
    EXPECT_EQ(sim.handle(QStringLiteral("T,202501020030405")).text(), QByteArray("OK,0\r\n"));
    clock.advance(2000);
    EXPECT_EQ(sim.handle(QStringLiteral("K,16")).text(), QByteArray("K,16,202501020030407\r\n"));
}

TEST_F(SimInstrumentTest, UploadAndErase)
{
    SimInstrument sim = make();
    // Each U line is kept as sent after "U,"; U,441,5 files the 440 lines under number 5, and E,5
    // then removes them.
    for (int j = 1; j <= 440; ++j)
        ASSERT_EQ(sim.handle(QStringLiteral("U,L%1,x,%1").arg(j)).text(), QByteArray("OK,0\r\n"));
    EXPECT_EQ(sim.handle(QStringLiteral("U,441,5")).text(), QByteArray("OK,0\r\n"));
    ASSERT_EQ(sim.uploadedNumbers(), QList<int>{5});
    EXPECT_EQ(sim.uploadedLines(5).size(), 440);
    EXPECT_EQ(sim.uploadedLines(5).last(), QStringLiteral("L440,x,440"));
    sim.handle(QStringLiteral("E,5"));
    EXPECT_TRUE(sim.uploadedNumbers().isEmpty());
    EXPECT_EQ(sim.handle(QStringLiteral("E,121")).text(), QByteArray("NG,1\r\n"));
}

TEST_F(SimInstrumentTest, Faults)
{
    {
        SimFaults f;
        f.silent = true;
        // silent produces no chunks at all, while ngHandshake answers the handshake with NG,0.
        EXPECT_TRUE(make(f).handle(QStringLiteral("J,1")).chunks.isEmpty());
    }
    {
        SimFaults f;
        f.ngHandshake = true;
        EXPECT_EQ(make(f).handle(QStringLiteral("J,1")).text(), QByteArray("NG,0\r\n"));
    }
    {
        // A refused start stores nothing, so D,0 still answers NG,0.
        SimFaults f;
        f.refuseStatus = 12;
        SimInstrument sim = make(f);
        EXPECT_EQ(sim.handle(QStringLiteral("M,1")).text(), QByteArray("NG,12\r\n"));
        EXPECT_EQ(sim.handle(QStringLiteral("D,0")).text(), QByteArray("NG,0\r\n"));
    }
    {
        SimFaults f;
        // With disagreeing versions, three V replies give three different values in field 1.
        f.disagreeingVersions = true;
        SimInstrument sim = make(f);
        QStringList mains;
        for (int k = 0; k < 3; ++k)
            mains << Field(QString::fromLatin1(sim.handle(QStringLiteral("V")).text()), 1);
        mains.removeDuplicates();
        EXPECT_EQ(mains.size(), 3);
    }
    // Builds a fresh instrument with one fault set by the lambda and returns its D,1 reply.
    const auto block = [this](auto set) {
        SimFaults f;
        set(f);
        SimInstrument sim = make(f);
        return sim.handle(QStringLiteral("D,1"));
    };
    // Stalling and disconnecting both stop before End; only the disconnect sets hangUp.
    const SimReply stalled = block([](SimFaults &f) { f.stallBlock = true; });
    EXPECT_FALSE(stalled.text().contains("End"));
    EXPECT_FALSE(stalled.hangUp);
    const SimReply dropped = block([](SimFaults &f) { f.disconnectInBlock = true; });
    EXPECT_FALSE(dropped.text().contains("End"));
    EXPECT_TRUE(dropped.hangUp);
    // The short block loses ten elements: End sits at index 430 and the split gives 432 parts.
    const QStringList shortened = elements(block([](SimFaults &f) { f.shortBlock = true; }));
    EXPECT_EQ(shortened.size(), 432);
    EXPECT_EQ(shortened[430], QStringLiteral("End"));
    EXPECT_TRUE(elements(block([](SimFaults &f) { f.ngInBlock = true; })).contains(QStringLiteral("NG,5")));
    EXPECT_TRUE(Field(elements(block([](SimFaults &f) { f.badDate = true; }))[1], 2).isEmpty());
    // Noise changes digits but keeps the text length and the line count.
    const QByteArray clean = block([](SimFaults &) {}).text();
    const QByteArray noisy = block([](SimFaults &f) { f.noise = 0.01; }).text();
    EXPECT_EQ(noisy.size(), clean.size());
    EXPECT_NE(noisy, clean);
    EXPECT_EQ(noisy.count('\n'), clean.count('\n'));
    {
        SimFaults f;
        // The offset adds 40 s to the time set: 143005 reads back as 143045 while the fake clock
        // stands still.
        f.clockOffsetSeconds = 40;
        SimInstrument sim = make(f);
        sim.handle(QStringLiteral("T,202605210143005"));
        EXPECT_EQ(sim.handle(QStringLiteral("K,16")).text(), QByteArray("K,16,202605210143045\r\n"));
    }
}

TEST_F(SimInstrumentTest, RecordsFromAFolderOfDataFiles)
{
    TempDir dir;
    SimInstrument source = make();
    QStringList lines = source.storedBlock(2);
    // The good file wraps stored block 2 in a header line and two trailing lines; only its block
    // lines must come back from D,1.
    dir.write(QStringLiteral("20260521140000002.vdf"),
              ("VT-27 Data File\r\n" + lines.join(QStringLiteral("\r\n")) + "\r\nLocate,Roof\r\nType,Mono\r\n").toLatin1());
    dir.write(QStringLiteral("broken.VDF"), "VT-27 Data File\r\nD00,Data No,1\r\n");
    dir.write(QStringLiteral("notes.txt"), "x");
    SimOptions o;
    o.dataFolder = dir.path();
    SimInstrument sim(o, clock);
    // Of three files only the readable data file is loaded, stored as number 1.
    EXPECT_EQ(sim.storedNumbers(), QList<int>{1});
    EXPECT_EQ(sim.handle(QStringLiteral("D,1")).text(), (lines.join(QStringLiteral("\r\n")) + "\r\n").toLatin1());
}

TEST_F(SimInstrumentTest, SameSeedSameRecords)
{
    // The same seed gives identical records, and seed 2 changes record 4.
    EXPECT_EQ(make().storedBlock(4), make().storedBlock(4));
    SimOptions other;
    other.seed = 2;
    EXPECT_NE(SimInstrument(other, clock).storedBlock(4), make().storedBlock(4));
}

TEST(SimOverScriptedPort, ConnectReadsTheSimulatorsVersions)
{
    LinkFixture f;
    SimOptions o;
    SimInstrument sim(o, f.clock);
    AttachSimulator(f.port, sim);
    ASSERT_TRUE(Connect(f.link, f.view));
    EXPECT_EQ(f.view.main, QStringLiteral("2.10"));
    EXPECT_EQ(f.view.sensor, QStringLiteral("1.02")) << "shown without the line end";
    f.link.SendAndWait(QStringLiteral("B,3"));
    // The raw reply fields keep CRLF on the last field, while the view's versions have it removed.
    EXPECT_EQ(f.link.ReplyFields()[2], QStringLiteral("1.630000\r\n"));
}

}  // namespace

TEST_F(SimInstrumentTest, ADayOfOneModuleSpansTheScheduleWithItsTrueModule)
{
    SimOptions o;
    // A day of 41 records from a module with Rs 0.5; the asserts below show irradiance 200 to 1100
    // and temperature 15 to 65 across them.
    o.day.records = 41;
    o.day.module.rs = 0.5;
    SimInstrument sim(o, clock);
    ASSERT_EQ(sim.storedNumbers().size(), 41);
    // The low marks start high and the high marks at zero, so the first record sets all four.
    double gLow = 1e9, gHigh = 0, tLow = 1e9, tHigh = 0;
    for (int n : sim.storedNumbers()) {
        const QStringList block = sim.storedBlock(n);
        ASSERT_EQ(block.size(), kBlockLines);
        const double g = Value(block, 19), t = Value(block, 20);
        gLow = std::min(gLow, g), gHigh = std::max(gHigh, g), tLow = std::min(tLow, t), tHigh = std::max(tHigh, t);
        // The module's Rs shapes the curve, but each record still reports 0 in elements 35 and 36.
        EXPECT_EQ(Value(block, 35), 0.0) << "records carry Rs 0";
        EXPECT_EQ(Value(block, 36), 0.0) << "and Kappa 0";
    }
    EXPECT_EQ(gLow, 200.0);
    EXPECT_EQ(gHigh, 1100.0);
    EXPECT_EQ(tLow, 15.0);
    EXPECT_EQ(tHigh, 65.0);
    // The curve is the true module's: a larger Rs gives less power.
    SimOptions defaults = o;
    defaults.day.module.rs = 0.35;
    SimInstrument other(defaults, clock);
    EXPECT_LT(Value(sim.storedBlock(21), 14), Value(other.storedBlock(21), 14));

    // Noise moves the readings, the same way for the same seed.
    o.day.noise = 0.002;
    // Both are built from the same options and seed, so their noise must match.
    SimInstrument noisy(o, clock), again(o, clock);
    EXPECT_NE(noisy.storedBlock(5), sim.storedBlock(5));
    EXPECT_EQ(noisy.storedBlock(5), again.storedBlock(5));
}
