/*
 * Runs a report conversion: it opens one backend, then for each data file loads it into the
 * caller's record, writes its workbook and sorts the outcome into the result. Progress and
 * messages go out through the context's callbacks. Cancellation is checked before each file and,
 * through the backend options, while the office works. ConvertReports turns the selected index
 * entries into file paths for RunReports; the two text helpers format the progress counter.
 */
#include "report/ReportRun.h"

#include "data/DataFile.h"
#include "surface/ImageSurface.h"
#include "common/ProgramFolder.h"
#include "common/UiText.h"

#include <QFileInfo>

namespace vt27 {
namespace {

void Message(const ReportRunContext &context, int id)
{
    if (context.OnMessage)
        context.OnMessage(id, UiText(id));
}

}  // namespace

ReportRunResult RunReports(const QStringList &dataFilePaths, const ReportRunContext &context,
                           MeasurementRecord &record)
{
    ReportRunResult result;
    ReportContext report;
    ReportOpenOptions open = context.Open;
    // The run's cancel check also serves the backend unless the options bring their own.
    if (!open.Backend.isCancelled)
        open.Backend.isCancelled = context.IsCancel;
    if (!OpenReportContext(report, open)) {
        // A failed open while the user has cancelled counts as a cancellation, not a template
        // error, so no message is shown.
        if (context.IsCancel && context.IsCancel())
            result.Cancelled = true;   // while the office started: nothing to report
        else
            Message(context, kMessageFormatFileReadError);
        return result;
    }
    result.Opened = true;

    const CurveFlags flags = ReportCurveFlags();
    const std::unique_ptr<ImageSurface> picture = MakeReportPicture();
    const int total = static_cast<int>(dataFilePaths.size());
    int done = 0;
    // Progress starts at 0 of total, and each file advances it before its work, so the last file
    // shows the total while it is being made.
    if (context.OnProgress)
        context.OnProgress(done, total);

    for (const QString &dataPath : dataFilePaths) {
        if (context.IsCancel && context.IsCancel()) {
            result.Cancelled = true;
            break;
        }
        ++done;
        if (context.OnProgress)
            context.OnProgress(done, total);
        const QString fileName = QFileInfo(dataPath).fileName();
        // Loaded into a copy: a failed load leaves the current record as it
        // was instead of half overwritten.
        MeasurementRecord loaded = record;
        // A file that fails to load is only listed; no message is raised and the loop goes on.
        if (!LoadDataFile(dataPath, loaded)) {
            result.UnreadableFiles << fileName;
            continue;
        }
        loaded.FileName = fileName;
        // When the run ends, the caller's record holds the last file that loaded.
        record = loaded;

        const QString reportPath = JoinPath(context.ConvertedFolder, ReportFileName(context.Prefix, fileName));
        if (context.OnReportPath)
            context.OnReportPath(reportPath);
        const ReportOutcome outcome =
            CreateReport(report, reportPath, record, *picture, context.CurveColors, flags, context.Scale);
        if (outcome == ReportOutcome::Saved) {
            result.WrittenPaths << reportPath;
        } else if (outcome == ReportOutcome::SaveFailed) {
            result.FailedPaths << reportPath;
            Message(context, kMessageCreateReportError);
        } else if (outcome == ReportOutcome::Cancelled) {
            result.Cancelled = true;
            break;
        } else {
            // The office died and would not come back: the remaining records
            // cannot be made either.
            result.FailedPaths << reportPath;
            result.OfficeLost = true;
            Message(context, kMessageFormatFileReadError);
            break;
        }
    }
    // The restart count is read before closing, because closing drops the backend.
    result.Restarts = report.Backend ? report.Backend->Restarts() : 0;
    CloseReportContext(report);
    return result;
}

ReportRunResult ConvertReports(const DataIndex &index, const SelectionFlags &flags, const ReportRunContext &context,
                               MeasurementRecord &record)
{
    QStringList paths;
    for (int position : flags.selectedPositions(index.size()))
        paths << JoinPath(context.DataFolder, index.Entries[static_cast<size_t>(position)].FileName);
    return RunReports(paths, context, record);
}

QString ProgressCountText(int number)
{
    // Non-negative numbers get a leading space where a minus sign would go: 7 gives " 7" and -1
    // gives "-1", so ProgressTotalText(12) gives "/  12".
    return number < 0 ? QString::number(number) : u' ' + QString::number(number);
}

QString ProgressTotalText(int total)
{
    return QStringLiteral("/ ") + ProgressCountText(total);
}

}  // namespace vt27
