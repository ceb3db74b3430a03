/*
 * Opens a report backend on the template, makes one workbook per record with it and closes it
 * again; a ReportContext carries the backend between these calls. CreateReport draws the graph on
 * the caller's reused picture and saves it as a temporary bitmap in the picture folder. It then
 * hands the backend a request with the cell values, the sheet name and the format codes, and
 * removes the bitmap afterwards.
 */
#include "report/ExcelReport.h"

#include "common/Conventions.h"
#include "graph/ReportGraph.h"
#include "surface/ImageSurface.h"
#include "common/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

namespace vt27 {
namespace {

// Also a read-only leftover of an earlier run: it must not keep the new
// graph out.
void RemoveBitmap(const QString &path)
{
    if (QFileInfo::exists(path)) {
        // Owner write permission is added first so that the removal is not refused on a read-only
        // file.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        QFile::remove(path);
    }
}

}  // namespace

bool OpenReportContext(ReportContext &context, const ReportOpenOptions &options)
{
    // Any backend left from an earlier open is closed first, so opening twice does not leave two
    // offices running.
    CloseReportContext(context);
    const QString programFolder = options.ProgramFolder.isEmpty() ? ProgramFolder() : options.ProgramFolder;
    context.PictureFolder = programFolder;
    context.TemplatePath = options.TemplatePath.isEmpty() ? EnsureReportTemplate(programFolder) : options.TemplatePath;
    context.Error.clear();

    std::unique_ptr<ReportBackend> backend =
        options.Factory ? options.Factory(&context.Error) : LoadReportBackend(&context.Error);
    if (!backend)
        return false;
    if (!backend->Open(context.TemplatePath, options.Backend)) {
        context.Error = backend->LastError();
        // The failed backend is closed here and freed when the function returns. context.Backend
        // stays empty, so CreateReport answers SaveFailed.
        backend->Close();
        return false;
    }
    context.Backend = std::move(backend);
    return true;
}

void CloseReportContext(ReportContext &context)
{
    if (context.Backend) {
        context.Backend->Close();
        context.Backend.reset();
    }
}

std::unique_ptr<ImageSurface> MakeReportPicture()
{
    return std::make_unique<ImageSurface>(kReportPictureTwips, kReportPictureTwips);
}

CurveFlags ReportCurveFlags()
{
    CurveFlags flags{};
    flags[kRawIV] = true;
    flags[kRawPV] = true;
    return flags;
}

ReportOutcome CreateReport(ReportContext &context, const QString &reportPath, const MeasurementRecord &record,
                           ImageSurface &picture, const CurveColourTable &colours, const CurveFlags &flags,
                           const ManualScale &scale)
{
    if (!context.Backend)
        return ReportOutcome::SaveFailed;

    ReportRequest request;
    request.outputPath = reportPath;
    request.sheetName = ReportSheetName(record.MeasureDate, record.MeasureTime);
    request.cells = ReportCellValues(record);
    // The user's short date and time patterns are turned into office format codes by
    // OfficeFormatCode.
    request.dateFormatCode = OfficeFormatCode(ShortDatePattern());
    request.timeFormatCode = OfficeFormatCode(TimePattern());

    picture.clear();
    // The picture is reused for every record: without this the pen width the
    // last curve left behind would thicken the next report's frame.
    picture.setDrawWidth(1);
    DrawReportGraph(picture, record, flags, colours, scale);
    const QString bitmap = JoinPath(context.PictureFolder, QString::fromLatin1(kReportPictureFileName));
    // The bitmap is removed before saving so that an old file can never reach this report when the
    // save fails.
    RemoveBitmap(bitmap);
    if (picture.save(bitmap))
        request.picturePath = bitmap;   // a graph that cannot be saved leaves the report without it

    const ReportOutcome outcome = context.Backend->Create(request);
    RemoveBitmap(bitmap);
    return outcome;
}

}  // namespace vt27
