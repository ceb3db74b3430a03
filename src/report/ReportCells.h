#pragma once
// What a report writes where: the sheet and file names and the values of the
// cell map, as plain data for the spreadsheet backend.

#include "data/MeasurementRecord.h"
#include "report/ReportBackend.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

namespace vt27 {

// yyyymmdd_hhnnss
QString ReportSheetName(const QDate &date, const QTime &time);
// prefix + data file name without its last four characters + ".xls"
QString ReportFileName(const QString &prefix, const QString &dataFileName);

// The values of the cell map in the order they are written (a later value
// wins where addresses overlap): C3 date, C4 time, C5 name, C6..C14 measured,
// then D6..D14 at STC (irradiance, module temperature, Voc, Isc, Pmax, Vpm,
// Ipm, FF, efficiency).
std::vector<ReportCellValue> ReportCellValues(const MeasurementRecord &record);

// Day serial of a date as spreadsheets count (1899-12-30 is 0) and the day
// fraction of a time.
double SpreadsheetDateSerial(const QDate &date);
double SpreadsheetTimeFraction(const QTime &time);

// An office number-format code for a Qt date or time pattern ("M/d/yyyy" ->
// "M/D/YYYY", "h:mm:ss AP" -> "H:MM:SS AM/PM"); other letters are quoted.
QString OfficeFormatCode(const QString &qtPattern);

}  // namespace vt27
