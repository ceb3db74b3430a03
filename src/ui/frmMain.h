#pragma once
// The main window: five tabs, Set Clock and Exit below them, the 10 ms timer
// of the status indicator and the daily schedule, the busy state, "Always on
// top" around every modal dialog, and the window side of every instrument
// operation (MainWindowView).

#include "device/OperationContext.h"
#include "report/ExcelReport.h"
#include "app/AppGlobals.h"
#include "app/MainWindowRules.h"

#include <QPointer>
#include <QStringList>
#include <QTime>
#include <QWidget>
#include <array>

class QDialog;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace vt27 {

class frmAnalysis;
class frmGraph;
class frmMainGraphTab;
class frmMainIrrTab;
class frmMainMeasureTab;
class frmMainSaveTab;
class frmMainTesterTab;
class frmUPLOAD;
struct DayListControls;

class frmMain : public QWidget, public MainWindowView {
    Q_OBJECT
public:
    // globals and link must outlive the window.
    frmMain(AppGlobals &globals, DeviceLink &link, QWidget *parent = nullptr);
    ~frmMain() override;

    // The window's load: localization, port, controls from the settings,
    // logo, timer.
    void Load();

    OperationContext &Context() { return m_ctx; }
    AppGlobals &Globals() { return m_globals; }

    // One tick of Timer1 (never nested).
    void TimerTick();
    // "Always on top": topmost when Check1 is ticked.
    void ApplyAlwaysOnTop();
    bool IsTopmost() const;
    // A modal dialog: main window normal meanwhile, then Check1 applied again.
    int RunModal(QDialog &dialog);

    // Buttons of the first tab and below the tabs.
    void OpenGeneral();
    void OpenParameters();
    void OpenIrradiance();
    void OpenTemperature();
    void LoadParameterFileCommand();
    void SaveParameterFileCommand();
    void ViewGraphOfLastMeasurement();
    // OpenRecordGraph(0 or 1): false when the file did not load.
    bool OpenRecordGraph(int source, const QString &path);
    frmGraph *GraphWindow() const;
    // The analysis window opened last, while it is open.
    frmAnalysis *AnalysisWindow() const;

    // Convert on the Save tab, by the chosen option.
    void ConvertCommand();
    // Where the reports' office and template come from (tests script it).
    ReportOpenOptions reportOptions;

    // Set when ShutDown went through.
    bool ShutDownDone() const { return m_shutDown; }

    QTabWidget *SSTab1;
    frmMainMeasureTab *measureTab;
    frmMainGraphTab *graphTab;
    frmMainSaveTab *saveTab;
    frmMainIrrTab *irrTab;
    frmMainTesterTab *testerTab;
    QPushButton *Command11;   // Set Clock
    QPushButton *Command1;    // Exit
    QLabel *lblVer;
    QTimer *Timer1;
    bool fYesNo = false;

    // ConnectionView.
    void SetMainVersion(const QString &text) override;
    void SetSensorVersion(const QString &text) override;
    QString MainVersion() const override;
    QString SensorVersion() const override;
    QString Caption() const override;
    void ShowError(const QString &title, const QString &text) override;
    // MainWindowView.
    void SetControlsEnabled(bool enabled) override;
    void UpdateStatusIndicator() override;
    void ShowWarning(const QString &title, const QString &text) override;
    bool SaveDataChecked() const override;
    bool ManualRangeChecked() const override;
    QString VoltageRangeText() const override;
    QString CurrentRangeText() const override;
    bool UseSensorUnitChecked() const override;
    void SetManualRangeChecked(bool checked) override;
    bool SelectVoltageRangeIndex(int index) override;
    bool SelectCurrentRangeIndex(int index) override;
    void SetUseSensorUnitChecked(bool checked) override;
    void ShowRecordGraph(const QString &path) override;
    void RunLoadDialog(RecordLoader &loader) override;
    bool AskEraseMeasuredData() override;
    QString UploadNumberText() const override;
    QString FirstSelectedDataFile() const override;
    void ShowUploadWindow(const QString &caption) override;
    void SetUploadProgress(const QString &label) override;
    void CloseUploadWindow() override;
    void RunEraseWindow(const QString &caption, const QString &label, const std::function<void()> &erase) override;
    void RefillTesterList() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFrame();
    void connectMeasureTab();
    void connectListTabs();
    void tabClicked(int index);
    void placeVersionLabel();
    void refillDayList(int tab);
    // Day lists, Save tab and colour buttons (frmMainListWiring.cpp).
    void connectDayLists();
    void connectSaveTab();
    void dayListChanged(int tab);
    void sortDayList(int tab, int column);
    void setAllSelections(int tab, bool value);
    void chooseCurveColour(int slot, QLabel *swatch);
    QStringList convertReports();
    void showLogo();
    void setTopmost(bool topmost);

    AppGlobals &m_globals;
    OperationContext m_ctx;
    StatusIndicatorState m_status;
    QPointer<frmGraph> m_graph;
    QPointer<frmAnalysis> m_analysis;
    QPointer<frmUPLOAD> m_upload;
    bool m_inTick = false;
    bool m_inTabClick = false;
    bool m_shutDown = false;
    std::array<int, 3> m_listSortOrder{};   // ListSortOrder of the Graph, Save and Irr lists
    QTime m_pickerTime;                     // the date pickers' time of day
    bool m_converting = false;
};

}  // namespace vt27
