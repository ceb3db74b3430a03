// The correction procedures of the analysis, the maximum power of a curve and
// the estimation's answers where the records cannot settle a parameter.

#include "analysis/AnalysisTable.h"
#include "analysis/StcEstimation.h"
#include "data/DataFile.h"
#include "device/Clock.h"
#include "sim/SimInstrument.h"
#include "support/DataFileFixture.h"
#include "support/SimDayFiles.h"
#include "support/TempDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

// Feeds the raw bytes of each point's current and voltage doubles into SHA-256. Any changed bit
// changes the digest, which also depends on the machine's byte order and double layout.
QByteArray CurveDigest(const Curve &curve)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int i = 0; i < kCurvePointCount; ++i) {
        const double pair[2] = {curve[i].Current, curve[i].Voltage};
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(pair), sizeof pair));
    }
    return hash.result().toHex();
}

// memcmp compares bit patterns, unlike ==, so -0.0 and 0.0 differ and identical NaNs match.
bool SameBits(const Curve &a, const Curve &b)
{
    for (int i = 0; i < kCurvePointCount; ++i)
        if (std::memcmp(&a[i].Current, &b[i].Current, sizeof(double)) != 0
            || std::memcmp(&a[i].Voltage, &b[i].Voltage, sizeof(double)) != 0)
            return false;
    return true;
}

// A record of a straight curve from (0 V, 5 A) towards (39.9 V, 0 A).
MeasurementRecord Straight(double g1, double t1, int ns = 1, int np = 1)
{
    MeasurementRecord r;
    // Each pair holds the measured value first and the STC target second. The targets 1000 and 25
    // are the references the expected formulas below use.
    r.Characteristics[Er] = {g1, 1000.0};
    r.Characteristics[T] = {t1, 25.0};
    r.Characteristics[Isc].Measured = 5.0;
    r.Characteristics[Voc].Measured = 40.0;
    r.SeriesCount = std::int16_t(ns);
    r.ParallelCount = std::int16_t(np);
    // Point i is at 5 - 0.0125 i amperes and 0.1 i volts, so point 200 is (2.5 A, 20 V).
    for (int i = 0; i < kCurvePointCount; ++i)
        r.RawCurve[i] = {5.0 - i * 0.0125, i * 0.1, 0.0};
    return r;
}

// Records of the simulator's module (its parameters are the truth, Rs 0.35)
// at the given conditions, loaded back from data files.
std::vector<MeasurementRecord> SimRecords(const QString &folder, const std::vector<std::pair<double, double>> &conditions)
{
    FakeClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    SimOptions options;
    options.storedRecords = 0;
    SimInstrument sim(options, clock);
    std::vector<MeasurementRecord> records;
    int n = 0;
    for (const auto &[g, t] : conditions) {
        ++n;
        // Record n is stamped n minutes after the fixed start and written as rn.VDF. File names
        // restart at r1 on each call, so a second call on the same folder overwrites the first
        // call's files after they have been loaded.
        const QStringList lines = sim.makeBlock(n, clock.now().addSecs(60 * n), g, t, 20.0);
        const QString path = QDir(folder).filePath(QStringLiteral("r%1.VDF").arg(n));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(DataFileBytesFromLines(lines, QStringLiteral("Site"), QStringLiteral("Type")));
        file.close();
        MeasurementRecord r;
        // Loading the file back gives records exactly as the data-file loader produces them.
        EXPECT_TRUE(LoadDataFile(path, r));
        records.push_back(r);
    }
    return records;
}

}  // namespace

// The digests of the STC curves as the loading conversion gave them before
// procedure 1 and the loading shared one implementation.
TEST(StcProcedures, ProcedureOneIsTheLoadingConversionBitForBit)
{
    // Each pair names a data file under the test source folder and the expected SHA-256 hex digest
    // of its loaded STC curve.
    const std::pair<const char *, const char *> golden[] = {
        {"data/20130521143005007.VDF", "7b04f292e483b321232d5a2804d24c29c3a51f9e933c8b042daa5ba261070e3f"},
        {"data/20130521151000008.VDF", "d7b8b9774974cec1305657590f7a1b8391dbbd7bbaf189107667e05cca07ceb6"},
        {"data/20130522100000009.VDF", "3acdb447b01df3ea393eb5170246b7be5175ce8989e31f6db1fd068e8af7cd79"},
        {"data/stc/20140101080000001.VDF", "bb7b57cb0d38d62272fb92e8f2d836c76a5b366e2d74be35da61d33a38389413"},
        {"data/stc/20140101120000002.VDF", "ac9408f17350b7c8746b164d4b4bca5d37cfceeb1efcf8682467dbfbf226b2b5"},
        {"data/stc/20140101130000003.VDF", "5f8022b93b0490f4da077f0b3caafdbafb02d6415c0eee1014093cc8f2767b54"},
        {"data/stc/20140101140000004.VDF", "56a43ef88ddfcd0f56f7dd973312c0e73d62f59655c01d7b4e59aaa3be8b3fb6"},
        {"data/stc/20140101150000005.VDF", "7a89b924cbdb8b391b400fc020c1bf287d38cabefe7d6fb95597dabb9d4f7645"},
    };
    for (const auto &[name, digest] : golden) {
        MeasurementRecord r;
        ASSERT_TRUE(LoadDataFile(QStringLiteral(VT27_SOURCE_DIR "/tests/") + QLatin1String(name), r)) << name;
        EXPECT_EQ(CurveDigest(r.StcCurve), QByteArray(digest)) << name;
        // Procedure 1, with parameters taken from the record itself, must reproduce the loaded STC
        // curve bit for bit.
        const Curve p1 = ConvertRecord(r, ParametersFromRecord(r, StcProcedure::One, r));
        EXPECT_TRUE(SameBits(p1, r.StcCurve)) << name;
    }
    TempDir dir;
    // The same must hold for 12 noisy simulated records, each passed alone to the multi-record
    // parameter helper.
    for (const MeasurementRecord &r : LoadAnalysisRecords(WriteSimDayFiles(dir.path(), 12, 0.001).paths).records)
        EXPECT_TRUE(SameBits(ConvertRecord(r, ParametersFromRecords({r}, StcProcedure::One)), r.StcCurve));
}

// Straight(500, 25) against a target of 1000 doubles the current in procedure 2. The voltage
// shifts by 40 × a × ln 2 minus Rs' times the rise in current. The 0.06 is the voltage factor that
// two leaves at its default.
TEST(StcProcedures, ProceduresTwoAndFourMoveEveryPointByTheirFormulas)
{
    struct Case {
        const char *what;
        MeasurementRecord record;
        ProcedureParameters p;
        // Expected current and voltage of a point from its measured values.
        std::function<std::pair<double, double>(double i1, double v1)> expected;
    };
    ProcedureParameters two;
    two.procedure = StcProcedure::Two;
    two.alphaRel = 0.0005;
    two.betaRel = -0.003;
    two.rs = 0.4;
    two.kappa = 0.002;
    ProcedureParameters four;
    four.procedure = StcProcedure::Four;
    four.alpha = 0.004;
    four.rs = 0.5;
    four.cellsPerModule = 36;
    // At 45 against 25, ΔT is -20. Procedure 2 scales the current by 1 - 0.0005 × 20 = 0.99 and
    // adds 40 × 0.06 = 2.4 V. Procedure 4 adds 5 × (1000 / 500 - 1) = 5 A, takes 0.5 × 5 V off,
    // and scales alpha by parallel and 1.232 × cells by series.
    const Case cases[] = {
        {"2: irradiance", Straight(500, 25), two,
         [](double i1, double v1) { return std::pair{2 * i1, v1 + 40 * 0.06 * std::log(2.0) - 0.4 * i1}; }},
        {"2: temperature", Straight(1000, 45), two,
         [](double i1, double v1) {
             const double i2 = i1 * (1 - 0.0005 * 20);
             return std::pair{i2, v1 + 40 * (-0.003 * -20) - 0.4 * (i2 - i1) - 0.002 * i2 * -20};
         }},
        {"2: Rs' scaled by 3 in series over 2 in parallel", Straight(500, 25, 3, 2), two,
         [](double i1, double v1) { return std::pair{2 * i1, v1 + 40 * 0.06 * std::log(2.0) - 0.4 * 1.5 * i1}; }},
        {"4: irradiance", Straight(500, 25), four,
         [](double i1, double v1) { return std::pair{i1 + 5, v1 - 0.5 * 5}; }},
        {"4: temperature", Straight(1000, 45), four,
         [](double i1, double v1) {
             return std::pair{i1 + 0.004 * -20, v1 + -20 / (45 + 273.15) * (v1 - 1.232 * 36)};
         }},
        {"4: counts", Straight(1000, 45, 2, 3), four,
         [](double i1, double v1) {
             return std::pair{i1 + 0.004 * 3 * -20, v1 + -20 / (45 + 273.15) * (v1 - 1.232 * 36 * 2)};
         }},
    };
    for (const Case &c : cases) {
        // The expected formulas for the count cases hold only when p carries the record's series
        // and parallel counts.
        ProcedureParameters p = c.p;
        p.series = c.record.SeriesCount;
        p.parallel = c.record.ParallelCount;
        const Curve out = ConvertRecord(c.record, p);
        // Checks the first point, one inside the curve and the last counted point, each to 1e-12.
        for (int i : {0, 123, 399}) {
            const auto [i2, v2] = c.expected(c.record.RawCurve[i].Current, c.record.RawCurve[i].Voltage);
            EXPECT_NEAR(out[i].Current, i2, 1e-12) << c.what << " point " << i;
            EXPECT_NEAR(out[i].Voltage, v2, 1e-12) << c.what << " point " << i;
        }
        // Index 400 lies past the counted points and must keep zero current in every case.
        EXPECT_EQ(out[400].Current, 0.0);
    }
    // At zero current procedure 2 moves the voltage by its shift alone.
    EXPECT_NEAR(Procedure2OpenCircuitVoltage(Straight(500, 25), two), 40 + 40 * 0.06 * std::log(2.0), 1e-12);
    EXPECT_NEAR(Procedure2OpenCircuitVoltage(Straight(1000, 45), two), 40 + 40 * (-0.003 * -20), 1e-12);
    EXPECT_TRUE(std::isnan(Procedure2OpenCircuitVoltage(Straight(0, 25), two)));
    // No irradiance measured: every point is (0, 0), as on loading.
    for (ProcedureParameters p : {two, four}) {
        const Curve out = ConvertRecord(Straight(0, 25), p);
        for (int i = 0; i < kCurvePointCount; ++i)
            ASSERT_TRUE(out[i].Current == 0.0 && out[i].Voltage == 0.0) << int(p.procedure) << " point " << i;
    }
}

TEST(StcProcedures, MaximumPowerIsTheVertexAroundTheBestPoint)
{
    // P(V) = 100 - (V - 20.03)^2 / 4 sampled every 0.1 V: the peak lies
    // between samples.
    Curve c{};
    for (int i = 0; i < kCurvePointCount; ++i) {
        const double v = 0.05 + 0.1 * i;
        const double p = 100.0 - (v - 20.03) * (v - 20.03) / 4;
        c[i] = {p / v, v, 0.0};
    }
    // The best sample is at 20.05 V. Because P is exactly quadratic in V, a parabola through that
    // sample and its two neighbours recovers the peak of 100.
    EXPECT_NEAR(CurveMaxPower(c), 100.0, 1e-9);
    // One wild sample beside the peak does not become the answer.
    Curve noisy = c;
    // Point 201, at 20.15 V, goes from about 99.996 W to about 100.996 W. The answer must stay
    // below 100.5, so the raw sample's power is not returned.
    noisy[201].Current *= 1.01;
    EXPECT_LT(CurveMaxPower(noisy), 100.5);
    // An all-zero curve gives zero power.
    EXPECT_EQ(CurveMaxPower(Curve{}), 0.0);
    // Best point at the end of the curve: its own power.
    Curve rising{};
    for (int i = 0; i < kCurvePointCount; ++i)
        rising[i] = {1.0, double(i), 0.0};
    // Power at point i is i, so the best point is the last counted one, 399, which has no
    // following neighbour to fit a vertex through.
    EXPECT_EQ(CurveMaxPower(rising), 399.0);
}

TEST(StcEstimation, SaysWhatTheRecordsCannotDetermine)
{
    TempDir dir;
    // Records near 800 at four temperatures leave only temperature varying; records near 40 at
    // four irradiances leave only irradiance varying.
    const auto oneIrradiance = SimRecords(dir.path(), {{800, 20}, {805, 35}, {798, 50}, {802, 62}});
    const auto oneTemperature = SimRecords(dir.path(), {{300, 40}, {550, 40.5}, {800, 39.5}, {1050, 40}});
    ProcedureParameters start = ParametersFromRecords(oneIrradiance, StcProcedure::One);
    start.rs = 0.0;

    // Records at one irradiance cannot settle rs, which keeps its start value, but all four of
    // them settle kappa.
    EstimationResult e = EstimateParameters(oneIrradiance, start);
    EXPECT_FALSE(e.rs.determined());
    EXPECT_EQ(e.rs.why, Undetermined::OneIrradiance);
    EXPECT_EQ(e.parameters.rs, 0.0) << "the start value stays";
    EXPECT_TRUE(e.kappa.determined());
    EXPECT_EQ(e.kappa.method, EstimateMethod::StandardRule);
    EXPECT_EQ(e.kappa.records, 4);

    // Records at one temperature settle rs, near the simulator's 0.35, but cannot settle kappa.
    e = EstimateParameters(oneTemperature, start);
    EXPECT_FALSE(e.kappa.determined());
    EXPECT_EQ(e.kappa.why, Undetermined::OneTemperature);
    ASSERT_TRUE(e.rs.determined());
    EXPECT_EQ(e.rs.method, EstimateMethod::StandardRule);
    EXPECT_NEAR(e.rs.value, 0.35, 0.03) << "the module's true Rs";
    EXPECT_LT(e.spreadAfter, e.spreadBefore / 5);

    // Two records are too few for both rs and kappa.
    e = EstimateParameters({oneTemperature[0], oneTemperature[3]}, start);
    EXPECT_EQ(e.rs.why, Undetermined::TooFewRecords);
    EXPECT_EQ(e.kappa.why, Undetermined::TooFewRecords);

    start.procedure = StcProcedure::Four;
    // Procedure 4 still estimates rs but reports kappa as not part of it.
    e = EstimateParameters(oneTemperature, start);
    EXPECT_TRUE(e.rs.determined());
    EXPECT_EQ(e.kappa.why, Undetermined::NotInProcedure);

    // Procedure 2's irradiance correction factor a of Voc: from the records
    // at one temperature, where it makes their Voc agree when translated in
    // irradiance alone; not from records at one irradiance, which leave it as
    // it was.
    const auto vocSpread = [](std::vector<MeasurementRecord> records, const ProcedureParameters &p) {
        // Setting each STC temperature to 40, about the measured one, makes the Voc translation
        // depend on irradiance alone. The relative spread of those Voc values measures how well a
        // fits.
        std::vector<double> voc;
        for (MeasurementRecord &r : records) {
            r.Characteristics[T].Stc = 40.0;
            voc.push_back(Procedure2OpenCircuitVoltage(r, p));
        }
        return RelativeSpread(voc);
    };
    start = ParametersFromRecords(oneTemperature, StcProcedure::Two);
    start.rs = 0.0;
    // Starting a at 0.1 makes a successful estimate visibly move it.
    start.voltageFactor = 0.1;
    e = EstimateParameters(oneIrradiance, start);
    EXPECT_FALSE(e.voltageFactor.determined());
    EXPECT_EQ(e.voltageFactor.why, Undetermined::OneIrradiance);
    EXPECT_EQ(e.parameters.voltageFactor, 0.1);
    EXPECT_TRUE(e.kappa.determined());
    e = EstimateParameters(oneTemperature, start);
    ASSERT_TRUE(e.voltageFactor.determined());
    EXPECT_EQ(e.voltageFactor.method, EstimateMethod::StandardRule);
    EXPECT_EQ(e.voltageFactor.records, 4);
    EXPECT_EQ(e.parameters.voltageFactor, e.voltageFactor.value);
    // The module's n Ns kT/q over its Voc at 40 degC is about 0.055.
    EXPECT_NEAR(e.voltageFactor.value, 0.057, 0.006);
    EXPECT_LT(vocSpread(oneTemperature, e.parameters), vocSpread(oneTemperature, start) / 5);
    EXPECT_TRUE(e.rs.determined());
    start.procedure = StcProcedure::One;
    // Procedure 1 reports the voltage factor as not part of it.
    EXPECT_EQ(EstimateParameters(oneTemperature, start).voltageFactor.why, Undetermined::NotInProcedure);

    // A record without irradiance carries no weight.
    std::vector<MeasurementRecord> withDark = oneTemperature;
    // The dark record is appended last, so used.back() is its flag, and only the four lit records
    // count.
    withDark.push_back(Straight(0, 40));
    start.procedure = StcProcedure::One;
    e = EstimateParameters(withDark, start);
    EXPECT_EQ(e.recordsUsed, 4);
    EXPECT_FALSE(e.used.back());
}
