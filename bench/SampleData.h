/*
 * Builds plausible data files in memory. sampleReply makes the numbered text lines of one reply,
 * ending in an empty element. sampleDataFileBytes drops that empty element, joins the lines with
 * CR LF between a title line and two closing lines, and returns the result as UTF-8.
 */
#pragma once
// Plausible data files for the benchmarks.

#include <QString>
#include <QStringList>
#include <cmath>

namespace vt27::bench {

// A plausible reply of 441 lines and the empty element after the last CR LF.
inline QStringList sampleReply(int number)
{
    QStringList r;
    const auto line = [&r](const QString &label, const QString &value) {
        // Each line starts with its index in the list, taken before the line is appended, so the
        // first line reads "0,No,5" for number 5.
        r << QStringLiteral("%1,%2,%3").arg(r.size()).arg(label, value);
    };
    line("No", QString::number(number));
    line("Date", QStringLiteral("2013/05/%1").arg(1 + number % 28, 2, 10, QChar(u'0')));
    // The number is read as seconds: 3725 gives 01:02:05.
    line("Time", QStringLiteral("%1:%2:%3").arg(number / 3600 % 24, 2, 10, QChar(u'0'))
                     .arg(number / 60 % 60, 2, 10, QChar(u'0')).arg(number % 60, 2, 10, QChar(u'0')));
    line("Name", QStringLiteral("Module %1").arg(number % 17));
    const char *rest[] = {"100", "10", "4", "120", "1000", "1", "1000", "2", "5.123", "40.5", "150.25", "4.75",
                          "31.63", "14.2", "0.724", "812.5", "45.5", "6.4", "37.6", "185.5", "5.9", "31.4", "15.1",
                          "0", "1000", "25", "25.5", "7", "1.2", "0.002", "-0.1", "0.5", "0.001", "2", "1"};
    for (const char *v : rest)
        line(QStringLiteral("V"), QString::fromLatin1(v));
    r << QStringLiteral("No,Voltage,Current");
    for (int i = 0; i < 400; ++i) {
        const double v = 40.5 * i / 399.0;
        // Voltage climbs from 0 at i = 0 to 40.5 at i = 399; there pow gives 1, so the current
        // falls to exactly 0.
        const double c = 5.123 * (1.0 - std::pow(v / 40.5, 12));
        r << QStringLiteral("%1,%2,%3").arg(i).arg(v, 0, 'f', 3).arg(c, 0, 'f', 3);
    }
    r << QStringLiteral("End") << QString();
    return r;
}

// A data file of the reply as WriteDataFile lays it out.
inline QByteArray sampleDataFileBytes(QStringList reply)
{
    // Without the empty last element, join does not end in a CR LF, because the footer starts with
    // its own.
    if (!reply.isEmpty() && reply.last().isEmpty())
        reply.removeLast();
    return (QStringLiteral("VT-27 Data File\r\n") + reply.join(QStringLiteral("\r\n")) +
            QStringLiteral("\r\nLocate,Site\r\nType,Type\r\n")).toUtf8();
}

}  // namespace vt27::bench
