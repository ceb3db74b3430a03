#pragma once
// A device link on a scripted port and fake time, for tests of the exchange
// and of the operations built on it.

#include "device/Clock.h"
#include "device/CommLog.h"
#include "device/Connection.h"
#include "device/DeviceLink.h"
#include "settings/Settings.h"
#include "support/ScriptedPort.h"
#include "support/TempDir.h"

#include <QFile>
#include <QStringList>

namespace vt27::test {

// Records what Connect shows.
class FakeConnectionView final : public ConnectionView {
public:
    void SetMainVersion(const QString &text) override { main = text; }
    void SetSensorVersion(const QString &text) override { sensor = text; }
    QString MainVersion() const override { return main; }
    QString SensorVersion() const override { return sensor; }
    QString Caption() const override { return QStringLiteral("VT-27 Test"); }
    void ShowError(const QString &title, const QString &text) override { errors << title + u'|' + text; }

    QString main = QStringLiteral("-------");
    QString sensor = QStringLiteral("-------");
    QStringList errors;
};

struct LinkFixture {
    LinkFixture()
    {
        settings.PortName = QStringLiteral("/dev/scripted");
        settings.LogFolder = logDir.path();
    }
    // The log file's whole content (empty when none was written).
    QByteArray logText() const
    {
        if (log.CurrentLogFile().isEmpty())
            return {};
        QFile f(log.CurrentLogFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempDir logDir;
    Settings settings;
    FakeClock clock;
    FakeEventPump pump{clock};
    ScriptedPort port{clock};
    CommLog log{settings, clock};
    DeviceLink link{port, clock, pump, log, settings};
    FakeConnectionView view;
};

}  // namespace vt27::test
