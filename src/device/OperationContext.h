#pragma once
// What every instrument operation works on: the link, the main window as the
// operations see it (controls they read and set, message boxes, the windows
// they open), the settings, the PV parameters, the current record and the
// state the operations keep between calls. The application implements
// MainWindowView on frmMain; tests and vt27-tool fake it.

#include "data/CsvExport.h"
#include "data/MeasurementRecord.h"
#include "device/Connection.h"
#include "device/DeviceLink.h"
#include "settings/PvParameters.h"
#include "settings/Settings.h"

#include <QString>
#include <functional>
#include <vector>

namespace vt27 {

class RecordLoader;

// How the last sweep of MeasureOnce ended; callers that report more than its
// result (the tool) read it.
enum class SweepEnd { NotStarted, Stopped, NoReply, Refused, Accepted, LineLost };

// State of the operations that outlives one call.
struct OperationState {
    // Measurement cycle and daily schedule.
    bool StopRequested = false;
    bool AutoArmed = false;
    QString LastAutoMinute = QStringLiteral("1980/01/01 00:00:00");
    int IntervalMinutes = 10;
    SweepEnd LastSweep = SweepEnd::NotStarted;
    // Download.
    bool SaveToDataFile = true;
    int DownloadError = 0;
    QString LastDataFilePath;
    // Tester records 1..20 (index 0 is record 1); an empty list is an empty record.
    std::vector<TesterRecord> TesterRecords = std::vector<TesterRecord>(kTesterRecordCount);
};

// The main window's side of the operations. Inherits the version labels,
// caption and error box that Connect uses.
class MainWindowView : public ConnectionView {
public:
    // Busy state and status indicator.
    virtual void SetControlsEnabled(bool enabled) = 0;
    virtual void UpdateStatusIndicator() = 0;
    // A message box with the warning icon (text 9002).
    virtual void ShowWarning(const QString &title, const QString &text) = 0;

    // First tab: Check2 "Save Data", Check3 "Manual Range Settings", Combo1 /
    // Combo2 range lists, chkSensor "Use Sensor Unit".
    virtual bool SaveDataChecked() const = 0;
    virtual bool ManualRangeChecked() const = 0;
    virtual QString VoltageRangeText() const = 0;
    virtual QString CurrentRangeText() const = 0;
    virtual bool UseSensorUnitChecked() const = 0;
    // Set by the parameter download; each runs the control's click handling
    // (StoreManualRange etc. of MeasurementCycle.h). The Select calls return
    // false when the list has no entry of that index.
    virtual void SetManualRangeChecked(bool checked) = 0;
    virtual bool SelectVoltageRangeIndex(int index) = 0;
    virtual bool SelectCurrentRangeIndex(int index) = 0;
    virtual void SetUseSensorUnitChecked(bool checked) = 0;

    // Reaction to a manual measurement that downloaded: open the graph window
    // on the given data file.
    virtual void ShowRecordGraph(const QString &path) = 0;

    // "Load data": show frmLoad modally (main window not topmost meanwhile);
    // its 10 ms timer calls loader.Tick() (never nested) until it returns
    // false, its Cancel button calls loader.Cancel(), its label shows
    // loader.ProgressText(). Returns when the dialog has closed.
    virtual void RunLoadDialog(RecordLoader &loader) = 0;
    // frmYesNo with text 8000; true for Yes.
    virtual bool AskEraseMeasuredData() = 0;

    // Upload / erase frame: txtUPLOAD's text, and the full path of the first
    // data file selected in the day lists (empty when none is selected).
    virtual QString UploadNumberText() const = 0;
    virtual QString FirstSelectedDataFile() const = 0;
    // frmUPLOAD, upload mode: shown without blocking, caption text 7000.
    virtual void ShowUploadWindow(const QString &caption) = 0;
    // Sets its label, refreshes and focuses it, processes pending events.
    virtual void SetUploadProgress(const QString &label) = 0;
    virtual void CloseUploadWindow() = 0;
    // frmUPLOAD, erase modes: shown modally (main window not topmost meanwhile)
    // with the caption; its one-shot 100 ms timer sets the label and calls
    // erase(), then the window closes itself. Returns when it has closed.
    virtual void RunEraseWindow(const QString &caption, const QString &label,
                                const std::function<void()> &erase) = 0;

    // Tester tab: refill the tester list from OperationState::TesterRecords.
    virtual void RefillTesterList() = 0;
};

struct OperationContext {
    DeviceLink &link;
    MainWindowView &view;
    Settings &settings;
    PvParameters &parameters;
    MeasurementRecord &record;   // the current record (the automatic CSV loads into it)
    OperationState state{};
    // Folder of the temporary data file ("Save Data" cleared); empty: the
    // current directory.
    QString temporaryFolder{};
};

}  // namespace vt27
