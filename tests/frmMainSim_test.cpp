// The application's main window on the real serial port code, talking to
// vt27-sim on a pseudo-terminal in real time.

#include "ui/Dialogs.h"
#include "device/SystemLink.h"
#include "device/Clock.h"
#include "device/CommLog.h"
#include "device/DeviceLink.h"
#include "device/SerialPort.h"
#include "ui/frmGraph.h"
#include "app/AppGlobals.h"
#include "common/UiText.h"
#include "ui/frmMain.h"
#include "ui/frmMainMeasureTab.h"
#include "support/QtPrinters.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

TEST(MainWindowWithSimulator, ManualMeasurementFromStartToGraph)
{
    // Starts the simulator with --fast and a 300 ms sweep. A start failure is reported with the
    // simulator's error text.
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--fast", "--sweep-ms", "300"})) << sim.error().toStdString();
    TempDir home;
    TempDir data;
    AppGlobals globals;
    InitializeApplication(globals, {}, home.path());
    SetLanguageOffset(kEnglishOffset);
    // The link uses the simulator's pseudo-terminal in place of a serial port.
    globals.settings.PortName = sim.path();
    globals.settings.DataFolder = data.path();
    QStringList messages;
    // Every message's text is collected, so the test can check that the run produced none.
    SetMessageHandler([&](const MessageRequest &request) {
        messages << request.text;
        return false;
    });

    SystemLink system(globals.settings);
    {
        // The window lives in its own block, so it is destroyed before the message handler is
        // cleared.
        frmMain window(globals, system.link);
        window.Load();
        window.measureTab->Command3->click();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(QDir(data.path()).entryList({"*.VDF"}, QDir::Files).size(), 1);
        ASSERT_NE(window.GraphWindow(), nullptr);
        EXPECT_TRUE(window.GraphWindow()->isVisible());
        // The label shows the version text that came back from the simulator.
        EXPECT_EQ(window.measureTab->lblVerMain->text(), "2.10");
        EXPECT_EQ(system.link.State(), DeviceState::Stopping);
    }
    SetMessageHandler({});
}
