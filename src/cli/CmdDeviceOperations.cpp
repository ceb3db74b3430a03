// The instrument operations of `vt27-tool device`: measure, download, tester,
// params-get, params-set, sensors, clock, upload and erase. Each runs the same
// routine as its button, with the main window played by the console.

#include "cli/DeviceMessages.h"
#include "cli/DeviceOperations.h"
#include "app/AppGlobals.h"
#include "common/Conventions.h"
#include "common/UiText.h"
#include "data/CsvExport.h"
#include "data/DataFile.h"
#include "device/ClockSetting.h"
#include "device/DataDownload.h"
#include "device/MeasurementCycle.h"
#include "device/PvParameterTransfer.h"
#include "device/ReplyText.h"
#include "device/SensorReadings.h"
#include "device/UploadErase.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace vt27::cli {
namespace {

// Indices 0 to 2 of these lists are what SelectVoltageRangeIndex and SelectCurrentRangeIndex
// accept.
const QStringList kVoltageRanges = {QStringLiteral("1000"), QStringLiteral("600"), QStringLiteral("100")};
const QStringList kCurrentRanges = {QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("2")};

// The main window on the console: its controls start from the settings, its
// message boxes go to standard error, its windows run without showing.
class ConsoleMainWindow final : public MainWindowView {
public:
    // Nonzero integers in the settings become checked boxes. The range texts pass through
    // OfferedEntry, so each one is always an entry of its list.
    ConsoleMainWindow(ConsoleConnectionView &connection, const Settings &settings)
        : manualRange(settings.ManualRange != 0), voltageRange(OfferedEntry(settings.VoltageRangeText, kVoltageRanges)),
          currentRange(OfferedEntry(settings.CurrentRangeText, kCurrentRanges)),
          useSensorUnit(settings.UseSensorUnit != 0),
          m_connection(connection)
    {
    }

    // The version texts are kept in the session's connection view, so versions set during one
    // operation are read from the same place the connect operation reads.
    void SetMainVersion(const QString &text) override { m_connection.SetMainVersion(text); }
    void SetSensorVersion(const QString &text) override { m_connection.SetSensorVersion(text); }
    QString MainVersion() const override { return m_connection.MainVersion(); }
    QString SensorVersion() const override { return m_connection.SensorVersion(); }
    QString Caption() const override { return m_connection.Caption(); }
    // messageShown lets each operation tell that a failure has already been explained on standard
    // error, so it can skip printing its own reason.
    void ShowError(const QString &title, const QString &text) override
    {
        messageShown = true;
        m_connection.ShowError(title, text);
    }

    // The console has no controls, status indicator, upload window or tester list, so these calls
    // do nothing.
    void SetControlsEnabled(bool) override {}
    void UpdateStatusIndicator() override {}
    // Warnings go straight to standard error and also count as a shown message.
    void ShowWarning(const QString &title, const QString &text) override
    {
        messageShown = true;
        PrintErr(title + QStringLiteral(": ") + text + u'\n');
    }
    // Always reports the box as checked, so the routines behave as though saving a data file is
    // requested.
    bool SaveDataChecked() const override { return true; }
    bool ManualRangeChecked() const override { return manualRange; }
    QString VoltageRangeText() const override { return voltageRange; }
    QString CurrentRangeText() const override { return currentRange; }
    bool UseSensorUnitChecked() const override { return useSensorUnit; }
    // These setters let the routines change the control state, which PrintParameters and the
    // uploads read afterwards.
    void SetManualRangeChecked(bool checked) override { manualRange = checked; }
    bool SelectVoltageRangeIndex(int index) override { return select(kVoltageRanges, index, voltageRange); }
    bool SelectCurrentRangeIndex(int index) override { return select(kCurrentRanges, index, currentRange); }
    void SetUseSensorUnitChecked(bool checked) override { useSensorUnit = checked; }
    // Only the path is stored. RunMeasure treats a path that is still empty as a sign that no
    // record was stored.
    void ShowRecordGraph(const QString &path) override { graphPath = path; }
    // The loader runs to completion inside this call.
    void RunLoadDialog(RecordLoader &loader) override { RunRecordLoader(loader); }
    bool AskEraseMeasuredData() override { return false; }   // the tool never erases on its own
    QString UploadNumberText() const override { return uploadNumber; }
    QString FirstSelectedDataFile() const override { return uploadFile; }
    void ShowUploadWindow(const QString &) override {}
    void SetUploadProgress(const QString &) override {}
    void CloseUploadWindow() override {}
    // No confirmation window is shown: the erase callback runs at once.
    void RunEraseWindow(const QString &, const QString &, const std::function<void()> &erase) override { erase(); }
    void RefillTesterList() override {}

    bool messageShown = false;
    bool manualRange;
    QString voltageRange;
    QString currentRange;
    bool useSensorUnit;
    QString graphPath;
    // RunUpload and RunErase overwrite uploadNumber and uploadFile before starting their routine.
    QString uploadNumber = QStringLiteral("0");
    QString uploadFile;

private:
    // The Measure tab's lists select the default for a range they do not offer.
    static QString OfferedEntry(const QString &text, const QStringList &entries)
    {
        // Indexing entries requires SelectComboEntry to return an index inside the list.
        return entries[SelectComboEntry(text, entries, 0)];
    }
    static bool select(const QStringList &entries, int index, QString &target)
    {
        // An out-of-range index returns false and leaves the stored text as it was.
        if (index < 0 || index >= entries.size())
            return false;
        target = entries[index];
        return true;
    }
    // A reference to the session's view, which must outlive this window.
    ConsoleConnectionView &m_connection;
};

// Everything an operation needs, built from the session.
struct Operation {
    // Members are constructed in declaration order, so main, parameters and record already exist
    // when ctx is built from them. Declaring ctx before them would hand it members that are not
    // yet constructed.
    explicit Operation(DeviceSession &session)
        : main(session.view, session.settings), ctx{session.link, main, session.settings, parameters, record}
    {
    }
    ConsoleMainWindow main;
    PvParameters parameters;
    MeasurementRecord record;
    OperationContext ctx;
};

// The boxes are plain arrays and the indices are not checked, so callers must keep them below
// kCoefBoxCount and kCommentBoxCount.
class ConsoleParameterDialog final : public ParameterDialogView {
public:
    QString CoefText(int index) const override { return coef[index]; }
    void SetCoefText(int index, const QString &text) override { coef[index] = text; }
    QString CommentText(int index) const override { return comment[index]; }
    void SetCommentText(int index, const QString &text) override { comment[index] = text; }
    void CloseDialog() override {}
    QString coef[kCoefBoxCount];
    QString comment[kCommentBoxCount];
};

// One object serves both sensor dialogs. boxes[3] holds the averaging count, and boxes[0] and
// boxes[1] hold the constants indexed by sensor number.
class ConsoleSensorDialogs final : public TemperatureDialogView, public RadiationDialogView {
public:
    QString AveragingText() const override { return boxes[3]; }
    // Input 1 writes temp1, and any other input writes temp2.
    void SetTemperatureText(int input, const QString &text) override { (input == 1 ? temp1 : temp2) = text; }
    int SelectedSensor() const override { return sensor; }
    QString SensorText(int index) const override { return boxes[index]; }
    void SetSensorText(int index, const QString &text) override { boxes[index] = text; }
    void SetIrradianceText(const QString &text) override { irradiance = text; }
    int sensor = 0;
    QString boxes[4];
    QString temp1, temp2, irradiance;
};

// An absent option returns the fallback even when it lies outside low and high, which lets callers
// use values such as 0 or -1 to mean "not given". A given value must parse as an integer inside
// the range, so "--series 0" or "--series 3.5" throws.
int IntOption(CliArgs &args, const QString &name, int fallback, int low, int high)
{
    const std::optional<QString> text = args.takeOption(name);
    if (!text)
        return fallback;
    bool ok = false;
    const int value = text->toInt(&ok);
    if (!ok || value < low || value > high)
        throw UsageError((name + QStringLiteral(" needs a whole number from %1 to %2").arg(low).arg(high)).toStdString());
    return value;
}

std::optional<double> NumberOption(CliArgs &args, const QString &name)
{
    const std::optional<QString> text = args.takeOption(name);
    if (!text)
        return std::nullopt;
    // The text is checked with IsNumeric before NumericValue converts it, and non-numeric text is
    // a usage error.
    if (!IsNumeric(*text))
        throw UsageError((name + QStringLiteral(" needs a number")).toStdString());
    return NumericValue(*text);
}

void NoPositional(CliArgs &args, const char *operation)
{
    if (!args.positional().isEmpty())
        throw UsageError(std::string(operation) + " takes no arguments");
}

QStringList DataFilesIn(const QString &folder)
{
    QStringList paths;
    const QDir dir(folder);
    // Only regular files with the data extension are listed. Paths pass through cleanPath so they
    // compare equal to the cleaned stored paths, and a missing folder gives an empty list.
    for (const QString &name : dir.entryList({QStringLiteral("*.") + QLatin1String(kDataFileExtension)}, QDir::Files))
        paths << QDir::cleanPath(dir.filePath(name));
    return paths;
}

// A record that came short is written as a data file that cannot be loaded;
// the tool leaves no such file of its own behind (the instrument still holds
// the record).
void RemoveUnstoredFiles(const QString &folder, const QStringList &before, const QStringList &stored)
{
    // A file is kept if it existed before the run or if the loader reports it as stored. Any other
    // new file is removed only if it fails to load, so a new file that loads is left in place.
    QStringList kept = before;
    for (const QString &path : stored)
        kept << QDir::cleanPath(path);
    for (const QString &path : DataFilesIn(folder)) {
        if (kept.contains(path))
            continue;
        MeasurementRecord record;
        if (!LoadDataFile(path, record))
            QFile::remove(path);
    }
}

// Why a manual measurement that showed no message stored no record.
QString MeasurementFailureText(const OperationContext &ctx)
{
    // The reason is chosen from how the last sweep ended.
    switch (ctx.state.LastSweep) {
    case SweepEnd::NoReply:
    case SweepEnd::Stopped:
        return UiText(9130);
    case SweepEnd::Refused:
        return UiText(9131).arg(ReplyLine(ctx.link));
    case SweepEnd::Accepted:
        return UiText(9132).arg(DownloadErrorText(ctx.state.DownloadError));
    case SweepEnd::NotStarted:
    case SweepEnd::LineLost:
        break;
    }
    // NotStarted, LineLost and any value the switch does not name fall through to the lost-line
    // text.
    return LineLostText();
}

int RunMeasure(DeviceSession &session, CliArgs &args)
{
    NoPositional(args, "measure");
    // The tool measures now, whatever schedule the settings hold.
    session.settings.AutoMode = 0;
    Operation op(session);
    // The folder listing is taken before the measurement so RemoveUnstoredFiles can tell which
    // files this run wrote.
    const QStringList before = DataFilesIn(session.settings.DataFolder);
    StartButton(op.ctx);
    // A shown message has already explained the failure, so nothing more is printed.
    if (op.main.messageShown)
        return kExitError;
    // No graph means no record was stored. A partial file is removed and the reason is printed
    // instead.
    if (op.main.graphPath.isEmpty()) {
        RemoveUnstoredFiles(session.settings.DataFolder, before, {});
        PrintErr(MeasurementFailureText(op.ctx) + u'\n');
        return kExitError;
    }
    PrintOut(op.main.graphPath + u'\n');
    return kExitOk;
}

int RunDownload(DeviceSession &session, CliArgs &args)
{
    const std::optional<QString> out = args.takeOption(QStringLiteral("--out"));
    // Defaults to all kStoredRecordCount records, and a value outside 1 to kStoredRecordCount is a
    // usage error.
    const int last = IntOption(args, QStringLiteral("--last"), kStoredRecordCount, 1, kStoredRecordCount);
    NoPositional(args, "download");
    Operation op(session);
    if (out) {
        const QString folder = CommandLinePath(*out);
        // mkpath creates any missing parent folders as well. If it fails, the command stops before
        // connecting.
        if (!QDir().mkpath(folder))
            throw CommandError(("cannot make the folder " + *out).toStdString());
        session.settings.DataFolder = folder;
    }
    // The "Load data" routine with the numbers 1..last.
    OperationContext &ctx = op.ctx;
    ctx.link.SetState(DeviceState::Communicating);
    // This makes the loader write each record it receives into a data file.
    ctx.state.SaveToDataFile = true;
    if (!Connect(ctx.link, ctx.view))
        return kExitError;
    // The listing is taken after connecting and before the first request, so only files written by
    // the loader count as new.
    const QStringList before = DataFilesIn(session.settings.DataFolder);
    RecordLoader loader(ctx, last);
    // A lost line ends the run: the requests after it cannot reach the instrument.
    while (loader.LineLostAt() == 0 && loader.Tick()) {
    }
    ctx.link.SetState(DeviceState::Stopping);
    RemoveUnstoredFiles(session.settings.DataFolder, before, loader.StoredFiles());

    for (const QString &file : loader.StoredFiles())
        PrintOut(file + u'\n');
    const int lostAt = loader.LineLostAt();
    // Failures at or after the lost record are left to the lost-line message that follows. With
    // lostAt 40, a failure of record 12 is printed but a failure of record 40 is not.
    for (const RecordFailure &failure : loader.Failures())
        if (lostAt == 0 || failure.Number < lostAt)
            PrintErr(UiText(9120).arg(failure.Number).arg(DownloadErrorText(failure.Error)) + u'\n');
    if (lostAt != 0)
        PrintErr(UiText(9126).arg(lostAt).arg(last) + u'\n');
    // The summary goes to standard error, so standard output holds only the stored file paths.
    PrintErr(QStringLiteral("%1 records stored in %2\n").arg(loader.StoredCount()).arg(session.settings.DataFolder));
    const QList<int> notStored = loader.NotStoredNumbers();
    if (!notStored.isEmpty()) {
        QStringList numbers;
        for (int number : notStored)
            numbers << QString::number(number);
        PrintErr(QStringLiteral("records not stored: %1\n").arg(numbers.join(QStringLiteral(", "))));
    }
    // Success needs every requested record stored and the line never lost.
    return notStored.isEmpty() && lostAt == 0 ? kExitOk : kExitError;
}

int RunTester(DeviceSession &session, CliArgs &args)
{
    NoPositional(args, "tester");
    Operation op(session);
    if (!DownloadTesterRecords(op.ctx)) {
        // A reply that makes no record ended it; otherwise the port failed.
        if (!op.main.messageShown)
            PrintErr(TesterRecordFromReply(session.link.ReplyFields())
                         ? LineLostText() + u'\n'
                         : QStringLiteral("tester download ended at a malformed record\n"));
        return kExitError;
    }
    // Each grid row becomes one tab-separated line.
    for (const QStringList &row : TesterGridRows(op.ctx.state.TesterRecords))
        PrintOut(row.join(u'\t') + u'\n');
    return kExitOk;
}

// Prints one "name<TAB>value" line for each parameter. The range and sensor-unit lines come from
// the console window's controls and the rest from op.parameters, with booleans printed as 1 or 0.
void PrintParameters(const Operation &op)
{
    const PvParameters &p = op.parameters;
    const QStringList lines = {
        QStringLiteral("ManualRange\t%1").arg(op.main.manualRange ? 1 : 0),
        QStringLiteral("VoltageRange\t") + op.main.voltageRange,
        QStringLiteral("CurrentRange\t") + op.main.currentRange,
        QStringLiteral("DeviceArea\t") + FormatGeneral(p.DeviceArea),
        QStringLiteral("Alpha\t") + FormatGeneral(p.Alpha),
        QStringLiteral("Beta\t") + FormatGeneral(p.Beta),
        QStringLiteral("Rs\t") + FormatGeneral(p.Rs),
        QStringLiteral("Kappa\t") + FormatGeneral(p.Kappa),
        QStringLiteral("SensorSelect\t%1").arg(p.SensorSelect),
        QStringLiteral("PyranometerConstant\t") + FormatGeneral(p.PyranometerConstant),
        QStringLiteral("ReferenceCellConstant\t") + FormatGeneral(p.ReferenceCellConstant),
        QStringLiteral("DeviceName\t") + p.DeviceName,
        QStringLiteral("SeriesCount\t%1").arg(p.SeriesCount),
        QStringLiteral("ParallelCount\t%1").arg(p.ParallelCount),
        QStringLiteral("UseSensorUnit\t%1").arg(op.main.useSensorUnit ? 1 : 0),
    };
    PrintOut(lines.join(u'\n') + u'\n');
}

// The instrument's parameters into the dialog, as the dialog's Download
// does; false when the operation showed a message.
bool DownloadIntoDialog(Operation &op, ConsoleParameterDialog &dialog, PvParameterReading &reading)
{
    // The dialog is filled from the current parameters first, so any box the download does not
    // reach keeps its start value.
    FillParameterDialog(op.parameters, dialog);
    reading = DownloadPvParameters(op.ctx, dialog);
    return !op.main.messageShown;
}

int RunParamsGet(DeviceSession &session, CliArgs &args)
{
    NoPositional(args, "params-get");
    Operation op(session);
    ConsoleParameterDialog dialog;
    PvParameterReading reading;
    if (!DownloadIntoDialog(op, dialog, reading))
        return kExitError;
    // A message-free but incomplete reading still fails here.
    if (!reading.Complete()) {
        // The rest would be start values, not what the instrument holds.
        PrintErr(ReadFailureText(reading) + u'\n');
        return kExitError;
    }
    PrintParameters(op);
    return kExitOk;
}

// True when every parameter the upload sends but the command line does not
// set was read from the instrument.
bool UnsetValuesWereRead(const PvParameterReading &reading, const std::map<int, bool> &sentAndSet)
{
    // The reading stops at FailedParameter, so only that parameter and the ones after it in
    // PvParameterNumbers are unread. If FailedParameter is not in the list, indexOf gives -1 and
    // the loop does not run.
    if (reading.Complete())
        return true;
    const QList<int> &numbers = PvParameterNumbers();
    for (qsizetype i = numbers.indexOf(reading.FailedParameter); i >= 0 && i < numbers.size(); ++i) {
        const auto sent = sentAndSet.find(numbers[i]);
        // A parameter that is sent but not set means its start value would be uploaded. For
        // example, if the reading failed at 12 and --series was not given while 13 comes later in
        // the list, the result is false.
        if (sent != sentAndSet.end() && !sent->second)
            return false;
    }
    return true;
}

int RunParamsSet(DeviceSession &session, CliArgs &args)
{
    // The values not given are those the instrument holds.
    const std::optional<double> numbers[] = {
        NumberOption(args, QStringLiteral("--area")), NumberOption(args, QStringLiteral("--alpha")),
        NumberOption(args, QStringLiteral("--beta")), NumberOption(args, QStringLiteral("--rs")),
        NumberOption(args, QStringLiteral("--kappa"))};
    // The fallbacks lie outside their ranges, so 0 for series and parallel and -1 for sensor-unit
    // mean "not given".
    const int series = IntOption(args, QStringLiteral("--series"), 0, 1, 99);
    const int parallel = IntOption(args, QStringLiteral("--parallel"), 0, 1, 99);
    const int sensorUnit = IntOption(args, QStringLiteral("--sensor-unit"), -1, 0, 1);
    std::optional<QString> name = args.takeOption(QStringLiteral("--name"));
    NoPositional(args, "params-set");
    if (name) {
        // One command line per parameter: the name cannot carry a line end
        // or a field separator into the instrument.
        if (FieldText(*name) != *name || name->contains(u','))
            throw UsageError("--name must not contain a comma or a line end");
        *name = name->left(8);
    }

    Operation op(session);
    ConsoleParameterDialog dialog;
    PvParameterReading reading;
    // The download comes first so that every value not given on the command line is the
    // instrument's own.
    if (!DownloadIntoDialog(op, dialog, reading))
        return kExitError;
    // The upload sends these parameters: a value neither read nor given would
    // overwrite the instrument's with a start value.
    const std::map<int, bool> sentAndSet = {
        {3, numbers[0].has_value()}, {4, numbers[1].has_value()}, {5, numbers[2].has_value()},
        {6, numbers[3].has_value()}, {7, numbers[4].has_value()}, {12, name.has_value()},
        {13, series > 0},            {14, parallel > 0},          {15, sensorUnit >= 0}};
    if (!UnsetValuesWereRead(reading, sentAndSet)) {
        PrintErr(ReadFailureText(reading) + u'\n' + UiText(9102) + u'\n');
        return kExitError;
    }
    // Coefficient boxes 0 to 4 hold area, alpha, beta, Rs and kappa, boxes 5 and 6 hold the series
    // and parallel counts, and comment box 1 holds the name.
    for (int i = 0; i < 5; ++i)
        if (numbers[i])
            dialog.coef[i] = FormatGeneral(*numbers[i]);
    if (series > 0)
        dialog.coef[5] = QString::number(series);
    if (parallel > 0)
        dialog.coef[6] = QString::number(parallel);
    if (name)
        dialog.comment[1] = *name;
    // Use of the sensor unit is a window control, not a dialog box, so it is set on the console
    // window.
    if (sensorUnit >= 0)
        op.main.useSensorUnit = sensorUnit == 1;
    // The edited boxes are copied back into op.parameters, which is what UploadPvParameters sends.
    CopyParameterDialog(dialog, op.parameters);
    const bool uploaded = UploadPvParameters(op.ctx);
    // A shown message takes precedence over the upload's own result.
    if (op.main.messageShown)
        return kExitError;
    if (!uploaded) {
        PrintErr(UiText(9109) + u'\n');
        return kExitError;
    }
    PrintParameters(op);
    return kExitOk;
}

// Reads the instrument's sensor type and the constant it holds for it, as
// the parameter download does (they land in op.parameters).
PvParameterReading ReadSensorSettings(Operation &op)
{
    // ReadPvParameters needs a dialog, but only op.parameters is used afterwards.
    ConsoleParameterDialog unused;
    if (!Connect(op.ctx.link, op.main))
        return {-1, PvReadFailure::NotConnected};
    // Only parameters 8 and 9, the sensor type and its constant, are read.
    return ReadPvParameters(op.ctx, unused, {8, 9});
}

// Sends the sensor type (unless -1) and/or the constant the command line set,
// then reads them back. False (after saying why) when the instrument did not
// take them.
bool UploadSensorChoice(Operation &op, int sensor, std::optional<double> constant)
{
    DeviceLink &link = op.ctx.link;
    if (!Connect(link, op.main))
        return false;
    try {
        // The sensor type is sent with SendAndWait and the constant with SetParameter, formatted
        // by FormatFixed with 6.
        if (sensor >= 0)
            link.SendAndWait(QStringLiteral("P,8,") + QString::number(sensor));
        if (constant)
            SetParameter(link, QStringLiteral("P,9,") + FormatFixed(*constant, 6));
    } catch (const PortError &) {
        PrintErr(UiText(9109) + u'\n');
        return false;
    }
    // The values are read back into op.parameters, which then holds what the instrument kept.
    const PvParameterReading check = ReadSensorSettings(op);
    if (!check.Complete()) {
        if (!op.main.messageShown)
            PrintErr(ReadFailureText(check) + u'\n');
        return false;
    }
    const PvParameters &p = op.parameters;
    if (sensor >= 0 && p.SensorSelect != sensor) {
        PrintErr(UiText(9111).arg(QStringLiteral("SensorSelect %1").arg(sensor)).arg(p.SensorSelect) + u'\n');
        return false;
    }
    // Sensor 0 uses the pyranometer constant, and any other sensor uses the reference cell
    // constant.
    const double held = p.SensorSelect == 0 ? p.PyranometerConstant : p.ReferenceCellConstant;
    // Both values are compared as 6-place texts, the same form that was sent, so a difference in
    // floating-point digits is not reported as a mismatch.
    if (constant && FormatFixed(held, 6) != FormatFixed(*constant, 6)) {
        PrintErr(UiText(9111).arg(QStringLiteral("SensorConstant ") + FormatFixed(*constant, 6)).arg(FormatGeneral(held)) +
                 u'\n');
        return false;
    }
    return true;
}

int RunSensors(DeviceSession &session, CliArgs &args)
{
    const int averaging = IntOption(args, QStringLiteral("--average"), 1, 1, 10);
    const int sensorGiven = IntOption(args, QStringLiteral("--sensor"), -1, 0, 1);
    const std::optional<double> constant = NumberOption(args, QStringLiteral("--constant"));
    const bool upload = args.takeFlag(QStringLiteral("--upload"));
    NoPositional(args, "sensors");
    // An upload sends only values from --sensor and --constant, so at least one of them is
    // required.
    if (upload && sensorGiven < 0 && !constant)
        throw UsageError("--upload sends what --sensor and --constant set; give at least one");

    Operation op(session);
    op.ctx.link.SetState(DeviceState::Communicating);
    // The state is Communicating only while the instrument's sensor settings are read.
    const PvParameterReading held = ReadSensorSettings(op);
    op.ctx.link.SetState(DeviceState::Stopping);
    if (op.main.messageShown)
        return kExitError;
    if (!held.Complete()) {
        PrintErr(ReadFailureText(held) + u'\n');
        return kExitError;
    }
    // Any nonzero SensorSelect is treated as sensor 1.
    const int heldSensor = op.parameters.SensorSelect == 0 ? 0 : 1;
    const int sensor = sensorGiven >= 0 ? sensorGiven : heldSensor;
    // The instrument keeps one constant, that of its selected sensor.
    if (sensor != heldSensor && !constant) {
        PrintErr(UiText(9110) + u'\n');
        return kExitError;
    }

    ConsoleSensorDialogs dialogs;
    FillRadiationDialog(op.parameters, dialogs);
    dialogs.sensor = sensor;
    dialogs.boxes[3] = QString::number(averaging);
    // A given constant goes into the box of the chosen sensor, overriding the value filled from
    // the instrument.
    if (constant)
        dialogs.boxes[sensor] = FormatGeneral(*constant);
    // Temperature 1 is read first, and a shown message stops the run before temperature 2 and
    // irradiance are read.
    MeasureTemperature(op.ctx, dialogs, 1);
    if (op.main.messageShown)
        return kExitError;
    MeasureTemperature(op.ctx, dialogs, 2);
    MeasureIrradiance(op.ctx, dialogs);
    // All three readings are printed even when one of them failed.
    PrintOut(QStringLiteral("Temp.1\t%1\nTemp.2\t%2\nEr\t%3\n").arg(dialogs.temp1, dialogs.temp2, dialogs.irradiance));
    // An empty box or "-----" is a reading that failed.
    bool readingFailed = false;
    const std::pair<const char *, QString> readings[] = {
        {"Temp.1", dialogs.temp1}, {"Temp.2", dialogs.temp2}, {"Er", dialogs.irradiance}};
    for (const auto &[name, text] : readings) {
        if (text.isEmpty() || text == kFailedReading) {
            PrintErr(UiText(9112).arg(QLatin1String(name)) + u'\n');
            readingFailed = true;
        }
    }
    // The upload runs after the readings. A sensorGiven of -1 leaves the sensor type unsent.
    if (upload && !UploadSensorChoice(op, sensorGiven, constant))
        return kExitError;
    // A failed reading still gives an error status even when the upload succeeded.
    return readingFailed ? kExitError : kExitOk;
}

int RunClock(DeviceSession &session, CliArgs &args)
{
    NoPositional(args, "clock");
    Operation op(session);
    if (!SetClock(op.ctx)) {
        // Connect and the read-back say why; a lost line says nothing.
        if (!op.main.messageShown)
            PrintErr(LineLostText() + u'\n');
        return kExitError;
    }
    // Prints in ISO format the time the link's clock reads after the clock was set.
    PrintOut(QStringLiteral("clock set to %1\n").arg(session.link.GetClock().now().toString(Qt::ISODate)));
    return kExitOk;
}

int RunUpload(DeviceSession &session, CliArgs &args)
{
    const std::optional<QString> number = args.takeOption(QStringLiteral("--number"));
    const QStringList files = args.positional();
    if (files.size() != 1 || !number)
        throw UsageError("upload FILE --number N");
    // The data number must be numeric and lie between 0 and kMaxUploadNumber.
    if (!IsNumeric(*number) || NumericValue(*number) < 0 || NumericValue(*number) > kMaxUploadNumber)
        throw UsageError("--number needs a data number from 0 to 120");
    // The file path is resolved with CommandLinePath, and its absolute path is what the upload
    // routine is given.
    const QFileInfo file(CommandLinePath(files[0]));
    if (!file.isFile() || !file.isReadable())
        throw CommandError(("cannot read " + files[0]).toStdString());

    Operation op(session);
    op.main.uploadFile = file.absoluteFilePath();
    op.main.uploadNumber = NormalizeUploadNumber(*number);
    const UploadEraseOutcome outcome = StartUploadOrErase(op.ctx, UploadMode::Upload);
    if (!outcome.Connected)
        return kExitError;
    // The count of sent lines is printed even when the upload then fails.
    PrintOut(QStringLiteral("%1 lines sent\n").arg(outcome.LinesSent));
    bool failed = false;
    if (outcome.LinesRefused > 0) {
        PrintErr(UiText(9140).arg(outcome.LinesRefused).arg(outcome.LinesSent) + u'\n');
        failed = true;
    }
    // Without the closing command no closing reply exists, so the run ends here.
    if (!outcome.Finished) {
        PrintErr(QStringLiteral("upload ended without its closing command\n"));
        return kExitError;
    }
    // A missing closing reply and a reply other than OK produce different messages. Both fail.
    if (outcome.ClosingReply == kReplyNone) {
        PrintErr(UiText(9142) + u'\n');
        failed = true;
    } else if (outcome.ClosingReply != kReplyOk) {
        PrintErr(UiText(9141).arg(ReplyLine(session.link)) + u'\n');
        failed = true;
    }
    return failed ? kExitError : kExitOk;
}

int RunErase(DeviceSession &session, CliArgs &args)
{
    const QStringList what = args.positional();
    if (what.size() != 1)
        throw UsageError("erase N|all");
    // "all" selects EraseMeasured with number "0", while a number selects EraseUploaded for that
    // data number.
    const bool all = what[0] == QStringLiteral("all");
    if (!all && (!IsNumeric(what[0]) || NumericValue(what[0]) < 0 || NumericValue(what[0]) > kMaxUploadNumber))
        throw UsageError("erase needs an uploaded data number from 0 to 120, or all");
    Operation op(session);
    op.main.uploadNumber = all ? QStringLiteral("0") : NormalizeUploadNumber(what[0]);
    const UploadEraseOutcome outcome =
        StartUploadOrErase(op.ctx, all ? UploadMode::EraseMeasured : UploadMode::EraseUploaded);
    if (!outcome.Connected)
        return kExitError;
    if (!outcome.Finished) {
        PrintErr(QStringLiteral("no reply to the erase command\n"));
        return kExitError;
    }
    const QString reply = FieldText(session.link.ReplyFields()[0]);
    PrintOut(QStringLiteral("reply: %1\n").arg(reply));
    // The reply is uppercased before the comparison, so "ok" passes as well as "OK".
    if (reply.toUpper() != QStringLiteral("OK")) {
        PrintErr(UiText(9143).arg(ReplyLine(session.link)) + u'\n');
        return kExitError;
    }
    return kExitOk;
}

// Operations registered with only three arguments declare no options here, so RunDevice rejects
// any option given with them.
const DeviceOperationRegistration measureOperation(
    "measure", "measure    one manual measurement, stored in the data folder; prints the file",
    [](DeviceSession &s, CliArgs &a) { return RunMeasure(s, a); });
const DeviceOperationRegistration downloadOperation(
    "download", "download [--out DIR] [--last N]    stored records 1..N (300) into data files; prints them",
    [](DeviceSession &s, CliArgs &a) { return RunDownload(s, a); }, {QStringLiteral("--out"), QStringLiteral("--last")});
const DeviceOperationRegistration testerOperation(
    "tester", "tester    the 20 tester records, tab-separated",
    [](DeviceSession &s, CliArgs &a) { return RunTester(s, a); });
const DeviceOperationRegistration paramsGetOperation(
    "params-get", "params-get    the PV device parameters the instrument holds",
    [](DeviceSession &s, CliArgs &a) { return RunParamsGet(s, a); });
// This list must name every option that RunParamsSet takes, because RunDevice rejects a given
// option that the chosen operation does not declare.
const DeviceOperationRegistration paramsSetOperation(
    "params-set",
    "params-set [--area X] [--alpha X] [--beta X] [--rs X] [--kappa X] [--series N] [--parallel N] [--name TEXT] "
    "[--sensor-unit 0|1]    change PV device parameters",
    [](DeviceSession &s, CliArgs &a) { return RunParamsSet(s, a); },
    {QStringLiteral("--area"), QStringLiteral("--alpha"), QStringLiteral("--beta"), QStringLiteral("--rs"),
     QStringLiteral("--kappa"), QStringLiteral("--series"), QStringLiteral("--parallel"), QStringLiteral("--name"),
     QStringLiteral("--sensor-unit")});
// --upload is declared as a flag and the others as value options, matching how RunSensors takes
// them.
const DeviceOperationRegistration sensorsOperation(
    "sensors",
    "sensors [--average N] [--sensor 0|1] [--constant X] [--upload]    temperatures and irradiance with the "
    "instrument's sensor and constant unless given; --upload sends what --sensor and --constant set",
    [](DeviceSession &s, CliArgs &a) { return RunSensors(s, a); },
    {QStringLiteral("--average"), QStringLiteral("--sensor"), QStringLiteral("--constant")}, {QStringLiteral("--upload")});
const DeviceOperationRegistration clockOperation(
    "clock", "clock    set the instrument clock to this computer's time",
    [](DeviceSession &s, CliArgs &a) { return RunClock(s, a); });
const DeviceOperationRegistration uploadOperation(
    "upload", "upload FILE --number N    send a data file into the instrument as data number N (0-120)",
    [](DeviceSession &s, CliArgs &a) { return RunUpload(s, a); }, {QStringLiteral("--number")});
// Erase declares no options: its number or "all" is a positional argument.
const DeviceOperationRegistration eraseOperation(
    "erase", "erase N|all    erase uploaded data N (0: all uploaded data), or all measured data",
    [](DeviceSession &s, CliArgs &a) { return RunErase(s, a); });

}  // namespace
}  // namespace vt27::cli
