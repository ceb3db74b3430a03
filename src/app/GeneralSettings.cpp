/*
 * Builds the port list of the general settings dialog from the system's serial ports and writes
 * the user's choice back, and converts schedule times between their stored text and the dialog's
 * pickers. SystemPortNames feeds PortListEntries. DialogPortList adds the port that StoredPortText
 * reads from the settings and selects it. ApplyPortChoice compares the choice with the text shown
 * at load, so a list the user left alone changes nothing.
 */
#include "app/GeneralSettings.h"

#include "common/Conventions.h"
#include "device/SerialPort.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

namespace vt27 {

QStringList PortListEntries(const QStringList &systemNames, bool comNames)
{
    QStringList entries;
    for (const QString &name : systemNames) {
        if (comNames) {
            // The number is read from the text after "COM". For example "COM12" gives 12 and the
            // entry "COM12". A name without "COM" is skipped, and "COM0", "COM17" or a fractional
            // number fail the test below.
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
    // Two system names can give the same "COMn", so repeats are removed. Sorting is plain
    // case-sensitive text order, so "COM10" comes before "COM2".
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

QString StoredPortText(const Settings &settings, bool comNames)
{
    if (!settings.PortName.trimmed().isEmpty())
        return settings.PortName.trimmed();
    // Without a name, a port number outside 1..16 means no stored port, and the list then selects
    // nothing.
    if (settings.PortNumber < 1 || settings.PortNumber > 16)
        return {};
    return comNames ? QStringLiteral("COM%1").arg(settings.PortNumber) : PortNameFromSettings(settings);
}

PortList DialogPortList(const QStringList &systemEntries, const Settings &settings, bool comNames)
{
    PortList list{systemEntries, -1};
    const QString stored = StoredPortText(settings, comNames);
    if (stored.isEmpty())
        return list;
    // A stored port the system does not list is appended and the list sorted again. The index is
    // therefore looked up only after sorting.
    if (!list.entries.contains(stored)) {
        list.entries << stored;
        list.entries.sort(Qt::CaseSensitive);
    }
    list.selected = int(list.entries.indexOf(stored));
    return list;
}

void ApplyPortChoice(Settings &settings, const QString &choice, const QString &shownAtLoad)
{
    static const QRegularExpression com(QStringLiteral("^COM(\\d{1,2})$"));
    const QString text = choice.trimmed();
    if (text.isEmpty() || text == shownAtLoad.trimmed())
        return;
    const auto match = com.match(text);
    const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
    // "COM17" matches the pattern but fails the range, so it is stored as a Port Name and Port
    // Number is left unchanged.
    if (number >= 1 && number <= 16) {
        settings.PortNumber = std::int16_t(number);
        settings.PortName.clear();
    } else {
        settings.PortName = text;
    }
}

QTime PickerTime(const QString &settingText)
{
    const QTime t = ParseTime(settingText);
    // Seconds are dropped so the picker shows hours and minutes only; unparsable text shows 00:00.
    return t.isValid() ? QTime(t.hour(), t.minute()) : QTime(0, 0);
}

QString SettingTime(const QTime &pickerTime)
{
    return FormatTimeFixed(QTime(pickerTime.hour(), pickerTime.minute(), 0));
}

QTime ClampInterval(const QTime &interval)
{
    // An interval of 00:00, or an invalid one, counts as under one minute and becomes 00:01.
    if (!interval.isValid() || interval.hour() * 100 + interval.minute() < 1)
        return QTime(0, 1);
    return interval;
}

}  // namespace vt27
