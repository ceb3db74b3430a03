#pragma once
// The analysis of a set of records of one device: each record's maximum power
// at standard test conditions with its own coefficients (the conversion made
// on loading) and with the analysis' procedure and parameters, the spread of
// both, and the table as CSV.

#include "analysis/StcProcedures.h"
#include "settings/PvParameters.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vt27 {

struct AnalysisRecords {
    std::vector<MeasurementRecord> records;   // FileName set to the file's name
    QStringList unreadable;                   // names of the files that could not be loaded
};

// Loads the files in order; a file that cannot be loaded is named, not kept.
AnalysisRecords LoadAnalysisRecords(const QStringList &paths);

struct AnalysisRow {
    QString fileName;
    QString date;          // "yyyy/mm/dd"
    QString time;          // "hh:nn:ss"
    double irradiance = 0.0;     // W/m^2 at measurement
    double temperature = 0.0;    // degC at measurement
    double measuredPmax = 0.0;   // W, as the instrument measured it
    double stcPmaxOwn = 0.0;     // W, the record's own coefficients (procedure 1)
    double stcPmax = 0.0;        // W, the analysis' procedure and parameters
};

struct AnalysisTable {
    std::vector<AnalysisRow> rows;
    double spreadOwn = 0.0;      // relative standard deviation of stcPmaxOwn
    double spread = 0.0;         // the same of stcPmax
};

AnalysisTable AnalyseRecords(const std::vector<MeasurementRecord> &records, const ProcedureParameters &parameters);

// The parameter set to save for the instrument: `base` (the parameters in
// memory) with the device coefficients and counts of procedure 1 replaced by
// the analysis' values.
PvParameters WithAnalysisParameters(PvParameters base, const ProcedureParameters &parameters);

// The texts of a row's cells, in the order of the headings (texts 6421 on).
QStringList AnalysisRowTexts(const AnalysisRow &row);

// The table as CSV lines: a heading row from the text table, one row per record.
QStringList AnalysisCsvLines(const AnalysisTable &table);
// Writes them (CR LF, UTF-8 with a byte-order mark when a text is not ASCII)
// through a temporary file renamed into place. False when it failed; an
// earlier file is then unchanged.
bool WriteAnalysisCsv(const QString &path, const AnalysisTable &table);

}  // namespace vt27
