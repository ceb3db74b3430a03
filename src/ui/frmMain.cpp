/*
 * Builds the main window from five tab pages and two bottom buttons, and loads its controls from
 * the shared settings. Button clicks and the 10 ms timer go to the instrument operations through
 * m_ctx, which binds the device link, this window as the view, and the global settings, parameters
 * and record. Load must run after construction: it opens the port and fills controls that the
 * constructor only created. Closing asks for confirmation when the link state requires it, shuts
 * the link down, ends the other visible windows and quits.
 */
#include "ui/frmMain.h"

#include "ui/AppResources.h"
#include "ui/BoxBehaviour.h"
#include "ui/Dialogs.h"
#include "ui/LocalizeForm.h"
#include "ui/Twips.h"
#include "device/AutoSchedule.h"
#include "device/ClockSetting.h"
#include "device/DataDownload.h"
#include "device/MeasurementCycle.h"
#include "ui/frmLoad.h"
#include "ui/frmGraph.h"
#include "ui/frmUPLOAD.h"
#include "ui/frmYesNo.h"
#include "common/UiText.h"
#include "ui/frmMainListTabs.h"
#include "ui/frmMainMeasureTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace vt27 {

namespace {
// The tab captions take this much of the tab control's height; the places
// of the tabs' controls are given from the control's top.
constexpr double kTabHeaderTwips = 360;
constexpr char kBuiltInLogo[] = ":/vt27/LOGO.gif";
constexpr int kSettingsFileIgnoredTextId = 9020;
}  // namespace

// CustomizeWindowHint keeps only the hints listed, so the window has a title, system menu and
// close box but no minimize or maximize button.
frmMain::frmMain(AppGlobals &globals, DeviceLink &link, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_globals(globals),
      m_ctx{link, *this, globals.settings, globals.parameters, globals.record}
{
    buildFrame();
    connectMeasureTab();
    connectListTabs();
}

frmMain::~frmMain()
{
    DropFocusHandlers(this);
    // The QPointer becomes null once a graph window has closed and deleted itself, so only a
    // window still open is deleted here.
    if (m_graph)
        delete m_graph.data();
}

void frmMain::buildFrame()
{
    ApplyDesignFont(this);
    SetTextId(this, 10);
    setFixedSize(TwipsToPixels(9495), TwipsToPixels(7215));

    SSTab1 = new QTabWidget(this);
    SSTab1->setGeometry(TwipsRect(120, 120, 9255, 6375));
    // Each page gets the header height so it can place its controls in twips measured from the tab
    // control's top.
    measureTab = new frmMainMeasureTab(SSTab1, kTabHeaderTwips);
    graphTab = new frmMainGraphTab(SSTab1, kTabHeaderTwips);
    saveTab = new frmMainSaveTab(SSTab1, kTabHeaderTwips);
    irrTab = new frmMainIrrTab(SSTab1, kTabHeaderTwips);
    testerTab = new frmMainTesterTab(SSTab1, kTabHeaderTwips);
    // The tab indices used by tabClicked and setTabVisible(4) depend on this order: measure,
    // graph, save, irradiance, tester.
    const std::array<int, 5> tabIds{100, 200, 300, 400, 500};
    QWidget *pages[5] = {measureTab, graphTab, saveTab, irrTab, testerTab};
    for (int i = 0; i < 5; ++i)
        SSTab1->addTab(pages[i], DesignText(tabIds[std::size_t(i)]));

    // The label belongs to the tab control, so placeVersionLabel can align it with the control's
    // right edge on the caption row.
    lblVer = new QLabel(kVersionLabelText, SSTab1);
    lblVer->adjustSize();

    Command11 = Tagged<QPushButton>(this, 1030, TwipsRect(120, 6600, 2055, 495));
    Command1 = Tagged<QPushButton>(this, 11, TwipsRect(7320, 6600, 2055, 495));

    Timer1 = new QTimer(this);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &frmMain::TimerTick);
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmMain::tabClicked);
}

void frmMain::Load()
{
    ApplyToolkitLanguage();
    LocalizeForm(this);
    m_ctx.link.OpenPort();
    Settings &s = m_globals.settings;
    frmMainMeasureTab &t = *measureTab;
    t.chkSensor->setChecked(s.UseSensorUnit != 0);

    const QStringList volts{QStringLiteral("1000"), QStringLiteral("600"), QStringLiteral("100")};
    const QStringList amps{QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("2")};
    t.Combo1->clear();
    t.Combo1->addItems(volts);
    t.Combo1->setCurrentIndex(SelectComboEntry(s.VoltageRangeText, volts, 0));
    t.Combo2->clear();
    t.Combo2->addItems(amps);
    t.Combo2->setCurrentIndex(SelectComboEntry(s.CurrentRangeText, amps, 0));

    // setChecked does not emit clicked, so Check2's handler does not run here and chkCSV's enabled
    // state is left as it was.
    t.Check2->setChecked(true);
    SetManualRangeChecked(s.ManualRange != 0);

    t.TextB[0]->setText(QStringLiteral("1000"));
    t.TextB[1]->setText(QStringLiteral("30"));
    graphTab->TextB[0]->setText(QStringLiteral("1000"));
    graphTab->TextB[1]->setText(QStringLiteral("30"));

    // Today's date comes from the link's clock; all three day-list pickers start on it.
    const QDate today = m_ctx.link.GetClock().now().date();
    for (DayListControls *list : {&graphTab->list, &saveTab->list, &irrTab->list})
        list->picker->setDate(today);

    // Slots 0-6 colour the graph tab's seven swatches and slots 8-11 the irradiance tab's four.
    // Slot 7 is not applied in this loop, and a zero entry leaves its swatch unchanged.
    for (int i = 0; i < 12; ++i) {
        const Colour c = s.CurveColors[std::size_t(i)];
        if (c == 0)
            continue;
        if (i < 7)
            SetSwatchColour(graphTab->lblCURVE[std::size_t(i)], c);
        else if (i >= 8)
            SetSwatchColour(irrTab->lblCURVE[std::size_t(i - 8)], c);
    }
    // Emitting clicked by hand runs the first curve box's handler with its current state, which
    // setChecked would not do.
    emit graphTab->chkCURVE[0]->clicked(graphTab->chkCURVE[0]->isChecked());

    saveTab->TextExt->setText(QStringLiteral("CSV"));
    saveTab->optFILE[1]->setChecked(true);
    saveTab->lblFileName->clear();

    SSTab1->setCurrentIndex(0);
    SSTab1->setTabVisible(4, m_globals.showTesterTab);
    saveTab->Label16->hide();
    saveTab->TextExt->hide();

    SetControlsEnabled(true);
    t.chkCSV->setChecked(s.AutoCsv != 0);
    SetBoxText(saveTab->txtFileLabel, s.FilePrefix);
    // The box drops what its keys refuse (a path from a hand-edited settings
    // file); the CSV files after a download take the same prefix.
    s.FilePrefix = saveTab->txtFileLabel->text();

    showLogo();
    placeVersionLabel();
    // The timer starts only after the controls are filled, so the first schedule tick finds them
    // set.
    Timer1->start();
    // Named once: later saves leave that file alone without a word.
    if (!m_globals.ignoredSettingsFile.isEmpty())
        ShowMessage(this, {MessageKind::Warning, Caption(),
                           UiText(kSettingsFileIgnoredTextId) + u'\n' + QDir::toNativeSeparators(m_globals.ignoredSettingsFile)});
}

void frmMain::showLogo()
{
    const Settings &s = m_globals.settings;
    if (s.UseBuiltInLogo) {
        InitAppResources();
        // ShowLogo takes a path, so the built-in logo is copied to a temporary file, which is
        // removed as soon as ShowLogo returns.
        const QString path = ExtractResourceToTemporaryFile(QString::fromLatin1(kBuiltInLogo));
        if (path.isEmpty())
            return;
        measureTab->ShowLogo(path);
        QFile::remove(path);
    } else if (IsExistingFile(s.LogoFile) == 1) {
        measureTab->ShowLogo(s.LogoFile);
    }
}

void frmMain::TimerTick()
{
    // If the timer fires while ScheduleTick is still running and processing events, the nested
    // tick returns at once and is not made up later.
    if (m_inTick)
        return;
    m_inTick = true;
    ScheduleTick(m_ctx);
    m_inTick = false;
}

void frmMain::connectMeasureTab()
{
    frmMainMeasureTab &t = *measureTab;
    Settings &s = m_globals.settings;
    connect(t.Command2, &QPushButton::clicked, this, [this] { LoadDataButton(m_ctx); });
    connect(t.Command3, &QPushButton::clicked, this, [this] { StartButton(m_ctx); });
    connect(t.Command4, &QPushButton::clicked, this, [this] { StopButton(m_ctx); });
    connect(t.Check1, &QCheckBox::clicked, this, &frmMain::ApplyAlwaysOnTop);
    connect(t.Check2, &QCheckBox::clicked, this, [&t](bool on) { t.chkCSV->setEnabled(on); });
    connect(t.chkCSV, &QCheckBox::clicked, this, [&s](bool on) { s.AutoCsv = on ? 1 : 0; });
    connect(t.chkSensor, &QCheckBox::clicked, this, [&s](bool on) { StoreUseSensorUnit(s, on); });
    connect(t.Check3, &QCheckBox::clicked, this, [this](bool on) { SetManualRangeChecked(on); });
    // activated fires only when the user chooses an entry, so setting the index in Load writes
    // nothing back to the settings.
    connect(t.Combo1, &QComboBox::activated, this, [&s, &t] { StoreVoltageRange(s, t.Combo1->currentText()); });
    connect(t.Combo2, &QComboBox::activated, this, [&s, &t] { StoreCurrentRange(s, t.Combo2->currentText()); });
    connect(t.chkGRAPH0, &QCheckBox::clicked, this, [&t](bool on) {
        for (QLineEdit *box : t.TextB)
            box->setEnabled(on);
    });
    // i is captured by value, so each box keeps its own index once the loop has ended.
    for (int i = 0; i < 2; ++i) {
        SelectAllOnFocus(t.TextB[std::size_t(i)]);
        NormalizeOnFocusLoss(t.TextB[std::size_t(i)], [i](const QString &text) { return NormalizeScaleBoxText(i, text); });
    }
    connect(t.btnGRAPH0, &QPushButton::clicked, this, &frmMain::ViewGraphOfLastMeasurement);
    connect(t.Command5, &QPushButton::clicked, this, &frmMain::OpenGeneral);
    connect(t.Command6, &QPushButton::clicked, this, &frmMain::OpenParameters);
    connect(t.Command7, &QPushButton::clicked, this, &frmMain::OpenIrradiance);
    connect(t.Command8, &QPushButton::clicked, this, &frmMain::OpenTemperature);
    connect(t.Command9, &QPushButton::clicked, this, &frmMain::LoadParameterFileCommand);
    connect(t.Command10, &QPushButton::clicked, this, &frmMain::SaveParameterFileCommand);
    connect(Command11, &QPushButton::clicked, this, [this] { SetClock(m_ctx); });
}

void frmMain::ApplyAlwaysOnTop()
{
    setTopmost(measureTab->Check1->isChecked());
}

bool frmMain::IsTopmost() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void frmMain::setTopmost(bool topmost)
{
    if (IsTopmost() == topmost)
        return;
    // Changing the flag hides the window: show it again where it was.
    const bool visible = isVisible();
    const QPoint where = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible) {
        move(where);
        show();
    }
}

int frmMain::RunModal(QDialog &dialog)
{
    // Over a topmost main window the dialog is kept on top itself: making the
    // main window normal and topmost again re-creates it, which flickers.
    if (IsTopmost())
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const int result = ExecModal(dialog);
    ApplyAlwaysOnTop();
    return result;
}

void frmMain::tabClicked(int index)
{
    // setCurrentIndex below emits currentChanged again; this flag stops that second call from
    // running the handler.
    if (m_inTabClick)
        return;
    m_inTabClick = true;
    placeVersionLabel();
    // TabAfterClick is told whether Start is disabled. If it returns another tab, that tab is
    // selected and nothing is rescanned.
    const int tab = TabAfterClick(index, !measureTab->Command3->isEnabled());
    if (tab != index) {
        SSTab1->setCurrentIndex(tab);
    } else if (tab >= 1 && tab <= 3) {
        // A slow or network folder keeps the window waiting: it shows.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        RescanDataFolder(m_globals);
        // Tabs 1-3 rescan the data folder and refill their day list on every visit; the save tab
        // also shows the converted-data folder.
        refillDayList(tab);
        if (tab == 2)
            saveTab->lblFileName->setText(m_globals.settings.ConvertedFolder);
        QApplication::restoreOverrideCursor();
    } else if (tab == 4) {
        RefillTesterList();
    }
    m_inTabClick = false;
}

void frmMain::placeVersionLabel()
{
    lblVer->setText(kVersionLabelText);
    lblVer->adjustSize();
    lblVer->move(SSTab1->width() - lblVer->width(), 0);
    lblVer->raise();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // A close that arrives after shutdown is accepted without asking again or shutting down a
    // second time.
    if (m_shutDown) {
        event->accept();
        return;
    }
    // Only link states flagged by ShutDownNeedsConfirmation ask the question; answering no keeps
    // the window open.
    if (ShutDownNeedsConfirmation(m_ctx.link.State()) &&
        !ShowMessage(this, {MessageKind::Question, Caption(), UiText(8001)})) {
        event->ignore();
        return;
    }
    // The link is flagged as closing and the timer is stopped before FinishShutDown, so no
    // schedule tick runs during the shutdown.
    m_ctx.link.SetAppClosing(true);
    Timer1->stop();
    FinishShutDown(m_ctx.link, m_globals.settings, m_globals.programFolder);
    // This is set before the other windows close, so any close that reaches this window again is
    // accepted at once.
    m_shutDown = true;
    // The other windows, the most recent first; failures do not stop the end.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (*it == this || !(*it)->isVisible())
            continue;
        // Dialogs that refuse Escape and the close box still end here.
        if (auto *dialog = qobject_cast<QDialog *>(*it))
            dialog->done(QDialog::Rejected);
        else
            (*it)->close();
    }
    event->accept();
    // quit ends the event loop even if a window refused its close().
    QCoreApplication::quit();
}

}  // namespace vt27
