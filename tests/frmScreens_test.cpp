// Every window in English and Japanese: captions fit their controls and no
// two controls overlap. With VT27_SCREENSHOT_DIR set, each is saved as PNG.

#include "device/Connection.h"
#include "device/DataDownload.h"
#include "ui/frmLoad.h"
#include "ui/frmParameter.h"
#include "ui/frmRadiation.h"
#include "ui/frmTemp.h"
#include "ui/frmUPLOAD.h"
#include "ui/frmYesNo.h"
#include "ui/frmGraph.h"
#include "ui/frmGeneral.h"
#include "ui/frmMainMeasureTab.h"
#include "support/AppFixture.h"
#include "support/QtPrinters.h"
#include "support/WindowChecks.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace vt27;
using namespace vt27::test;

using WindowsLook = WindowLookTest;

TEST_P(WindowsLook, MainWindowEveryTab)
{
    AppFixture app(GetParam().offset);
    frmMain &w = *app.window;
    // Tab 4 is made visible so all five tabs are captured and checked.
    w.SSTab1->setTabVisible(4, true);
    // The versions as the instrument sends them, line end included.
    ASSERT_TRUE(Connect(app.link, w));
    // Communicating state and then a timer tick, so the tabs show a connected instrument before
    // capture.
    app.link.SetState(DeviceState::Communicating);
    w.TimerTick();
    for (int tab = 0; tab < 5; ++tab) {
        w.SSTab1->setCurrentIndex(tab);
        check(w, QStringLiteral("main-tab%1").arg(tab));
    }
    // Measuring state and a status refresh; only the status label is saved, with no layout check.
    app.link.SetState(DeviceState::Measuring);
    w.UpdateStatusIndicator();
    SaveScreenshot(w.measureTab->lblStatus->grab(), QStringLiteral("status-measuring"), GetParam());
    // Any nonzero offset is taken as Japanese.
    if (GetParam().offset != 0) {
        EXPECT_EQ(w.windowTitle(), "Tarvik コントロールソフト");
        const QStringList expected{"測定", "表示", "保存", "日射グラフ", "発電テスタ"};
        for (int tab = 0; tab < 5; ++tab)
            EXPECT_EQ(w.SSTab1->tabText(tab), expected[tab]);
        EXPECT_EQ(w.measureTab->Command3->text(), "計測開始");
    } else {
        EXPECT_EQ(w.SSTab1->tabText(3), "Irr vs Par.");
        EXPECT_EQ(w.measureTab->Command3->text(), "Start");
    }
}

TEST_P(WindowsLook, Dialogs)
{
    AppFixture app(GetParam().offset);
    frmMain &w = *app.window;
    OperationContext &ctx = w.Context();
    {
        // Given a single serial port name.
        frmGeneral d(&w, app.globals.settings, app.home.path(), app.link, {QStringLiteral("/dev/ttyUSB0")}, false);
        check(d, QStringLiteral("general"));
    }
    {
        frmParameter d(&w, ctx);
        check(d, QStringLiteral("parameters"));
    }
    {
        frmTemp d(&w, ctx);
        d.SetTemperatureText(1, QStringLiteral("25.500"));
        check(d, QStringLiteral("temperature"));
    }
    {
        frmRadiation d(&w, ctx);
        d.SetIrradianceText(QStringLiteral("1000.0"));
        check(d, QStringLiteral("irradiance"));
    }
    {
        RecordLoader loader(ctx);
        frmLoad d(&w, loader);
        // The timer is stopped so the progress text set next stays as it is captured.
        d.Timer1->stop();
        d.Label2->setText(loader.ProgressText());
        check(d, QStringLiteral("load"));
    }
    {
        frmUPLOAD d(&w);
        // frmUPLOAD is shown with the erase texts.
        d.setWindowTitle(UiText(7002));
        d.Label1->setText(UiText(7011));
        check(d, QStringLiteral("erase"));
    }
    {
        frmYesNo d(&w);
        check(d, QStringLiteral("yesno"));
    }
    {
        // Qt's own dialogs speak the program's language.
        QMessageBox box(QMessageBox::Question, w.Caption(), UiText(8001), QMessageBox::Yes | QMessageBox::No, &w);
        check(box, QStringLiteral("question"));
        QFileDialog picker(&w, QStringLiteral("Please select the data preservation folder."), app.home.path());
        // Qt's widget dialog rather than the platform's, so grab can capture it; processEvents
        // lets it lay out first. This one is only saved, not checked.
        picker.setOption(QFileDialog::DontUseNativeDialog);
        picker.setFileMode(QFileDialog::Directory);
        picker.show();
        QCoreApplication::processEvents();
        SaveScreenshot(picker.grab(), QStringLiteral("folder-picker"), GetParam());
    }
    // Starting a measurement creates the graph window, which is checked last.
    w.measureTab->Command3->click();
    ASSERT_NE(w.GraphWindow(), nullptr);
    check(*w.GraphWindow(), QStringLiteral("graph"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguagesBothThemes, WindowsLook,
                         EnglishAndJapanese(), LanguageName);
