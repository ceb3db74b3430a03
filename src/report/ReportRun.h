#pragma once
// The Convert command's report branch: one workbook per selected record,
// with progress and the messages 9005 (no office or template, once) and 9006
// (a report that could not be saved). A record that cannot be loaded is
// skipped and named in the result instead of being reported with the
// previous record's content.

#include "data/DataIndex.h"
#include "data/MeasurementRecord.h"
#include "graph/GraphTypes.h"
#include "report/ExcelReport.h"
#include "common/AppTables.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vt27 {

inline constexpr int kMessageFormatFileReadError = 9005;
inline constexpr int kMessageCreateReportError = 9006;

struct ReportRunContext {
    QString DataFolder;        // Settings::DataFolder (ConvertReports)
    QString ConvertedFolder;   // Settings::ConvertedFolder; its existence is not tested
    QString Prefix;            // the prefix box's current text
    CurveColourTable CurveColors = kDefaultCurveColors;
    ManualScale Scale;         // read once per run
    ReportOpenOptions Open;    // template, program folder, backend

    // Running number (0 before the first record) and total.
    std::function<void(int done, int total)> OnProgress;
    // Each report path before it is made (the Save tab's file-name box).
    std::function<void(const QString &path)> OnReportPath;
    // A message of the text table: id and its text.
    std::function<void(int id, const QString &text)> OnMessage;
    // Polled before each record and, while the office works, about every
    // 50 ms (a window handles its events there, so that its Cancel works).
    std::function<bool()> IsCancel;
};

struct ReportRunResult {
    bool Opened = false;           // false: message 9005 was given, unless Cancelled
    QStringList WrittenPaths;
    QStringList FailedPaths;       // reports that could not be saved (9006 each)
    QStringList UnreadableFiles;   // data files skipped: they could not be loaded
    bool OfficeLost = false;       // the office died and could not be restarted
    bool Cancelled = false;
    int Restarts = 0;
};

// Reports for data files given by path (the command-line tool).
ReportRunResult RunReports(const QStringList &dataFilePaths, const ReportRunContext &context,
                           MeasurementRecord &record);
// Reports for the selected index positions in order (the Convert command).
ReportRunResult ConvertReports(const DataIndex &index, const SelectionFlags &flags, const ReportRunContext &context,
                               MeasurementRecord &record);

// Texts of the progress dialog's labels 1 and 2: " 3" and "/  7".
QString ProgressCountText(int number);
QString ProgressTotalText(int total);

}  // namespace vt27
