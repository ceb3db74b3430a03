/*
 * Produces instrument replies and VT-27 data files as text from a RecordValues. MakeReplyLines
 * writes numbered header fields 0 to 38, the "No,Voltage,Current" heading, 400 point lines and
 * "End", which makes 441 lines. The other builders wrap those lines: as the CR LF split of a
 * download, or as a data file with a title line and trailing location and type lines. File names
 * come from the date, the time and the data number.
 */
#include "support/DataFileFixture.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace vt27::test {

namespace {

// 15 significant digits in 'g' form: 0.724 prints as "0.724" and 1000 as "1000".
QString num(double v) { return QString::number(v, 'g', 15); }
QString line(int k, const char *label, const QString &value)
{
    // For example line(4, "VRange", "100") gives "4,VRange,100".
    return QStringLiteral("%1,%2,%3").arg(k).arg(QLatin1String(label), value);
}

}  // namespace

std::pair<double, double> DefaultPoint(const RecordValues &values, int i)
{
    const double voc = values.Measured[1];
    const double isc = values.Measured[0];
    // Voltage rises linearly from 0 at i = 0 to Voc at i = 399, and both values are rounded to
    // three decimals. With Voc 40.5 and Isc 5.123, i = 200 gives v = 20.301, x ≈ 0.50126, and
    // current 5.123 × (1 - 0.000252) ≈ 5.122.
    const double v = std::round(voc * i / 399.0 * 1000.0) / 1000.0;
    const double x = v / voc;
    const double current = std::round(isc * (1.0 - std::pow(x, 12)) * 1000.0) / 1000.0;
    return {v, current};
}

QStringList MakeReplyLines(const RecordValues &values)
{
    static const char *const measured[] = {"Isc", "Voc", "Pm", "Ipm", "Vpm", "Eta", "FF", "Er", "T"};
    QStringList lines;
    lines << line(0, "No", QString::number(values.DataNumber));
    lines << line(1, "Date", values.Date);
    lines << line(2, "Time", values.Time);
    lines << line(3, "Name", values.DeviceName);
    lines << line(4, "VRange", QString::number(values.VoltageRange));
    lines << line(5, "IRange", QString::number(values.CurrentRange));
    lines << line(6, "Sensor", QString::number(values.SensorFlags));
    lines << line(7, "Sweep", QString::number(values.SweepTime));
    lines << line(8, "VScale", num(values.VoltageScale));
    // The channel lines are fixed at 1 for voltage and 2 for current.
    lines << line(9, "VCh", QStringLiteral("1"));
    lines << line(10, "IScale", num(values.CurrentScale));
    lines << line(11, "ICh", QStringLiteral("2"));
    for (int k = 0; k < 9; ++k)
        lines << line(12 + k, measured[k], num(values.Measured[k]));
    for (int k = 0; k < 9; ++k)
        lines << line(21 + k, measured[k], num(values.Stc[k]));
    lines << line(30, "Air", num(values.AirTemperature));
    lines << line(31, "Cal", num(values.SensorConstant));
    lines << line(32, "Area", num(values.DeviceArea));
    lines << line(33, "Alpha", num(values.Alpha));
    lines << line(34, "Beta", num(values.Beta));
    lines << line(35, "Rs", num(values.Rs));
    lines << line(36, "Kappa", num(values.Kappa));
    lines << line(37, "Ns", QString::number(values.SeriesCount));
    lines << line(38, "Np", QString::number(values.ParallelCount));
    lines << QStringLiteral("No,Voltage,Current");
    for (int i = 0; i < 400; ++i) {
        // A Point function set by the test replaces the default curve for all 400 points.
        const auto [v, c] = values.Point ? values.Point(i) : DefaultPoint(values, i);
        lines << QStringLiteral("%1,%2,%3").arg(i).arg(num(v), num(c));
    }
    lines << QStringLiteral("End");
    return lines;
}

QStringList MakeReplyElements(const RecordValues &values)
{
    QStringList elements = MakeReplyLines(values);
    // The trailing empty element matches what splitting the text at CR LF yields after the final
    // line end.
    elements << QString();
    return elements;
}

QByteArray DataFileBytesFromLines(const QStringList &replyLines, const QString &location, const QString &deviceType)
{
    QStringList lines{QStringLiteral("VT-27 Data File")};
    lines << replyLines;
    lines << QStringLiteral("Locate,") + location << QStringLiteral("Type,") + deviceType;
    // Every line, including the last, ends in CR LF.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QByteArray MakeDataFileBytes(const RecordValues &values)
{
    return DataFileBytesFromLines(MakeReplyLines(values), values.Location, values.DeviceType);
}

QString DataFileNameFor(const RecordValues &values)
{
    // Defaults "2013/05/21" and "14:30:05" with number 7 give "20130521143005007.VDF".
    QString stamp = values.Date + values.Time;
    stamp.remove(u'/').remove(u':');
    return stamp + QStringLiteral("%1").arg(values.DataNumber, 3, 10, QChar(u'0')) + QStringLiteral(".VDF");
}

QString WriteDataFileFixture(const QString &folder, const RecordValues &values, const QString &name)
{
    // An empty name selects the derived file name. If the file cannot be opened, nothing is
    // written, but the path is still returned.
    const QString path = QDir(folder).filePath(name.isEmpty() ? DataFileNameFor(values) : name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(MakeDataFileBytes(values));
    return path;
}

}  // namespace vt27::test
