/*
 * Answers the instrument's text commands as a simulated instrument. handle() dispatches on the
 * command prefix, and each handler returns a SimReply of timed byte chunks plus a flag, built by
 * reply() or blockReply(), which apply the configured faults. Shared state lives in several
 * members: m_params, the parameter texts by index; m_stored, measurement records by number, whose
 * blocks are built lazily; tester lines; uploads with their line buffer; and a clock offset. One
 * engine, m_random, feeds every random draw except block noise, so values depend on the order of
 * commands.
 */
#include "sim/SimInstrument.h"

#include "common/Conventions.h"
#include "sim/SimDay.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace vt27 {

namespace {

const QByteArray kCrLf = "\r\n";

// Parameters 1 and 2 hold an index into these tables; P commands take the range value itself and
// store its index.
const std::array<int, 3> kVoltageRanges = {1000, 600, 100};
const std::array<int, 3> kCurrentRanges = {30, 10, 2};
const std::array<const char *, 9> kValueLabels = {"Isc", "Voc", "Pm", "Ipm", "Vpm", "Eta", "FF", "Er", "T"};
// The decimal places for each result, paired by position with kValueLabels.
const std::array<int, 9> kValueDecimals = {4, 3, 3, 4, 3, 2, 4, 1, 1};

QString Label(const char *code, int index, const QString &name, const QString &value)
{
    // For example, Label("D", 4, "V Range", "600") gives "D04,V Range,600".
    return QStringLiteral("%1%2,%3,%4").arg(QLatin1String(code)).arg(index, 2, 10, QLatin1Char('0')).arg(name, value);
}

int RangeIndex(const std::array<int, 3> &ranges, double value)
{
    // Matching within 1e-9 lets "600.0" select index 1.
    for (int i = 0; i < 3; ++i)
        if (std::abs(value - ranges[size_t(i)]) < 1e-9)
            return i;
    return -1;
}

// The smallest range that holds the value.
int AutoRange(const std::array<int, 3> &ranges, double value)
{
    // Starting from the first range means a value above every range keeps it: 80 gives 100, and
    // both 700 and 1200 give 1000.
    int chosen = ranges[0];
    for (int r : ranges)
        if (value <= r)
            chosen = std::min(chosen, r);
    return chosen;
}

}  // namespace

QByteArray SimReply::text() const
{
    QByteArray all;
    for (const SimChunk &c : chunks)
        all += c.bytes;
    return all;
}

SimInstrument::SimInstrument(SimOptions options, const Clock &clock)
    : m_options(std::move(options)), m_clock(clock), m_random(m_options.seed)
{
    // Defaults as text, in the form B commands return them; index 12 is the PV name.
    m_params = {{0, "0"},         {1, "0"},        {2, "0"},         {3, "1.630000"},
                {4, "0.004500"},  {5, "-0.125000"}, {6, "0.350000"},  {7, "0.000000"},
                {8, "0"},         {9, "7.000000"}, {10, "0"},        {11, "0"},
                {12, "SIM-PV1"},  {13, "1"},        {14, "1"},        {15, "1"}};
    // Exactly one record source is used: a data folder wins over a day, and a day over random
    // records.
    if (!m_options.dataFolder.isEmpty())
        loadRecords(m_options.dataFolder);
    else if (m_options.day.records > 0)
        generateDay();
    else
        generateRecords();
}

QDateTime SimInstrument::instrumentTime() const
{
    // Host time plus the offset set by a T command.
    return m_clock.now().addMSecs(m_clockOffsetMs);
}

SimDevice SimInstrument::device() const
{
    return DeviceOf(m_params);
}

QStringList SimInstrument::makeBlock(int dataNumber, const QDateTime &when, double irradiance,
                                     double temperature, double airTemperature) const
{
    return MakeBlock(m_params, dataNumber, when, irradiance, temperature, airTemperature);
}

QStringList SimInstrument::storedBlock(int number) const
{
    const auto it = m_stored.constFind(number);
    if (it == m_stored.constEnd())
        return {};
    // Generated records start without lines, and the block is built on the first request and
    // cached. Day records get noise seeded by seed*1000 + data number, so each is repeatable and
    // differs from the others.
    if (it->lines.isEmpty()) {
        SimTruth truth;
        if (it->dayRecord)
            truth = {&m_options.day.module, m_options.day.noise, m_options.seed * 1000u + quint32(it->dataNumber)};
        it->lines = MakeBlock(it->params, it->dataNumber, it->when, it->irradiance, it->temperature,
                              it->airTemperature, truth);
    }
    return it->lines;
}

SimDevice SimInstrument::DeviceOf(const QMap<int, QString> &params)
{
    SimDevice d;
    d.area = NumericValue(params.value(3));
    d.alpha = NumericValue(params.value(4));
    d.beta = NumericValue(params.value(5));
    d.rs = NumericValue(params.value(6));
    d.kappa = NumericValue(params.value(7));
    // Series and parallel counts are rounded and held at 1 or more.
    d.series = std::max(1, RoundToInt32(NumericValue(params.value(13))));
    d.parallel = std::max(1, RoundToInt32(NumericValue(params.value(14))));
    return d;
}

QStringList SimInstrument::MakeBlock(const QMap<int, QString> &params, int dataNumber, const QDateTime &when,
                                     double irradiance, double temperature, double airTemperature,
                                     const SimTruth &truth)
{
    const SimDevice dev = DeviceOf(params);
    // A truth module replaces the electrical model, but the wiring always follows the parameters.
    SimDevice module = truth.module ? *truth.module : dev;
    module.series = dev.series;
    module.parallel = dev.parallel;
    SimCurve curve = SimulateCurve(module, irradiance, temperature);
    // Readings with noise: every sample, and the sensors.
    std::mt19937 random(truth.noiseSeed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double noise = std::max(0.0, truth.noise);
    if (noise > 0.0) {
        for (SimPoint &p : curve) {
            p.voltage *= 1.0 + noise * gauss(random);
            p.current *= 1.0 + noise * gauss(random);
        }
        irradiance *= 1.0 + noise * gauss(random);
        // Scaled by 50: a noise of 0.01 gives a temperature spread of 0.5 degC.
        temperature += 50.0 * noise * gauss(random);
    }
    // The instrument measures in millivolts and milliamperes.
    for (SimPoint &p : curve) {
        // Rounds half to even to whole millivolts and milliamperes.
        p.voltage = RoundHalfEven(p.voltage * 1000.0) / 1000.0;
        p.current = RoundHalfEven(p.current * 1000.0) / 1000.0;
    }
    const auto measured = CurveCharacteristics(curve, irradiance, temperature, dev.area);
    // The curve is converted to 1000 W/m^2 and 25 degC using the measured first result, Isc by
    // label order.
    const SimCurve stcCurve = ConvertCurve(curve, dev, measured[0], irradiance, temperature, 1000.0, 25.0);
    const auto stc = CurveCharacteristics(stcCurve, 1000.0, 25.0, dev.area);

    const bool manual = NumericValue(params.value(0)) != 0;
    const int vIndex = std::clamp(RoundToInt32(NumericValue(params.value(1))), 0, 2);
    const int iIndex = std::clamp(RoundToInt32(NumericValue(params.value(2))), 0, 2);
    // Automatic ranges use Voc (result 1) and Isc (result 0).
    const int vRange = manual ? kVoltageRanges[size_t(vIndex)] : AutoRange(kVoltageRanges, measured[1]);
    const int iRange = manual ? kCurrentRanges[size_t(iIndex)] : AutoRange(kCurrentRanges, measured[0]);
    const bool referenceCell = NumericValue(params.value(8)) != 0;
    // 4 for a reference cell plus 1 when parameter 15 is set; both give 5.
    const int sensorFlags = (referenceCell ? 4 : 0) + (NumericValue(params.value(15)) != 0 ? 1 : 0);

    QStringList lines;
    lines << Label("D", 0, "Data No", QString::number(dataNumber))
          << Label("D", 1, "Date", FormatDateFixed(when.date()))
          << Label("D", 2, "Time", FormatTimeFixed(when.time()))
          << Label("D", 3, "PV Name", params.value(12))
          << Label("D", 4, "V Range", QString::number(vRange))
          << Label("D", 5, "I Range", QString::number(iRange))
          << Label("D", 6, "Sensor", QString::number(sensorFlags))
          << Label("D", 7, "Sweep", QString::number(200))
          << Label("D", 8, "V Scale", "1") << Label("D", 9, "V Ch", "0")
          << Label("D", 10, "I Scale", "1") << Label("D", 11, "I Ch", "0");
    // Measured results fill lines M12 to M20, and STC results fill S21 to S29 with "0" appended to
    // the name, such as "S21,Isc0,...".
    for (int k = 0; k < 9; ++k)
        lines << Label("M", 12 + k, QLatin1String(kValueLabels[size_t(k)]),
                       FormatFixed(measured[size_t(k)], kValueDecimals[size_t(k)]));
    for (int k = 0; k < 9; ++k)
        lines << Label("S", 21 + k, QLatin1String(kValueLabels[size_t(k)]) + u'0',
                       FormatFixed(stc[size_t(k)], kValueDecimals[size_t(k)]));
    lines << Label("D", 30, "Air Temp", FormatFixed(airTemperature, 1))
          << Label("D", 31, "Er Cal", params.value(9))
          << Label("D", 32, "Area", params.value(3))
          << Label("D", 33, "Alpha", params.value(4))
          << Label("D", 34, "Beta", params.value(5))
          << Label("D", 35, "Rs", params.value(6))
          << Label("D", 36, "Kappa", params.value(7))
          << Label("D", 37, "Series", QString::number(dev.series))
          << Label("D", 38, "Parallel", QString::number(dev.parallel))
          << QStringLiteral("No,V(mV),I(mA)");
    // Rows are numbered 001 upward, in mV and mA.
    for (int i = 0; i < kSimCurvePoints; ++i) {
        const SimPoint &p = curve[size_t(i)];
        lines << QStringLiteral("%1,%2,%3")
                     .arg(i + 1, 3, 10, QLatin1Char('0'))
                     .arg(RoundToInt32(p.voltage * 1000.0))
                     .arg(RoundToInt32(p.current * 1000.0));
    }
    lines << QStringLiteral("End");
    return lines;
}

void SimInstrument::generateRecords()
{
    std::uniform_real_distribution<double> irr(150.0, 1050.0);
    std::uniform_real_distribution<double> temp(15.0, 60.0);
    std::uniform_real_distribution<double> air(5.0, 35.0);
    const QDateTime now = instrumentTime();
    // The base is cut to the minute; with count 3, records 1 to 3 fall 90, 60 and 30 minutes
    // before it.
    const QDateTime base(now.date(), QTime(now.time().hour(), now.time().minute()));
    const int count = std::clamp(m_options.storedRecords, 0, kSimMaxRecords);
    for (int n = 1; n <= count; ++n) {
        const QDateTime when = base.addSecs(-qint64(count - n + 1) * 1800);
        const double g = irr(m_random);
        const double t = temp(m_random);
        // The parameters are copied now, so later P commands do not change these records.
        m_stored[n] = StoredRecord{m_params, n, when, g, t, air(m_random), {}};
    }
    const int testers = std::clamp(m_options.testerRecords, 0, kSimMaxTesterRecords);
    for (int n = 1; n <= testers; ++n) {
        const QDateTime when = base.addSecs(-qint64(testers - n + 1) * 600);
        QStringList f{QStringLiteral("#"), QString::number(n), FormatDateFixed(when.date()),
                      FormatTimeFixed(when.time()), QStringLiteral("TP%1").arg(n, 2, 10, QLatin1Char('0')),
                      QStringLiteral("30"), QStringLiteral("180"), QStringLiteral("250.0"),
                      m_params.value(9), FormatFixed(230.0 + n, 1)};
        // Of the 11 reading fields, 5 + n % 7 are filled and the rest are "0"; n = 3 gives 8.
        const int readings = 5 + n % 7;
        for (int k = 0; k < 11; ++k)
            f << (k < readings ? FormatFixed(irr(m_random) * 0.2 + 800.0, 1) : QStringLiteral("0"));
        m_testers[n] = f.join(u',');
    }
}

void SimInstrument::generateDay()
{
    // The records carry the instrument's parameters; a user who does not
    // know Rs and Kappa leaves them at 0.
    m_params[6] = QStringLiteral("0.000000");
    m_params[7] = QStringLiteral("0.000000");
    std::uniform_real_distribution<double> air(-1.0, 1.0);
    // The day simulated is yesterday on the instrument clock.
    const QDate day = instrumentTime().date().addDays(-1);
    const auto schedule = SimDaySchedule(std::min(m_options.day.records, kSimMaxRecords));
    int n = 0;
    for (const SimDaySlot &slot : schedule) {
        ++n;
        StoredRecord record{m_params, n, QDateTime(day, slot.time), slot.irradiance, slot.temperature,
                            slot.temperature - 0.03 * slot.irradiance + air(m_random), {}};
        record.dayRecord = true;
        m_stored[n] = record;
    }
}

void SimInstrument::loadRecords(const QString &folder)
{
    QDir dir(folder);
    // removeDuplicates covers file systems that list one file under both patterns; records are
    // numbered in name order.
    QStringList names = dir.entryList(QStringList{QStringLiteral("*.vdf"), QStringLiteral("*.VDF")},
                                      QDir::Files, QDir::Name);
    names.removeDuplicates();
    int number = 0;
    for (const QString &name : names) {
        if (number >= kSimMaxRecords)
            break;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Latin-1 maps every byte, so no file fails to decode; CRs are stripped to compare lines.
        QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n');
        for (QString &l : lines)
            if (l.endsWith(u'\r'))
                l.chop(1);
        // The file needs a header line followed by kBlockLines block lines; the last line is
        // forced to "End".
        if (lines.size() < kBlockLines + 1 || lines[0] != QStringLiteral("VT-27 Data File"))
            continue;
        QStringList block = lines.mid(1, kBlockLines);
        block.last() = QStringLiteral("End");
        StoredRecord record;
        record.lines = block;
        m_stored[++number] = record;
    }
}

QByteArray SimInstrument::garble(QByteArray bytes)
{
    // noise is the chance per byte of replacement by a printable character; CR and LF are kept, so
    // line breaks survive.
    if (m_options.faults.noise <= 0)
        return bytes;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<int> printable(33, 126);
    for (char &c : bytes)
        if (c != '\r' && c != '\n' && chance(m_random) < m_options.faults.noise)
            c = char(printable(m_random));
    return bytes;
}

SimReply SimInstrument::reply(const QString &text)
{
    // A plain reply is one undelayed chunk with the flag false.
    return SimReply{{SimChunk{0, garble(text.toLatin1() + kCrLf)}}, false};
}

SimReply SimInstrument::blockReply(const QStringList &source)
{
    QStringList lines = source;
    const SimFaults &f = m_options.faults;
    if (f.badDate && lines.size() > 1)
        lines[1] = Label("D", 1, "Date", QString());
    if (f.ngInBlock && lines.size() > 200)
        lines[200] = QStringLiteral("NG,5");
    if (f.shortBlock && lines.size() > 120)
        lines.remove(100, 10);
    const QByteArray bytes = garble(lines.join(QStringLiteral("\r\n")).toLatin1() + kCrLf);
    // A stall or a disconnect sends only the first half; only a disconnect sets the flag.
    if (f.stallBlock || f.disconnectInBlock)
        return SimReply{{SimChunk{0, bytes.left(bytes.size() / 2)}}, f.disconnectInBlock};
    return SimReply{{SimChunk{0, bytes}}, false};
}

SimReply SimInstrument::handle(const QString &command)
{
    // Silence is a reply with no chunks.
    if (m_options.faults.silent)
        return {};
    const QString cmd = command.trimmed();
    if (cmd == QStringLiteral("J,1"))
        return reply(m_options.faults.ngHandshake ? QStringLiteral("NG,0") : QStringLiteral("OK,0"));
    if (cmd == QStringLiteral("V")) {
        QString main = m_options.mainVersion;
        if (m_options.faults.disagreeingVersions)
            main = QStringLiteral("Ver2.1%1").arg(m_versionReads % 3);
        ++m_versionReads;
        return reply(QStringLiteral("V,%1,%2").arg(main, m_options.sensorVersion));
    }
    if (cmd.startsWith(QStringLiteral("P,")))
        return setParameter(cmd);
    if (cmd.startsWith(QStringLiteral("B,")))
        return readParameter(cmd);
    if (cmd == QStringLiteral("M,1"))
        return measure();
    if (cmd.startsWith(QStringLiteral("D,"))) {
        bool ok = false;
        const int n = cmd.mid(2).toInt(&ok);
        // D,0 returns the last measurement and D,n returns record n; anything else gives NG,0.
        if (ok && n == 0 && !m_lastMeasurement.isEmpty())
            return blockReply(m_lastMeasurement);
        if (ok && n > 0 && m_stored.contains(n))
            return blockReply(storedBlock(n));
        return reply(QStringLiteral("NG,0"));
    }
    if (cmd.startsWith(QStringLiteral("#,")))
        return testerRecord(cmd);
    if (cmd == QStringLiteral("C,0"))
        return sensors();
    if (cmd.startsWith(QStringLiteral("T,")))
        return setClock(cmd);
    if (cmd == QStringLiteral("K,16"))
        return reply(QStringLiteral("K,16,") + instrumentTime().toString(QStringLiteral("yyyyMMdd0HHmmss")));
    // The untrimmed command is passed on, so an uploaded line keeps the blanks that trimmed()
    // would remove.
    if (command.startsWith(QStringLiteral("U,")))
        return upload(command);
    if (cmd.startsWith(QStringLiteral("E,")))
        return erase(cmd);
    if (cmd == QStringLiteral("X")) {
        // Uploads and tester records survive X.
        m_stored.clear();
        m_lastMeasurement.clear();
        return reply(QStringLiteral("OK,0"));
    }
    return reply(QStringLiteral("NG,9"));
}

SimReply SimInstrument::setParameter(const QString &command)
{
    // The index is the text between "P," and the second comma.
    const qsizetype second = command.indexOf(u',', 2);
    bool ok = false;
    const int n = command.mid(2, second < 0 ? -1 : second - 2).toInt(&ok);
    // Indexes 10 and 11 and anything out of 0 to 15 give NG,1.
    if (!ok || second < 0 || n < 0 || n > 15 || n == 10 || n == 11)
        return reply(QStringLiteral("NG,1"));
    const QString value = command.mid(second + 1);
    // The name takes any text; every other value must be numeric.
    if (n == 12) {
        m_params[n] = value;
        return reply(QStringLiteral("OK,0"));
    }
    if (!IsNumeric(value))
        return reply(QStringLiteral("NG,2"));
    const double v = NumericValue(value);
    switch (n) {
    case 0:
    case 8:
    case 15:
        if (v != 0 && v != 1)
            return reply(QStringLiteral("NG,2"));
        m_params[n] = QString::number(int(v));
        break;
    case 1:
    case 2: {
        const int index = RangeIndex(n == 1 ? kVoltageRanges : kCurrentRanges, v);
        if (index < 0)
            return reply(QStringLiteral("NG,2"));
        m_params[n] = QString::number(index);
        break;
    }
    case 13:
    case 14:
        if (v < 1 || v > 99)
            return reply(QStringLiteral("NG,2"));
        m_params[n] = QString::number(RoundToInt32(v));
        break;
    default:
        // Other values keep six decimals: P,3,1.63 stores "1.630000".
        m_params[n] = FormatFixed(v, 6);
    }
    return reply(QStringLiteral("OK,0"));
}

SimReply SimInstrument::readParameter(const QString &command)
{
    bool ok = false;
    const int n = command.mid(2).toInt(&ok);
    if (!ok || !m_params.contains(n))
        return reply(QStringLiteral("NG,1"));
    return reply(QStringLiteral("B,%1,%2").arg(n).arg(m_params.value(n)));
}

SimReply SimInstrument::measure()
{
    SimReply r;
    // A refusal still waits the sweep time, because the delay is set below for both outcomes.
    if (m_options.faults.refuseStatus != 0) {
        r = reply(QStringLiteral("NG,%1").arg(m_options.faults.refuseStatus));
    } else {
        std::normal_distribution<double> jitter(0.0, 1.0);
        const double g = std::max(0.0, m_options.irradiance * (1.0 + 0.02 * jitter(m_random)));
        const double t = m_options.temperature + 0.5 * jitter(m_random);
        const double air = m_options.airTemperature + 0.3 * jitter(m_random);
        int number = 0;
        // With the store full, number stays 0, and the block is kept only as the last measurement;
        // otherwise records 1 to 5 lead to number 6.
        if (m_stored.size() < kSimMaxRecords)
            number = m_stored.isEmpty() ? 1 : m_stored.lastKey() + 1;
        const QDateTime when = instrumentTime();
        m_lastMeasurement = makeBlock(number, when, g, t, air);
        if (number > 0 && number <= kSimMaxRecords)
            m_stored[number] = StoredRecord{m_params, number, when, g, t, air, m_lastMeasurement};
        r = reply(QStringLiteral("OK,0"));
    }
    // Each reply built here has exactly one chunk, which carries the sweep delay.
    r.chunks.first().delayMs = m_options.sweepMs;
    return r;
}

SimReply SimInstrument::testerRecord(const QString &command)
{
    bool ok = false;
    const int n = command.mid(2).toInt(&ok);
    // NG echoes the requested number's text.
    if (!ok || !m_testers.contains(n))
        return reply(QStringLiteral("NG,%1").arg(command.mid(2)));
    return reply(m_testers.value(n));
}

SimReply SimInstrument::sensors()
{
    std::normal_distribution<double> jitter(0.0, 1.0);
    const bool referenceCell = NumericValue(m_params.value(8)) != 0;
    const double selected = NumericValue(m_params.value(9));
    // With a reference cell, the pyranometer constant is fixed at 7.0 and parameter 9 is the
    // reference constant; otherwise parameter 9 is the pyranometer's and 120 the reference's. At
    // 800 W/m^2 a constant of 7 reads 5.600.
    const double pyranometerConstant = referenceCell ? 7.0 : selected;
    const double referenceConstant = referenceCell ? selected : 120.0;
    const double g = std::max(0.0, m_options.irradiance * (1.0 + 0.01 * jitter(m_random)));
    return reply(QStringLiteral("C,%1,%2,%3,%4")
                     .arg(FormatFixed(m_options.airTemperature + 0.2 * jitter(m_random), 1),
                          FormatFixed(m_options.temperature + 0.2 * jitter(m_random), 1),
                          FormatFixed(g / 1000.0 * pyranometerConstant, 3),
                          FormatFixed(g / 1000.0 * referenceConstant, 3)));
}

SimReply SimInstrument::setClock(const QString &command)
{
    const QString stamp = command.mid(2);
    const QDateTime set = QDateTime::fromString(stamp, QStringLiteral("yyyyMMdd0HHmmss"));
    // The stamp must have exactly the 15 characters of yyyyMMdd0HHmmss.
    if (stamp.size() != 15 || !set.isValid())
        return reply(QStringLiteral("NG,1"));
    // From now on instrumentTime() runs from the set time, shifted by the fault's
    // clockOffsetSeconds.
    m_clockOffsetMs = m_clock.now().msecsTo(set) + qint64(m_options.faults.clockOffsetSeconds) * 1000;
    return reply(QStringLiteral("OK,0"));
}

SimReply SimInstrument::upload(const QString &command)
{
    // "U,441,n" ends an upload of 440 lines; before that every "U," is a line.
    if (m_uploadBuffer.size() == kBlockLines - 1 && command.startsWith(QStringLiteral("U,441,"))) {
        bool ok = false;
        const int n = command.mid(6).trimmed().toInt(&ok);
        QStringList lines = m_uploadBuffer;
        m_uploadBuffer.clear();
        // The buffer is already cleared, so a bad n discards the whole upload.
        if (!ok || n < 0 || n > kSimMaxUploads)
            return reply(QStringLiteral("NG,2"));
        m_uploads[n] = lines;
        return reply(QStringLiteral("OK,0"));
    }
    // A further line into a full buffer starts a new upload with that line.
    if (m_uploadBuffer.size() >= kBlockLines - 1)
        m_uploadBuffer.clear();   // an upload that never ended
    m_uploadBuffer << command.mid(2);
    return reply(QStringLiteral("OK,0"));
}

SimReply SimInstrument::erase(const QString &command)
{
    bool ok = false;
    const int n = command.mid(2).toInt(&ok);
    if (!ok || n < 0 || n > kSimMaxUploads)
        return reply(QStringLiteral("NG,1"));
    // E,0 erases all uploads; E,n erases one and still replies OK when it is absent.
    if (n == 0)
        m_uploads.clear();
    else
        m_uploads.remove(n);
    return reply(QStringLiteral("OK,0"));
}

}  // namespace vt27
