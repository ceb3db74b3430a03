#pragma once
// The CSV writers: the per-record CSV (438 lines), the I-V parameter list and
// the Tester grid. Labels come from the text table, so they follow the
// language. Lines end with CR LF; text is written as UTF-8.

#include "data/MeasurementRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace vt27 {

// The value forms: a plain number is the general form with a blank before
// (a minus sign takes its place) and a blank after; a fixed number "0.000".
QString CsvPlainNumber(double value);
QString CsvFixedNumber(double value);

// ConvertedFolder when a file or directory of that name exists, else the
// program folder.
QString CsvOutputFolder(const QString &convertedFolder, const QString &programFolder);

// The 438 lines of the per-record CSV of `record` (without line ends).
QStringList RecordCsvLines(const MeasurementRecord &record);
// The same lines as the file holds them: UTF-8, each ended by CR LF.
QByteArray RecordCsvBytes(const MeasurementRecord &record);
// Writes the per-record CSV as CsvOutputFolder(...) joined with `fileName`
// (a bare name). Returns the path written, empty when it could not be written.
QString WriteRecordCsv(const MeasurementRecord &record, const QString &fileName,
                       const QString &convertedFolder, const QString &programFolder);

// The parameter list: a header row (texts 901..934, each followed by a comma)
// and one row per record.
QString ParameterListHeader();
QString ParameterListRow(const MeasurementRecord &record);
// With create: replaces the file with the header row; else appends the
// record's row. False when the file cannot be written (a row cut short by a
// full disk is taken off again).
bool WriteParameterListCsv(const QString &path, bool create, const MeasurementRecord &record);

// Tester grid: 20 columns, row 0 the headers (texts 550..558, then 559 + 1..11).
constexpr int kTesterColumns = 20;
constexpr int kTesterRecordCount = 20;
// Texts of one tester record, column order (9 texts and up to 11 irradiances).
using TesterRecord = QStringList;
QStringList TesterHeaders();
extern const std::array<int, kTesterColumns> kTesterColumnWidths;
// The grid rows: the header row, then one row per record until the first
// record whose number is empty (at most 20), sorted by column 0 numerically.
std::vector<QStringList> TesterGridRows(const std::vector<TesterRecord> &records);
// The header row with its units ("[W]", "[deg]" or "[°]", "[mV/kW/m^2]", "[W/m^2]").
QStringList TesterCsvHeader(const QStringList &headerRow);
// Writes each grid row joined by commas, the units appended in row 0.
bool WriteTesterCsv(const QString &path, const std::vector<QStringList> &gridRows);

// Writes the lines, each ended by CR LF, through a temporary file renamed into
// place (ReplaceFile without the disk flush: CSV files can be made again).
bool WriteTextFileAtomically(const QString &path, const QStringList &lines);

}  // namespace vt27
