// vt27-tool device --port PATH OPERATION ...: instrument operations over a
// real serial port. Operations register themselves (DeviceOperations.h);
// `connect` lives here.

#include "cli/DeviceOperations.h"

#include "device/SystemLink.h"
#include "device/Clock.h"
#include "device/CommLog.h"
#include "device/SerialPort.h"
#include "settings/Settings.h"
#include "common/ProgramFolder.h"
#include "common/UiText.h"

namespace vt27::cli {

QString ConsoleConnectionView::Caption() const
{
    return QStringLiteral("VT-27");
}

// Sets m_errorShown before printing, recording that a message reached standard error so that a
// failure need not be reported a second time.
void ConsoleConnectionView::ShowError(const QString &title, const QString &text)
{
    m_errorShown = true;
    PrintErr(title + QStringLiteral(": ") + text + u'\n');
}

// A function-local static is built on first use, so registration objects in any source file can
// add to the map during static initialisation whatever order the files initialise in. Because
// std::map keeps its keys sorted, operations are listed by name.
std::map<QString, DeviceOperationInfo> &DeviceOperations()
{
    static std::map<QString, DeviceOperationInfo> operations;
    return operations;
}

DeviceOperationRegistration::DeviceOperationRegistration(const char *name, const char *usage,
                                                         DeviceOperationFn fn, QStringList valueOptions,
                                                         QStringList flags)
{
    // Assigning through operator[] means that a later registration under the same name replaces
    // the earlier one.
    DeviceOperations()[QString::fromUtf8(name)] =
        DeviceOperationInfo{QString::fromUtf8(usage), std::move(fn), std::move(valueOptions), std::move(flags)};
}

namespace {

// One usage line per registered operation, indented two spaces and in name order.
QString OperationList()
{
    QStringList lines;
    for (const auto &[name, info] : DeviceOperations())
        lines << QStringLiteral("  ") + info.usage;
    return lines.join(u'\n');
}

int RunDevice(CliArgs &args)
{
    const std::optional<QString> port = args.takeOption(QStringLiteral("--port"));
    // Take out every option some operation declares; which ones the chosen
    // operation gets is decided once its name is known.
    std::map<QString, QStringList> values;
    std::map<QString, int> flags;
    // Every option that any operation declares is removed from args here, so that positional()
    // afterwards holds only the operation name and its arguments. An option that two operations
    // share is taken only once because of the count check, and takeAll keeps each repeated value.
    for (const auto &[opName, info] : DeviceOperations()) {
        for (const QString &option : info.valueOptions)
            if (!values.count(option))
                values[option] = args.takeAll(option);
        for (const QString &flag : info.flags)
            if (!flags.count(flag))
                for (flags[flag] = 0; args.takeFlag(flag);)
                    ++flags[flag];
    }
    QStringList rest = args.positional();
    if (rest.isEmpty())
        throw UsageError(("device --port PATH OPERATION ...; operations:\n" + OperationList()).toStdString());
    // The first positional argument names the operation, and whatever follows it belongs to that
    // operation.
    const QString name = rest.takeFirst();
    const auto it = DeviceOperations().find(name);
    if (it == DeviceOperations().end())
        throw UsageError(("unknown device operation " + name + "; operations:\n" + OperationList()).toStdString());
    // The port is checked after the name, so a missing or unknown operation shows the operation
    // list before any complaint about --port.
    if (!port || port->isEmpty())
        throw UsageError("device needs --port PATH");

    Settings settings;
    LoadSettings(settings, ProgramFolder());   // log level and folder among them
    settings.PortName = CommandLinePortName(*port);

    SystemLink system(settings);
    ConsoleConnectionView view;
    DeviceSession session{system.link, view, settings};
    // Options that were given are appended to rest as option and value pairs, so the operation
    // parses them again from its own CliArgs. The map is ordered by option name, so "download
    // --out d --last 5" becomes ["--last","5","--out","d"]. A given option that the chosen
    // operation does not declare is a usage error.
    for (const auto &[option, given] : values) {
        if (given.isEmpty())
            continue;
        if (!it->second.valueOptions.contains(option))
            throw UsageError(("option " + option + " does not belong to " + name).toStdString());
        for (const QString &value : given)
            rest << option << value;
    }
    for (const auto &[flag, count] : flags) {
        if (count == 0)
            continue;
        if (!it->second.flags.contains(flag))
            throw UsageError(("option " + flag + " does not belong to " + name).toStdString());
        for (int i = 0; i < count; ++i)
            rest << flag;
    }
    CliArgs operationArgs(rest);
    const int status = it->second.run(session, operationArgs);
    // The port is closed once the operation returns, whatever status it returns.
    system.link.ClosePort();
    return status;
}

// Reported text of a version label: the sensor version keeps the reply's
// line end, which a console line does not want.
QString LabelText(const QString &label)
{
    QString text = label;
    // Trailing CR and LF are chopped one at a time, so "\r\n" loses both characters. Line ends
    // inside the text are left untouched.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

int RunConnect(DeviceSession &session, CliArgs &args)
{
    if (!args.positional().isEmpty())
        throw UsageError("connect takes no arguments");
    // The link is in Communicating only for the handshake and is set to Stopping again whether or
    // not Connect succeeded.
    session.link.SetState(DeviceState::Communicating);
    const bool ok = Connect(session.link, session.view);
    session.link.SetState(DeviceState::Stopping);
    if (!ok)
        return kExitError;
    // Two tab-separated lines go to standard output, with the versions read back from the view
    // that Connect filled in.
    PrintOut(QStringLiteral("Main Unit FW Ver.\t%1\nSensor Unit FW Ver.\t%2\n")
                 .arg(LabelText(session.view.MainVersion()), LabelText(session.view.SensorVersion())));
    return kExitOk;
}

const Registration deviceCommand(
    "device", "device --port PATH OPERATION [ARGS...]",
    [](CliArgs &args) { return RunDevice(args); });

// Connect declares no options, so RunDevice rejects any option given alongside it.
const DeviceOperationRegistration connectOperation(
    "connect", "connect    handshake and print the firmware versions",
    [](DeviceSession &session, CliArgs &args) { return RunConnect(session, args); });

}  // namespace

}  // namespace vt27::cli
