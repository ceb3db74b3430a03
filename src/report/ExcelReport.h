#pragma once
// One spreadsheet workbook per measurement record, made from the template
// "Format.xls": its sheet "format" is the report page, its sheet "define"
// names the cells of that page that receive each value and the range that
// receives the graph picture.

#include "data/MeasurementRecord.h"
#include "graph/GraphTypes.h"
#include "report/ReportBackend.h"
#include "report/ReportCells.h"
#include "report/ReportPlugin.h"
#include "common/AppTables.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <memory>
#include <vector>

namespace vt27 {

class ImageSurface;

inline constexpr char kReportPictureFileName[] = "tmpGraph.bmp";

// Held for one Convert run: the office and the open template.
struct ReportContext {
    std::unique_ptr<ReportBackend> Backend;
    QString TemplatePath;
    QString PictureFolder;     // where the temporary bitmap is written
    QString Error;             // why opening failed (diagnostic)
};

struct ReportOpenOptions {
    QString TemplatePath;      // empty: Format.xls in the program's folder
    QString ProgramFolder;     // empty: ProgramFolder()
    ReportBackendFactory Factory;   // empty: the plugin
    ReportBackendOptions Backend;
};

// Starts the office and opens the template. False when there is no office,
// it does not start, or the template or one of its two sheets cannot be read
// (the caller shows message 9005).
bool OpenReportContext(ReportContext &context, const ReportOpenOptions &options = {});
void CloseReportContext(ReportContext &context);

// Draws the report graph on `picture`, saves it as the temporary bitmap,
// builds the workbook at `reportPath` and deletes the bitmap.
ReportOutcome CreateReport(ReportContext &context, const QString &reportPath, const MeasurementRecord &record,
                           ImageSurface &picture, const CurveColourTable &colours, const CurveFlags &flags,
                           const ManualScale &scale);

// The hidden picture the graph is drawn on: 8000 x 8000 twips.
std::unique_ptr<ImageSurface> MakeReportPicture();
// Measured I-V and P-V only.
CurveFlags ReportCurveFlags();

}  // namespace vt27
