#pragma once
// `vt27-tool device --port PATH OPERATION ...`: the device subcommand opens a
// session (real port, system clock, settings from --home with the port
// replaced, the communication log) and dispatches to an operation registered
// from any file of the tool with a static DeviceOperationRegistration.

#include "cli/CliCommand.h"
#include "device/Connection.h"
#include "device/DeviceLink.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace vt27 {
struct Settings;
}

namespace vt27::cli {

// The version labels and message boxes of the main window, on the console:
// errors go to standard error.
class ConsoleConnectionView final : public ConnectionView {
public:
    void SetMainVersion(const QString &text) override { m_main = text; }
    void SetSensorVersion(const QString &text) override { m_sensor = text; }
    QString MainVersion() const override { return m_main; }
    QString SensorVersion() const override { return m_sensor; }
    QString Caption() const override;
    void ShowError(const QString &title, const QString &text) override;
    // True once an error was shown.
    bool errorShown() const { return m_errorShown; }

private:
    QString m_main = kUnknownVersion;
    QString m_sensor = kUnknownVersion;
    bool m_errorShown = false;
};

// What an operation gets: the link (port already chosen, not yet connected),
// the view, and the loaded settings. Operations call Connect themselves.
struct DeviceSession {
    DeviceLink &link;
    ConsoleConnectionView &view;
    Settings &settings;
};

// Runs one operation with the arguments after its name; returns the exit
// status (kExitOk / kExitError), throws UsageError / CommandError.
using DeviceOperationFn = std::function<int(DeviceSession &, CliArgs &)>;

// The options an operation accepts must be declared: `valueOptions` take a
// value ("--from", with "--from 5" or "--from=5"), `flags` none. The device
// subcommand hands the operation its positional arguments and these options.
struct DeviceOperationInfo {
    QString usage;
    DeviceOperationFn run;
    QStringList valueOptions;
    QStringList flags;
};

std::map<QString, DeviceOperationInfo> &DeviceOperations();

struct DeviceOperationRegistration {
    DeviceOperationRegistration(const char *name, const char *usage, DeviceOperationFn fn,
                                QStringList valueOptions = {}, QStringList flags = {});
};

}  // namespace vt27::cli
