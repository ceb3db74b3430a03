/*
 * Test doubles for instrument operations. FakeMainWindow implements MainWindowView by storing what
 * it is told in public fields and appending to the messages and events lists, and it answers
 * queries from public fields that tests preset. FakeParameterDialog keeps the dialog's box texts
 * in arrays. OpsFixture wires these, together with LinkFixture's link, settings, port and clock,
 * into an OperationContext, opens the port, and can attach a simulator for commands left
 * unscripted. Tests drive an operation through ctx, then assert on the recorded lists and on the
 * commands sent.
 */
#pragma once
// Instrument operations on a scripted port and fake time: a fake main window
// that records what the operations show, and the operation context around it
// (the instrument simulator can answer on the scripted port).

#include "data/MeasurementRecord.h"
#include "device/DataDownload.h"
#include "device/OperationContext.h"
#include "device/PvParameterTransfer.h"
#include "sim/SimInstrument.h"
#include "settings/PvParameters.h"
#include "support/LinkFixture.h"
#include "support/SimResponder.h"
#include "support/TempDir.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace vt27::test {

class FakeMainWindow final : public MainWindowView {
public:
    // ConnectionView.
    void SetMainVersion(const QString &text) override { mainVersion = text; }
    void SetSensorVersion(const QString &text) override { sensorVersion = text; }
    QString MainVersion() const override { return mainVersion; }
    QString SensorVersion() const override { return sensorVersion; }
    QString Caption() const override { return QStringLiteral("VT-27 Test"); }
    // Errors and warnings share the messages list as "kind|title|text", so a test can check their
    // relative order.
    void ShowError(const QString &title, const QString &text) override { messages << QStringLiteral("error|") + title + u'|' + text; }

    // MainWindowView.
    void SetControlsEnabled(bool enabled) override
    {
        controlsEnabled = enabled;
        // Logged in events beside the flag, so a test sees each change in order with the other
        // events, not just the final state.
        events << (enabled ? QStringLiteral("enable") : QStringLiteral("disable"));
    }
    void UpdateStatusIndicator() override { ++statusUpdates; }
    void ShowWarning(const QString &title, const QString &text) override { messages << QStringLiteral("warning|") + title + u'|' + text; }
    bool SaveDataChecked() const override { return saveData; }
    bool ManualRangeChecked() const override { return manualRange; }
    QString VoltageRangeText() const override { return voltageRange; }
    QString CurrentRangeText() const override { return currentRange; }
    bool UseSensorUnitChecked() const override { return useSensorUnit; }
    void SetManualRangeChecked(bool checked) override { manualRange = checked; }
    // Index picks from a fixed list: 1 sets voltageRange to "600"; an index outside 0..2 returns
    // false and leaves the text unchanged.
    bool SelectVoltageRangeIndex(int index) override { return select(index, {"1000", "600", "100"}, voltageRange); }
    bool SelectCurrentRangeIndex(int index) override { return select(index, {"30", "10", "2"}, currentRange); }
    void SetUseSensorUnitChecked(bool checked) override { useSensorUnit = checked; }
    void ShowRecordGraph(const QString &path) override { graphs << path; }
    void RunLoadDialog(RecordLoader &loader) override
    {
        events << QStringLiteral("load dialog");
        // Hands the loader and loadProgress straight to RunRecordLoader in place of a dialog;
        // loadProgress stays empty unless a test sets it.
        RunRecordLoader(loader, loadProgress);
    }
    bool AskEraseMeasuredData() override
    {
        events << QStringLiteral("erase question");
        return eraseAnswer;
    }
    QString UploadNumberText() const override { return uploadNumber; }
    QString FirstSelectedDataFile() const override { return selectedFile; }
    void ShowUploadWindow(const QString &caption) override { events << QStringLiteral("upload window|") + caption; }
    void SetUploadProgress(const QString &label) override { progress << label; }
    void CloseUploadWindow() override { events << QStringLiteral("upload window closed"); }
    void RunEraseWindow(const QString &caption, const QString &label, const std::function<void()> &erase) override
    {
        events << QStringLiteral("erase window|") + caption + u'|' + label;
        // Runs the erase action at once, after recording the caption and label, as if the window
        // had run it.
        erase();
    }
    void RefillTesterList() override { events << QStringLiteral("tester list"); }

    // Defaults that a test may change before running an operation; the version texts start as
    // placeholders until an operation sets them.
    QString mainVersion = QStringLiteral("-------");
    QString sensorVersion = QStringLiteral("-------");
    bool controlsEnabled = true;
    int statusUpdates = 0;
    bool saveData = true;
    bool manualRange = false;
    QString voltageRange = QStringLiteral("1000");
    QString currentRange = QStringLiteral("30");
    bool useSensorUnit = true;
    bool eraseAnswer = false;
    QString uploadNumber = QStringLiteral("0");
    QString selectedFile;
    std::function<void(const RecordLoader &)> loadProgress;
    QStringList messages;
    QStringList events;
    QStringList graphs;
    QStringList progress;

private:
    static bool select(int index, const QStringList &entries, QString &target)
    {
        if (index < 0 || index >= entries.size())
            return false;
        target = entries[index];
        return true;
    }
};

// The PV parameter dialog's boxes.
class FakeParameterDialog final : public ParameterDialogView {
public:
    // The index must lie within the array's box count.
    QString CoefText(int index) const override { return coef[index]; }
    void SetCoefText(int index, const QString &text) override { coef[index] = text; }
    QString CommentText(int index) const override { return comment[index]; }
    void SetCommentText(int index, const QString &text) override { comment[index] = text; }
    void CloseDialog() override { closed = true; }

    QString coef[kCoefBoxCount];
    QString comment[kCommentBoxCount];
    bool closed = false;
};

struct OpsFixture : LinkFixture {
    OpsFixture()
    {
        // Points the folders at the fixture's temporary directories and fixes the start, end and
        // interval times, so every test starts from the same settings.
        settings.DataFolder = dataDir.path();
        settings.ConvertedFolder = csvDir.path();
        settings.AutoCsv = 0;
        settings.StartTime = QStringLiteral("06:00:00");
        settings.EndTime = QStringLiteral("18:00:00");
        settings.IntervalTime = QStringLiteral("00:10:00");
        // Opened here so an operation can send commands at once.
        link.OpenPort();
    }

    // Lets a simulator answer every command that has no scripted answer.
    SimInstrument &useSimulator(SimOptions options = {})
    {
        // Replaces any earlier simulator; the new one is given the fixture's fake clock, so its
        // timing follows the test's clock.
        sim = std::make_unique<SimInstrument>(std::move(options), clock);
        AttachSimulator(port, *sim);
        return *sim;
    }
    // Commands sent that start with the prefix.
    QStringList sent(const QString &prefix) const { return port.sentStartingWith(prefix); }
    // Counts only commands that equal the text exactly, unlike sent, which matches prefixes.
    int count(const QString &command) const { return port.sentCommands().count(command); }

    // ctx is built from main, parameters and record, which are declared before it, so they already
    // exist when it is constructed.
    TempDir dataDir;
    TempDir csvDir;
    FakeMainWindow main;
    PvParameters parameters;
    MeasurementRecord record;
    OperationContext ctx{link, main, settings, parameters, record};
    std::unique_ptr<SimInstrument> sim;
};

}  // namespace vt27::test
