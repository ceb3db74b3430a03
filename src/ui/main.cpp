// vt27: the control and analysis application.

#include "ui/LocalizeForm.h"
#include "device/SystemLink.h"
#include "device/Clock.h"
#include "device/CommLog.h"
#include "device/DeviceLink.h"
#include "device/SerialPort.h"
#include "app/AppGlobals.h"
#include "common/ProgramFolder.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

using namespace vt27;

// Lets only one instance run. It reads Ctrl and Shift as held at launch, initializes globals,
// builds the device link from the loaded settings, then centres and shows the main window before
// entering the event loop.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vt27"));

    SingleInstance instance;
    // A second instance exits quietly with status 0.
    if (!instance.Acquire())
        return 0;

    RegisterFontSubstitutes();
    // The modifiers are sampled once, before any window exists. Held Ctrl forces English and held
    // Shift shows the tester tab.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    StartUpKeys keys;
    keys.ctrlHeld = held.testFlag(Qt::ControlModifier);
    keys.shiftHeld = held.testFlag(Qt::ShiftModifier);

    AppGlobals globals;
    InitializeApplication(globals, keys, ProgramFolder());

    // The link must be built after InitializeApplication, because it reads globals.settings.
    SystemLink system(globals.settings);

    frmMain window(globals, system.link);
    window.Load();
    // With no primary screen, the window keeps its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    return app.exec();
}
