/*
 * Runs the Convert command's two CSV branches over the selected index positions, loading each data
 * file into the caller's current record first. Selected Data writes one file per record and
 * reports each path as it goes. I-V Parameters gathers every row and writes one table at the end.
 * Failures are collected by name and never stop the run.
 */
#include "data/Convert.h"

#include "common/Conventions.h"
#include "data/CsvExport.h"
#include "data/DataFile.h"
#include "common/ProgramFolder.h"

#include <QFileInfo>

#include <utility>

namespace vt27 {

QString SelectedDataCsvName(const QString &prefix, const QString &dataFileName, const QString &extension)
{
    // The last four characters are dropped whatever they are: prefix "P_", "A001.DAT" and "CSV"
    // give "P_A001.CSV".
    return prefix + dataFileName.left(dataFileName.size() - 4) + u'.' + extension;
}

QString ParameterListFileName(const QDateTime &pickerValue)
{
    return QStringLiteral("CHARA") + FormatStamp(pickerValue) + QStringLiteral(".CSV");
}

namespace {

void notify(const ConvertContext &context, const QString &path)
{
    if (context.OnFileWritten)
        context.OnFileWritten(path);
}

// Loaded into a copy: a file that fails half-way leaves the current record
// as it was instead of a mix of two measurements.
bool LoadInto(const QString &path, MeasurementRecord &record)
{
    MeasurementRecord loaded = record;
    if (!LoadDataFile(path, loaded))
        return false;
    record = std::move(loaded);
    return true;
}

}  // namespace

ConvertResult ConvertSelectedData(const DataIndex &index, const SelectionFlags &flags, const ConvertContext &context,
                                  MeasurementRecord &record)
{
    ConvertResult result;
    for (int position : flags.selectedPositions(index.size())) {
        const QString &name = index.Entries[position].FileName;
        if (!LoadInto(JoinPath(context.DataFolder, name), record)) {
            result.FailedFiles << name;
            continue;
        }
        const QString path = WriteRecordCsv(record, SelectedDataCsvName(context.Prefix, name, context.CsvExtension),
                                            context.ConvertedFolder, context.ProgramFolder);
        // WriteRecordCsv reports a failed write with an empty path.
        if (path.isEmpty()) {
            result.FailedFiles << name;
            continue;
        }
        result.WrittenPaths << path;
        notify(context, path);
    }
    return result;
}

ConvertResult ConvertParameterList(const DataIndex &index, const SelectionFlags &flags, const ConvertContext &context,
                                   MeasurementRecord &record)
{
    ConvertResult result;
    const QString path = JoinPath(CsvOutputFolder(context.ConvertedFolder, context.ProgramFolder),
                                  ParameterListFileName(context.PickerValue));
    // The whole table is written at once: a failure never leaves half a list.
    QStringList lines{ParameterListHeader()};
    for (int position : flags.selectedPositions(index.size())) {
        const QString &name = index.Entries[position].FileName;
        if (!LoadInto(JoinPath(context.DataFolder, name), record)) {
            result.FailedFiles << name;
            continue;
        }
        lines << ParameterListRow(record);
    }
    // Records that failed to load are simply absent from the table. A failed write adds the output
    // file's name, not a data file's, to FailedFiles.
    if (!WriteTextFileAtomically(path, lines)) {
        result.FailedFiles << QFileInfo(path).fileName();
        return result;
    }
    result.WrittenPaths << path;
    notify(context, path);
    return result;
}

QString NamedFileList(const QStringList &names)
{
    constexpr int kNamedAtMost = 20;
    QStringList shown = names.mid(0, kNamedAtMost);
    // With 25 names, the first twenty are shown and then "... (25)", the total rather than the
    // rest, all joined with CR LF.
    if (names.size() > kNamedAtMost)
        shown << QStringLiteral("... (%1)").arg(names.size());
    return shown.join(QStringLiteral("\r\n"));
}

}  // namespace vt27
