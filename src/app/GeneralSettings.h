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

// The entry standing for the stored port: Port Name when set, else
// "COM" + Port Number. -1 when the list has none.
int StoredPortEntry(const Settings &settings, const QStringList &entries);
// OK: "COM" + n stores Port Number n (Port Name cleared); an empty choice
// stores 0; any other text is a device path kept as Port Name.
void ApplyPortChoice(Settings &settings, const QString &choice);

// A stored time of day for a picker (invalid text: 00:00).
QTime PickerTime(const QString &settingText);
// A picker's value as stored: "hh:nn:ss".
QString SettingTime(const QTime &pickerTime);
// The interval never goes under one minute (hours x 100 + minutes < 1).
QTime ClampInterval(const QTime &interval);

}  // namespace vt27
