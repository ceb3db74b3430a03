#pragma once
// The handshake every instrument operation runs first, and the once-per-run
// reading of the firmware versions.

#include <QString>

namespace vt27 {

class DeviceLink;

constexpr int kComPortErrorTextId = 9000;   // "COM port access error"
inline const QString kUnknownVersion = QStringLiteral("-------");

// What Connect needs of the main window.
class ConnectionView {
public:
    virtual ~ConnectionView() = default;
    // lblVerMain / lblVerSensor.
    virtual void SetMainVersion(const QString &text) = 0;
    virtual void SetSensorVersion(const QString &text) = 0;
    virtual QString MainVersion() const = 0;
    virtual QString SensorVersion() const = 0;
    // The main window's caption, the title of its message boxes.
    virtual QString Caption() const = 0;
    // A message box with the error icon.
    virtual void ShowError(const QString &title, const QString &text) = 0;
};

// Reopens the port, handshakes with "J,1" (two tries; any complete reply, also
// "NG", is an answer), sends "J,1" once more, and reads the versions when
// VersionsKnown is false. On failure: state Stopping, versions "-------" and
// forgotten, the port reopened, message 9000 shown once; returns false.
bool Connect(DeviceLink &link, ConnectionView &view);

// The text shown for a version: leading non-digits and the reply's line end
// dropped; "-------" for an empty text, a text without digits or one whose
// numeric value is 0.
QString CleanVersion(const QString &text);

}  // namespace vt27
