#include "app/GeneralSettings.h"

#include "common/Conventions.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

namespace vt27 {

QStringList PortListEntries(const QStringList &systemNames, bool comNames)
{
    QStringList entries;
    for (const QString &name : systemNames) {
        if (comNames) {
            const qsizetype at = name.indexOf(QLatin1String("COM"), 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            const double n = NumericValue(QStringView(name).mid(at + 3));
            if (n > 0 && n < 17 && n == double(int(n)))
                entries << QStringLiteral("COM%1").arg(int(n));
        } else if (!name.isEmpty()) {
            entries << name;
        }
    }
    entries.removeDuplicates();
    entries.sort(Qt::CaseSensitive);
    return entries;
}

bool UsesComNames()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

QStringList SystemPortNames(bool comNames)
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << (comNames ? info.portName() : info.systemLocation());
    return names;
}

int StoredPortEntry(const Settings &settings, const QStringList &entries)
{
    if (!settings.PortName.isEmpty())
        return int(entries.indexOf(settings.PortName));
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].startsWith(QLatin1String("COM")) &&
            NumericValue(QStringView(entries[i]).mid(3)) == settings.PortNumber)
            return i;
    }
    return -1;
}

void ApplyPortChoice(Settings &settings, const QString &choice)
{
    static const QRegularExpression com(QStringLiteral("^COM(\\d{1,2})$"));
    const QString text = choice.trimmed();
    const auto match = com.match(text);
    if (text.isEmpty()) {
        settings.PortNumber = 0;
        settings.PortName.clear();
    } else if (match.hasMatch()) {
        settings.PortNumber = std::int16_t(match.captured(1).toInt());
        settings.PortName.clear();
    } else {
        settings.PortName = text;
    }
}

QTime PickerTime(const QString &settingText)
{
    const QTime t = ParseTime(settingText);
    return t.isValid() ? QTime(t.hour(), t.minute()) : QTime(0, 0);
}

QString SettingTime(const QTime &pickerTime)
{
    return FormatTimeFixed(QTime(pickerTime.hour(), pickerTime.minute(), 0));
}

QTime ClampInterval(const QTime &interval)
{
    if (!interval.isValid() || interval.hour() * 100 + interval.minute() < 1)
        return QTime(0, 1);
    return interval;
}

}  // namespace vt27
