// vt27-tool report: one spreadsheet report per data file, as Convert with
// "Create Reports" does.

#include "cli/CliCommand.h"
#include "common/Conventions.h"
#include "common/ProgramFolder.h"
#include "report/ReportRun.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace vt27::cli {
namespace {

ManualScale ParseManual(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2 || !IsNumeric(parts[0]) || !IsNumeric(parts[1]))
        throw UsageError("--manual takes VOLTAGE,CURRENT");
    ManualScale scale;
    scale.Manual = 1;
    scale.ManualVoltageMax = LimitManualVoltage(NumericValue(parts[0]));
    scale.ManualCurrentMax = LimitManualCurrent(NumericValue(parts[1]));
    return scale;
}

int RunReport(CliArgs &args)
{
    ReportRunContext context;
    context.Open.TemplatePath = args.takeOption(QStringLiteral("--template")).value_or(QString());
    context.ConvertedFolder = args.takeOption(QStringLiteral("--out")).value_or(QDir::currentPath());
    context.Prefix = args.takeOption(QStringLiteral("--prefix")).value_or(QString());
    context.CurveColors = ReadCurveColors(ProgramFolder());
    if (auto manual = args.takeOption(QStringLiteral("--manual")))
        context.Scale = ParseManual(*manual);
    const QStringList files = args.positional();
    if (files.isEmpty())
        throw UsageError("report needs at least one data file");
    if (!context.Open.TemplatePath.isEmpty())
        context.Open.TemplatePath = QFileInfo(context.Open.TemplatePath).absoluteFilePath();

    context.OnMessage = [](int id, const QString &text) { PrintErr(QStringLiteral("%1 %2\n").arg(id).arg(text)); };
    MeasurementRecord record;
    const ReportRunResult result = RunReports(files, context, record);
    for (const QString &path : result.WrittenPaths)
        PrintOut(path + u'\n');
    if (!result.UnreadableFiles.isEmpty())
        PrintErr(QStringLiteral("not readable, no report: %1\n").arg(result.UnreadableFiles.join(QStringLiteral(", "))));
    if (!result.Opened || result.OfficeLost || !result.FailedPaths.isEmpty() || !result.UnreadableFiles.isEmpty())
        return kExitError;
    return kExitOk;
}

const Registration reg("report", "report FILE... [--template PATH] [--out DIR] [--prefix P] [--manual V,I]",
                       RunReport);

}  // namespace
}  // namespace vt27::cli
