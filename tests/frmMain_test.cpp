// The main window driven through its flows against the simulated instrument.

#include "ui/Twips.h"
#include "ui/frmLoad.h"
#include "ui/frmParameter.h"
#include "ui/frmRadiation.h"
#include "ui/frmTemp.h"
#include "ui/frmYesNo.h"
#include "ui/frmGraph.h"
#include "settings/Settings.h"
#include "ui/frmGeneral.h"
#include "ui/frmMainListTabs.h"
#include <QDateEdit>
#include <QSpinBox>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTimer>
#include "ui/frmMainMeasureTab.h"
#include "support/AppFixture.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace vt27;
using namespace vt27::test;

namespace {

QStringList DataFiles(const TempDir &dir)
{
    // Only .VDF files are listed, sorted by name.
    return QDir(dir.path()).entryList({QStringLiteral("*.VDF")}, QDir::Files, QDir::Name);
}

// The offscreen dialogs are never active windows: focus changes are sent.
void LeaveBox(QWidget *box)
{
    // The focus-in comes first so the box has focus to lose. Tests rely on the focus-out to run a
    // box's check on leaving.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(box, &in);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
}

SimOptions SlowSweep(qint64 ms)
{
    // Only the sweep time changes. A long sweep keeps the link in Measuring long enough for a test
    // to act during it.
    SimOptions options;
    options.sweepMs = ms;
    return options;
}

}  // namespace

TEST(MainWindowStart, FirstStartWithoutSettingsFile)
{
    AppFixture app;
    frmMainMeasureTab &t = *app.window->measureTab;
    EXPECT_EQ(t.Combo1->currentText(), "1000");
    EXPECT_EQ(t.Combo2->currentText(), "30");
    EXPECT_TRUE(t.chkSensor->isChecked());
    EXPECT_TRUE(t.Check2->isChecked());
    EXPECT_FALSE(t.Combo1->isEnabled()) << "manual range is off by default";
    EXPECT_FALSE(t.ImageLogo->pixmap().isNull()) << "built-in logo";
    // The logo is scaled to at most 1215 twips wide, converted to pixels.
    EXPECT_LE(t.ImageLogo->width(), TwipsToPixels(1215));
    // Tab 4 stays hidden unless VT27_TESTER is set at start-up, as MainWindowTester shows.
    EXPECT_FALSE(app.window->SSTab1->isTabVisible(4));
    EXPECT_TRUE(t.Command3->isEnabled());
    EXPECT_FALSE(t.Command4->isEnabled());
    EXPECT_TRUE(QFile::exists(SettingsFilePath(app.home.path()))) << "start-up writes the settings back";
    // A timer tick brings the status label up to date with the link's state.
    app.window->TimerTick();
    EXPECT_EQ(t.lblStatus->text(), "Stopping");
    EXPECT_EQ(app.window->windowTitle(), "Tarvik Control Software");
}

TEST(MainWindowMeasure, ManualMeasurementEndsInTheGraphWindow)
{
    AppFixture app;
    app.window->measureTab->Command3->click();
    ASSERT_EQ(DataFiles(app.data).size(), 1);
    ASSERT_NE(app.window->GraphWindow(), nullptr);
    EXPECT_TRUE(app.window->GraphWindow()->isVisible());
    EXPECT_FALSE(app.window->GraphWindow()->Picture().isNull());
    // A positive measured Pm shows the graph holds a real result, not an empty record.
    EXPECT_GT(app.window->GraphWindow()->Input().record.Characteristics[Pm].Measured, 0);
    EXPECT_EQ(app.link.State(), DeviceState::Stopping);
    EXPECT_TRUE(app.window->measureTab->Command3->isEnabled());
    EXPECT_TRUE(app.messages.isEmpty()) << app.messages.join(u'|').toStdString();
    // Exactly one "M,1" command was sent.
    EXPECT_EQ(app.sent(QStringLiteral("M,1")).size(), 1);
    // The version label changed from its dashed placeholder.
    EXPECT_NE(app.window->measureTab->lblVerMain->text(), "-------");

    // View Graph reopens the last measurement.
    app.window->GraphWindow()->close();
    app.window->measureTab->btnGRAPH0->click();
    EXPECT_TRUE(app.window->GraphWindow()->isVisible());
}

TEST(MainWindowMeasure, StopDuringTheSweepWaitAndTheTabRule)
{
    AppFixture app(kEnglishOffset, SlowSweep(30000));
    bool stopped = false;
    int tabWhileBusy = -1;
    // Runs while the window waits on the 30 s sweep. It acts once, after 5 s of the fixture's
    // monotonic clock in Measuring; stopped guards against a second run.
    app.onPump = [&] {
        if (app.link.State() != DeviceState::Measuring || app.clock.monotonicMs() < 5000 || stopped)
            return;
        EXPECT_FALSE(app.window->measureTab->Command3->isEnabled());
        EXPECT_TRUE(app.window->measureTab->Command4->isEnabled());
        // Switching tabs while busy is attempted and read back, which shows the switch was
        // refused.
        app.window->SSTab1->setCurrentIndex(2);
        tabWhileBusy = app.window->SSTab1->currentIndex();
        stopped = true;
        app.window->measureTab->Command4->click();
    };
    app.window->measureTab->Command3->click();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(tabWhileBusy, 0) << "the busy window stays on its first tab";
    EXPECT_TRUE(app.messages.isEmpty());
    EXPECT_EQ(app.link.State(), DeviceState::Stopping);
    EXPECT_TRUE(app.window->measureTab->Command3->isEnabled());
    EXPECT_EQ(app.window->GraphWindow(), nullptr);
    // Stopping mid-sweep leaves no data file and no graph.
    EXPECT_TRUE(DataFiles(app.data).isEmpty());
    app.window->SSTab1->setCurrentIndex(2);
    EXPECT_EQ(app.window->SSTab1->currentIndex(), 2) << "idle again: every tab can be reached";
}

TEST(MainWindowMeasure, AutomaticModeArmsAndTakesTheNextSlot)
{
    // AutoMode 1 makes Command3 arm a wait for a slot instead of measuring at once.
    AppFixture app(kEnglishOffset, {}, [](Settings &s) { s.AutoMode = 1; });
    frmMainMeasureTab &t = *app.window->measureTab;
    t.Command3->click();
    EXPECT_EQ(app.link.State(), DeviceState::Waiting);
    EXPECT_FALSE(t.Command3->isEnabled());
    EXPECT_TRUE(t.Command4->isEnabled());
    app.window->TimerTick();
    EXPECT_EQ(t.lblStatus->text(), "Waiting");
    EXPECT_TRUE(app.sent(QStringLiteral("M,1")).isEmpty()) << "10:07 is no slot";

    // Moving the fake clock to 10:10:00 and ticking takes one measurement. The link then returns
    // to Waiting for the next slot.
    app.clock.setNow(QDateTime(QDate(2026, 6, 15), QTime(10, 10, 0)));
    app.window->TimerTick();
    EXPECT_EQ(app.sent(QStringLiteral("M,1")).size(), 1) << "10:10:00 is a slot";
    EXPECT_EQ(DataFiles(app.data).size(), 1);
    EXPECT_EQ(app.link.State(), DeviceState::Waiting);
    EXPECT_EQ(app.window->GraphWindow(), nullptr) << "scheduled measurements open no graph";

    // After Stop and a tick, the state, the buttons and the label are all back to idle.
    t.Command4->click();
    app.window->TimerTick();
    EXPECT_EQ(app.link.State(), DeviceState::Stopping);
    EXPECT_TRUE(t.Command3->isEnabled());
    EXPECT_EQ(t.lblStatus->text(), "Stopping");
}

TEST(MainWindowLoadData, EraseQuestionAnsweredNoAndYes)
{
    for (const bool yes : {false, true}) {
        SimOptions options;
        // The simulator holds two records, yet the download below asks for 300 numbers.
        options.storedRecords = 2;
        AppFixture app(kEnglishOffset, options);
        QStringList dialogs;
        // The class name of every modal dialog is recorded. The question is answered with button 0
        // for yes and 1 for no.
        app.onModal = [&](QDialog &dialog) {
            dialogs << dialog.metaObject()->className();
            if (auto *question = qobject_cast<frmYesNo *>(&dialog))
                question->cmdYesNo[yes ? 0 : 1]->click();
        };
        app.window->measureTab->Command2->click();
        EXPECT_EQ(DataFiles(app.data).size(), 2) << "yes=" << yes;
        EXPECT_EQ(app.sent(QStringLiteral("D,")).size(), 300) << "every number is asked for once";
        // "X" is sent only on yes, and fYesNo keeps the answer.
        EXPECT_EQ(app.sent(QStringLiteral("X")).size(), yes ? 1 : 0);
        EXPECT_EQ(app.window->fYesNo, yes);
        // A yes answer brings one more modal dialog than a no.
        EXPECT_EQ(dialogs.size(), yes ? 3 : 2) << dialogs.join(u',').toStdString();
        EXPECT_TRUE(app.window->measureTab->Command2->isEnabled());
        EXPECT_EQ(app.link.State(), DeviceState::Stopping);
    }
}

TEST(MainWindowLoadData, CancelOrEscapeEndsTheRunAndTheQuestionFollows)
{
    for (const bool escape : {false, true}) {
        AppFixture app;
        bool asked = false;
        app.onModal = [&](QDialog &dialog) {
            if (auto *load = qobject_cast<frmLoad *>(&dialog)) {
                // The load dialog is answered 30 ms after it opens, by Escape or by its Command1.
                // The run has then started but not ended, so between 1 and 299 numbers are asked
                // for.
                QTimer::singleShot(30, load, [load, escape] {
                    if (escape) {
                        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QApplication::sendEvent(load, &key);
                    } else {
                        load->Command1->click();
                    }
                });
            } else if (auto *question = qobject_cast<frmYesNo *>(&dialog)) {
                asked = true;
                // The question still comes after a cancelled run; it is answered no.
                question->cmdYesNo[1]->click();
            }
        };
        app.window->measureTab->Command2->click();
        const int requested = int(app.sent(QStringLiteral("D,")).size());
        EXPECT_GE(requested, 1) << "escape=" << escape;
        EXPECT_LT(requested, 300) << "escape=" << escape;
        EXPECT_TRUE(asked);
        EXPECT_TRUE(app.window->measureTab->Command2->isEnabled());
    }
}

TEST(MainWindowDialogs, ParameterUploadAndDownload)
{
    AppFixture app;
    app.onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<frmParameter &>(dialog);
        // 1.5 goes into box 0 and 0 into box 5. Leaving box 5 raises its 0 to "1".
        d.TextCOEF[0]->setText(QStringLiteral("1.5"));
        d.TextCOEF[5]->setText(QStringLiteral("0"));
        LeaveBox(d.TextCOEF[5]);
        EXPECT_EQ(d.TextCOEF[5]->text(), "1");
        // Command3 uploads: 1.5 is sent with six decimals as "P,3,1.500000", box 5 as "P,13,1",
        // and the simulator stores 1.5.
        d.Command3->click();
    };
    app.window->OpenParameters();
    EXPECT_DOUBLE_EQ(app.globals.parameters.DeviceArea, 1.5);
    EXPECT_EQ(app.sent(QStringLiteral("P,3,")), QStringList{"P,3,1.500000"});
    EXPECT_EQ(app.sent(QStringLiteral("P,13,")), QStringList{"P,13,1"});
    EXPECT_EQ(app.sim->parameter(3).toDouble(), 1.5);

    // Download reads the instrument's values back into the program.
    app.sim->handle(QStringLiteral("P,3,2.25"));
    app.onModal = [](QDialog &dialog) { dynamic_cast<frmParameter &>(dialog).Command1->click(); };
    app.window->OpenParameters();
    EXPECT_DOUBLE_EQ(app.globals.parameters.DeviceArea, 2.25);
    EXPECT_TRUE(app.messages.isEmpty());
}

// The boxes limit typing only: a stored value longer than the box is shown
// and sent whole, and a value the focus rule lengthens is not cut.
TEST(MainWindowDialogs, ValuesLongerThanTheirBoxesSurviveTheDialog)
{
    AppFixture app;
    PvParameters &p = app.globals.parameters;
    p.Alpha = 0.000123456;
    p.Kappa = -0.0123456789;
    p.SeriesCount = 100;
    p.Location = QStringLiteral("Rooftop array west");
    p.DeviceName = QStringLiteral("MODULE-0042");
    QString typedAfterShortening;
    app.onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<frmParameter &>(dialog);
        EXPECT_EQ(d.TextCOEF[1]->text(), "0.000123456");
        EXPECT_EQ(d.TextCOEF[5]->text(), "100");
        // Leaving the box rewrites "1E-7" as "0.0000001", longer than what was typed. It is not
        // cut, and Beta keeps 1e-7.
        d.TextCOEF[2]->setText(QStringLiteral("1E-7"));
        LeaveBox(d.TextCOEF[2]);
        EXPECT_EQ(d.TextCOEF[2]->text(), "0.0000001");
        // Typing stays limited to the box's length.
        d.TextCOEF[3]->clear();
        // An inserted 12 digits are kept to 8, so Rs becomes 12345678.
        d.TextCOEF[3]->insert(QStringLiteral("123456789012"));
        EXPECT_EQ(d.TextCOEF[3]->text(), "12345678");
        d.TextCOMMENT[2]->setText(QString());
        // "Rooftop array west" is 18 characters. Removing the first 7 leaves " array west" (11),
        // still at or over the limit, so the following insert adds nothing.
        d.TextCOMMENT[0]->setSelection(0, 7);
        d.TextCOMMENT[0]->insert(QString());
        d.TextCOMMENT[0]->insert(QStringLiteral("Roof-west array"));
        typedAfterShortening = d.TextCOMMENT[0]->text();
        d.Command3->click();
    };
    app.window->OpenParameters();
    EXPECT_DOUBLE_EQ(p.Alpha, 0.000123456);
    EXPECT_DOUBLE_EQ(p.Kappa, -0.0123456789);
    EXPECT_DOUBLE_EQ(p.Beta, 1e-7);
    EXPECT_DOUBLE_EQ(p.Rs, 12345678);
    // The stored 100 and "MODULE-0042" come back unchanged and are sent whole.
    EXPECT_EQ(p.SeriesCount, 100);
    EXPECT_EQ(p.DeviceName, "MODULE-0042");
    EXPECT_EQ(typedAfterShortening, " array west") << "no typing while the text is at or over the limit";
    EXPECT_EQ(app.sent(QStringLiteral("P,13,")), QStringList{"P,13,100"});
    EXPECT_EQ(app.sent(QStringLiteral("P,12,")), QStringList{"P,12,MODULE-0042"});
}

TEST(MainWindowDialogs, EnterOnUploadWhileTheSeriesBoxHasTheFocus)
{
    AppFixture app;
    app.onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<frmParameter &>(dialog);
        // Box 6 keeps the focus, so no focus-out runs its check before the upload.
        d.TextCOEF[6]->setText(QStringLiteral("0"));
        d.TextCOEF[6]->setFocus();
        ASSERT_EQ(d.focusWidget(), d.TextCOEF[6]);
        d.Command3->click();   // a default button acts without taking the focus
    };
    app.window->OpenParameters();
    // The upload itself turns the 0 into 1, both in the command and in the stored value.
    EXPECT_EQ(app.sent(QStringLiteral("P,14,")), QStringList{"P,14,1"}) << "zero modules are never sent";
    EXPECT_EQ(app.globals.parameters.ParallelCount, 1);
}

TEST(MainWindowDialogs, IrradianceMeasureAndOk)
{
    AppFixture app;
    QString reading;
    app.onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<frmRadiation &>(dialog);
        // Sensor 0 is the default, and the constant box is enabled only when sensor 1 is chosen.
        EXPECT_TRUE(d.optSENSOR[0]->isChecked());
        EXPECT_FALSE(d.TextSENSOR[1]->isEnabled());
        // Command1 takes a reading into Label2, which must parse as a positive number.
        d.Command1->click();
        reading = d.Label2->text();
        d.optSENSOR[1]->click();
        EXPECT_TRUE(d.TextSENSOR[1]->isEnabled());
        d.TextSENSOR[1]->setText(QStringLiteral("12.5"));
        // Command3 stores the choice and the constant and sends them as "P,8,1" and
        // "P,9,12.500000".
        d.Command3->click();
    };
    app.window->OpenIrradiance();
    bool ok = false;
    EXPECT_GT(reading.toDouble(&ok), 0) << reading.toStdString();
    EXPECT_TRUE(ok);
    EXPECT_EQ(app.globals.parameters.SensorSelect, 1);
    EXPECT_DOUBLE_EQ(app.globals.parameters.ReferenceCellConstant, 12.5);
    EXPECT_EQ(app.sent(QStringLiteral("P,8,")), QStringList{"P,8,1"});
    EXPECT_EQ(app.sent(QStringLiteral("P,9,")).value(0), "P,9,12.500000");
}

TEST(MainWindowDialogs, TemperatureMeasureAndAveragingLimit)
{
    AppFixture app;
    app.onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<frmTemp &>(dialog);
        d.Text1->setText(QStringLiteral("25"));
        LeaveBox(d.Text1);
        // Leaving the box turns 25 into 10.
        EXPECT_EQ(d.Text1->text(), "10");
        d.Text1->setText(QStringLiteral("3"));
        // With averaging at 3, one Command1 measurement sends "C,0" three times.
        d.Command1->click();
        EXPECT_FALSE(d.Label2->text().isEmpty());
        d.Command3->click();
    };
    app.window->OpenTemperature();
    EXPECT_EQ(app.globals.parameters.TemperatureAveraging, 3);
    EXPECT_EQ(app.sent(QStringLiteral("C,0")).size(), 3);
}

TEST(MainWindowDialogs, SetClockAndNoLinkMessage)
{
    {
        AppFixture app;
        // Command11 sends one "T," command, reports nothing and is usable again afterwards.
        app.window->Command11->click();
        EXPECT_EQ(app.sent(QStringLiteral("T,")).size(), 1);
        EXPECT_TRUE(app.messages.isEmpty());
        EXPECT_TRUE(app.window->Command11->isEnabled());
    }
    {
        SimOptions silent;
        // A silent simulator never answers, so the same click gives one "COM port access error"
        // message and sends no "T,".
        silent.faults.silent = true;
        AppFixture app(kEnglishOffset, silent);
        app.window->Command11->click();
        EXPECT_EQ(app.messages, QStringList{"COM port access error"});
        EXPECT_TRUE(app.sent(QStringLiteral("T,")).isEmpty());
    }
}

TEST(MainWindowShutDown, ExitWhileMeasuringAnsweredNoThenYes)
{
    for (const bool yes : {false, true}) {
        AppFixture app(kEnglishOffset, SlowSweep(20000));
        app.answerYes = yes;
        app.window->show();
        bool asked = false;
        // Exit is clicked once, after 3 s of the fixture's clock in Measuring during a 20 s sweep.
        app.onPump = [&] {
            if (!asked && app.link.State() == DeviceState::Measuring && app.clock.monotonicMs() > 3000) {
                asked = true;
                app.window->Command1->click();
            }
        };
        const QString settingsPath = SettingsFilePath(app.home.path());
        // The settings file is removed first, so its existence afterwards shows whether shutdown
        // wrote it.
        QFile::remove(settingsPath);
        app.window->measureTab->Command3->click();
        ASSERT_TRUE(asked);
        // The first message is the quit question, answered through answerYes.
        ASSERT_EQ(app.messages.value(0), "Do you want to quit the application?");
        EXPECT_EQ(app.window->ShutDownDone(), yes);
        EXPECT_EQ(app.link.AppClosing(), yes);
        EXPECT_EQ(QFile::exists(settingsPath), yes) << "settings are written at shutdown";
        // On yes the window is hidden and no graph appears. On no the measurement goes on and its
        // graph opens.
        if (yes) {
            EXPECT_FALSE(app.window->isVisible());
            EXPECT_EQ(app.window->GraphWindow(), nullptr) << "the measurement gave up";
            EXPECT_EQ(app.messages.size(), 1) << app.messages.join(u'|').toStdString();
        } else {
            EXPECT_TRUE(app.window->isVisible());
            EXPECT_NE(app.window->GraphWindow(), nullptr) << "the measurement went on";
        }
    }
}

TEST(MainWindowShutDown, ClosingWhenIdleAsksNothing)
{
    AppFixture app;
    app.window->show();
    // Closing while idle asks nothing, completes the shutdown and closes the port.
    app.window->close();
    EXPECT_TRUE(app.messages.isEmpty());
    EXPECT_TRUE(app.window->ShutDownDone());
    EXPECT_FALSE(app.link.PortOpen());
}

TEST(MainWindowFrame, AlwaysOnTopAroundEveryModalDialog)
{
    AppFixture app;
    app.window->show();
    // Check1 toggles always-on-top for the main window.
    app.window->measureTab->Check1->click();
    EXPECT_TRUE(app.window->IsTopmost());
    // Counts Hide events on the main window. It returns false, so every event still reaches the
    // window.
    struct HideCounter : QObject {
        int hides = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            hides += event->type() == QEvent::Hide;
            return false;
        }
    } counter;
    app.window->installEventFilter(&counter);
    const WId window = app.window->winId();
    bool topmostMeanwhile = false;
    bool dialogOnTop = false;
    // Reads the state while the dialog is open, then rejects it.
    app.onModal = [&](QDialog &dialog) {
        topmostMeanwhile = app.window->IsTopmost();
        dialogOnTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        dialog.reject();
    };
    app.window->OpenGeneral();
    EXPECT_TRUE(dialogOnTop) << "the dialog stays above the topmost main window";
    EXPECT_TRUE(topmostMeanwhile);
    // No hide and the same window id show the dialog did not drop and re-create the topmost
    // window.
    EXPECT_EQ(counter.hides, 0) << "the main window does not flicker";
    EXPECT_EQ(app.window->winId(), window) << "nor is it re-created";
    EXPECT_TRUE(app.window->IsTopmost());
    app.window->removeEventFilter(&counter);

    app.window->measureTab->Check1->click();
    EXPECT_FALSE(app.window->IsTopmost());
    app.window->OpenGeneral();
    // onModal is still installed, so dialogOnTop is read again for the second dialog.
    EXPECT_FALSE(dialogOnTop) << "an ordinary dialog over an ordinary window";
}

// Every state word sits clear of the status box's border, in both languages.
TEST(MainWindowFrame, StatusWordsClearOfTheBorder)
{
    for (const int language : {kEnglishOffset, kJapaneseOffset}) {
        AppFixture app(language);
        QLabel *status = app.window->measureTab->lblStatus;
        // Each state word is shown and grabbed as an image, in both languages.
        for (const DeviceState state : {DeviceState::Stopping, DeviceState::Waiting, DeviceState::Measuring,
                                        DeviceState::Communicating}) {
            app.link.SetState(state);
            app.window->UpdateStatusIndicator();
            const QImage picture = status->grab().toImage();
            const QColor background = status->palette().color(QPalette::Window);
            const int w = picture.width(), h = picture.height();
            int touching = 0;
            // The two pixel lines inside the one-pixel border hold no ink.
            for (int x = 1; x < w - 1; ++x)
                for (const int y : {1, 2, h - 3, h - 2})
                    touching += picture.pixelColor(x, y) != background;
            // The first loop checks rows 1, 2, h-3 and h-2; this one checks columns 1, 2, w-3 and
            // w-2. With h = 20 the rows are 1, 2, 17 and 18. A corner pixel counted twice does not
            // matter, since the total must be 0.
            for (int y = 1; y < h - 1; ++y)
                for (const int x : {1, 2, w - 3, w - 2})
                    touching += picture.pixelColor(x, y) != background;
            EXPECT_EQ(touching, 0) << status->text().toStdString() << " at " << status->font().pointSizeF() << " pt";
        }
    }
}

// Clicks routed as the system routes them: the widget under the point takes
// the click. Run under a real X server too (QT_QPA_PLATFORM=xcb, xvfb-run).
TEST(MainWindowFrame, MeasureTabCheckBoxesToggleAtTheirCentreAndLowerPart)
{
    for (const int language : {kEnglishOffset, kJapaneseOffset}) {
        AppFixture app(language);
        frmMain &w = *app.window;
        frmMainMeasureTab &t = *w.measureTab;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Always on top last: it re-creates the window.
        for (QCheckBox *box : {t.Check2, t.chkSensor, t.chkCSV, t.Check3, t.chkGRAPH0, t.Check1}) {
            // The four points are the centre, three-quarter height, and two points 2 pixels above
            // the bottom edge at a quarter and three quarters of the width.
            const int x = box->width(), y = box->height();
            // An even number of clicks leaves each box as it was ("Save Data"
            // unticked would disable the CSV box).
            for (const QPoint p : {QPoint(x / 2, y / 2), QPoint(x / 2, 3 * y / 4), QPoint(x / 4, y - 2),
                                   QPoint(3 * x / 4, y - 2)}) {
                const bool before = box->isChecked();
                // The click goes to the window handle at the point mapped into window coordinates,
                // so the widget under that point takes it.
                QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, box->mapTo(&w, p));
                QCoreApplication::processEvents();
                EXPECT_NE(box->isChecked(), before)
                    << box->text().toStdString() << " at " << p.x() << "," << p.y() << " (language " << language << ")";
                // Waiting for exposure after every click covers Check1's re-created window.
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            }
        }
    }
}

TEST(MainWindowFrame, BusyStateRules)
{
    AppFixture app;
    frmMainMeasureTab &t = *app.window->measureTab;
    struct Case {
        bool manualRange;
        bool manualScale;
    };
    // One case has manual range and manual scale both off, the other both on. Busy must disable
    // the same controls either way.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        app.window->SetManualRangeChecked(c.manualRange);
        t.chkGRAPH0->setChecked(c.manualScale);
        // Busy leaves Stop (Command4), Exit and the other tabs usable.
        app.window->SetControlsEnabled(false);
        EXPECT_FALSE(t.Combo1->isEnabled());
        EXPECT_FALSE(t.TextB[0]->isEnabled());
        EXPECT_FALSE(t.Command5->isEnabled());
        EXPECT_TRUE(t.Command4->isEnabled());
        EXPECT_TRUE(app.window->Command1->isEnabled()) << "Exit stays usable";
        EXPECT_TRUE(app.window->graphTab->btnGRAPH1->isEnabled()) << "other tabs are left alone";
        // Leaving busy re-enables Combo1 only with manual range and TextB[1] only with manual
        // scale, and disables Stop again.
        app.window->SetControlsEnabled(true);
        EXPECT_EQ(t.Combo1->isEnabled(), c.manualRange);
        EXPECT_EQ(t.TextB[1]->isEnabled(), c.manualScale);
        EXPECT_FALSE(t.Command4->isEnabled());
    }
}

TEST(MainWindowFrame, ParameterFilesSaveAndLoad)
{
    AppFixture app;
    const QString path = app.home.file(QStringLiteral("set.VPF"));
    // The handler stands in for the file dialog, checks the VPF suffix and returns one path for
    // both save and load.
    SetFileHandler([&](const FileRequest &request) -> std::optional<QString> {
        EXPECT_EQ(request.defaultSuffix, "VPF");
        return path;
    });
    // A comma in the device name survives the save and load round trip.
    app.globals.parameters.DeviceName = QStringLiteral("A,B");
    app.window->measureTab->Command10->click();
    app.globals.parameters = PvParameters{};
    app.window->measureTab->Command9->click();
    EXPECT_EQ(app.globals.parameters.DeviceName, "A,B");

    // Returning no path is a cancelled dialog: loading then changes nothing.
    SetFileHandler([](const FileRequest &) { return std::nullopt; });
    app.globals.parameters.DeviceArea = 3;
    app.window->measureTab->Command9->click();
    EXPECT_EQ(app.globals.parameters.DeviceArea, 3) << "a cancelled dialog changes nothing";
}

TEST(MainWindowTester, DownloadFillsTheListAndDataSaveWritesIt)
{
    // VT27_TESTER is set only while the fixture starts, and tab 4 is visible because of it.
    qputenv("VT27_TESTER", "1");
    AppFixture app;
    qunsetenv("VT27_TESTER");
    EXPECT_TRUE(app.window->SSTab1->isTabVisible(4));
    // btnTESTER fills MSFlexGrid4 with the simulator's three records. Command12 then saves them
    // through the file handler, which must see a save request.
    app.window->testerTab->btnTESTER->click();
    QTableWidget *grid = app.window->testerTab->MSFlexGrid4;
    EXPECT_EQ(grid->rowCount(), 3) << "the simulator holds three tester records";
    ASSERT_NE(grid->item(0, 0), nullptr);
    EXPECT_EQ(grid->item(0, 0)->text(), "1");
    const QString csv = app.home.file(QStringLiteral("tester.CSV"));
    SetFileHandler([&](const FileRequest &request) -> std::optional<QString> {
        EXPECT_TRUE(request.save);
        return csv;
    });
    app.window->testerTab->Command12->click();
    EXPECT_TRUE(QFile::exists(csv));
}

TEST(MainWindowStart, QtsOwnDialogsSpeakTheProgramsLanguage)
{
    // Builds a fresh message box on each call and returns its Yes button's text.
    const auto yes = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    };
    {
        AppFixture app(kJapaneseOffset);
        EXPECT_TRUE(yes().contains(QStringLiteral("はい"))) << yes().toStdString();
        EXPECT_NE(QFileDialog::tr("Look in:"), "Look in:") << "the file and folder pickers";
    }
    AppFixture app(kEnglishOffset);
    EXPECT_EQ(yes(), "&Yes");
    EXPECT_EQ(QFileDialog::tr("Look in:"), "Look in:");
}

TEST(MainWindowStart, AnIgnoredSettingsFileIsNamedOnce)
{
    AppFixture app;
    EXPECT_TRUE(app.messages.isEmpty());
    // The ignored file is set after start-up, and Load runs again to report it.
    app.globals.ignoredSettingsFile = app.home.file(QStringLiteral("VT27.INI"));
    app.window->Load();
    ASSERT_EQ(app.messages.size(), 1);
    EXPECT_TRUE(app.messages.front().startsWith(UiText(9020)));
    // The message ends with the path in the platform's separators.
    EXPECT_TRUE(app.messages.front().endsWith(QDir::toNativeSeparators(app.globals.ignoredSettingsFile)));
}

TEST(MainWindowStart, LogoPathThatIsNoPictureFileLeavesTheBoxEmpty)
{
    for (const bool directory : {true, false}) {
        TempDir elsewhere;
        AppFixture app(kEnglishOffset, {}, [&](Settings &s) {
            s.UseBuiltInLogo = false;
            // The logo path is either a folder or a missing file. Both leave the logo empty and
            // give no message.
            s.LogoFile = directory ? elsewhere.path() : elsewhere.file(QStringLiteral("missing.gif"));
        });
        EXPECT_TRUE(app.window->measureTab->ImageLogo->pixmap().isNull());
        EXPECT_TRUE(app.messages.isEmpty());
    }
}

TEST(MainWindowLists, DayListSelectionDrivesViewGraphAndUpload)
{
    AppFixture app;
    // The day-list data files are copied from the source tree into the data folder.
    for (const QString &name : QDir(QStringLiteral(VT27_SOURCE_DIR "/tests/data")).entryList({"*.VDF"}))
        QFile::copy(QStringLiteral(VT27_SOURCE_DIR "/tests/data/") + name, app.data.file(name));
    frmMainGraphTab &g = *app.window->graphTab;
    g.list.picker->setDate(QDate(2013, 5, 21));
    app.window->SSTab1->setCurrentIndex(1);
    DayListGrid *grid = g.list.grid;
    ASSERT_EQ(grid->rowCount(), 2) << "two records of 2013/05/21";
    // Widening to two days adds the third record.
    g.TextDay->setValue(2);
    ASSERT_EQ(grid->rowCount(), 3) << "two days";

    g.btnGRAPH1->click();
    EXPECT_EQ(app.window->GraphWindow(), nullptr) << "nothing selected: nothing happens";
    grid->setCheckState(1, Qt::Checked);
    g.btnGRAPH1->click();
    ASSERT_NE(app.window->GraphWindow(), nullptr);
    // Column 0 holds a 1-based index into the day index, so "3" selects Entries[2].
    const int position = grid->text(1, 0).toInt() - 1;
    EXPECT_EQ(app.window->GraphWindow()->Input().record.FileName, app.globals.index.Entries[std::size_t(position)].FileName);

    g.txtUPLOAD->setText(QStringLiteral("7"));
    g.btnUPLOAD[0]->click();
    // The upload sends 441 "U," commands, ending with "U,441,7" carrying the value typed.
    EXPECT_EQ(app.sent(QStringLiteral("U,")).size(), 441) << "440 lines and the closing U,441";
    EXPECT_EQ(app.sent(QStringLiteral("U,441,")), QStringList{"U,441,7"});
    EXPECT_TRUE(g.btnUPLOAD[0]->isEnabled());
}
