#pragma once
// The general settings dialog's rules without the dialog: the port list, the
// port choice, the schedule times and the interval's lower limit.

#include "settings/Settings.h"

#include <QString>
#include <QStringList>
#include <QTime>

namespace vt27 {

// The entries of the port list. With COM names (Windows) every name holding
// "COM" + n with 0 < n < 17 gives "COM" + n; otherwise the device paths are
// offered as they are. Sorted as text, without repeats.
QStringList PortListEntries(const QStringList &systemNames, bool comNames);
// The system's serial ports as the list wants them (QSerialPortInfo).
QStringList SystemPortNames(bool comNames);
bool UsesComNames();

// The port the settings name, as the list shows it: Port Name when set, else
// "COM" + Port Number with COM names, or the device path that number opens;
// empty when the number is outside 1..16.
QString StoredPortText(const Settings &settings, bool comNames);

// What the dialog's list offers and selects: the system's ports, with the
// stored port added when the system does not list it (unplugged now, a
// pseudo-terminal), so the dialog always shows the port the settings name.
// selected is -1 when they name none.
struct PortList {
    QStringList entries;
    int selected = -1;
};
PortList DialogPortList(const QStringList &systemEntries, const Settings &settings, bool comNames);

// OK: a choice equal to what the dialog showed at load changes nothing.
// "COM" + n (1..16) stores Port Number n and clears Port Name; any other
// text is a device path kept as Port Name; an empty choice changes nothing,
// so no port number outside 1..16 is ever stored.
void ApplyPortChoice(Settings &settings, const QString &choice, const QString &shownAtLoad);

// A stored time of day for a picker (invalid text: 00:00).
QTime PickerTime(const QString &settingText);
// A picker's value as stored: "hh:nn:ss".
QString SettingTime(const QTime &pickerTime);
// The interval never goes under one minute (hours x 100 + minutes < 1).
QTime ClampInterval(const QTime &interval);

}  // namespace vt27
