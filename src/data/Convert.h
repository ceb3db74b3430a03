#pragma once
// The Convert command's CSV branches over the selected index positions:
// "Selected Data" (one per-record CSV each) and "I-V Parameters" (one table).
// A record that fails to load is skipped and named in the result, never
// written with the content of the record loaded before it.

#include "data/DataIndex.h"
#include "data/MeasurementRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace vt27 {

// The message naming, once at the end of a Convert run, the records that
// could not be read or written.
inline constexpr int kMessageNotConverted = 9010;

struct ConvertContext {
    QString DataFolder;        // Settings::DataFolder
    QString ConvertedFolder;   // Settings::ConvertedFolder
    QString ProgramFolder;     // fallback when ConvertedFolder does not exist
    QString CsvExtension = QStringLiteral("CSV");   // Settings::CsvExtension
    QString Prefix;            // the prefix box's current text
    QDateTime PickerValue;     // the Save tab's date picker (I-V Parameters name)
    // Called with each path as it is written (the Save tab's file-name box).
    std::function<void(const QString &)> OnFileWritten;
};

struct ConvertResult {
    QStringList WrittenPaths;  // in order
    QStringList FailedFiles;   // data file names that could not be loaded or written
    bool ok() const { return FailedFiles.isEmpty(); }
};

// prefix + name without its last four characters + "." + extension
QString SelectedDataCsvName(const QString &prefix, const QString &dataFileName, const QString &extension);
// "CHARA" + yyyymmddhhnnss + ".CSV"
QString ParameterListFileName(const QDateTime &pickerValue);

// Each loads into `record` (the current record), as the application does; a
// file that fails to load leaves it as it was.
ConvertResult ConvertSelectedData(const DataIndex &index, const SelectionFlags &flags,
                                  const ConvertContext &context, MeasurementRecord &record);
ConvertResult ConvertParameterList(const DataIndex &index, const SelectionFlags &flags,
                                   const ConvertContext &context, MeasurementRecord &record);

// Names of files left out, one a line, for a message: at most twenty, then
// the count, so a long list cannot outgrow the screen.
QString NamedFileList(const QStringList &names);

}  // namespace vt27
