/*
 * Loads measurement files into records and builds one row per record: the measurement conditions
 * and the maximum power at standard test conditions, taken twice. One value comes from the
 * record's stored STC curve and one from converting the record again with the analysis' procedure
 * parameters. The relative spread of each of these two columns is taken over all rows. Rows then
 * become text cells, CSV lines under a heading from the text table, and bytes handed to
 * ReplaceFile.
 */
#include "analysis/AnalysisTable.h"

#include "analysis/StcEstimation.h"
#include "common/Conventions.h"
#include "common/FileReplace.h"
#include "common/UiText.h"
#include "data/DataFile.h"

#include <QFileInfo>

namespace vt27 {

AnalysisRecords LoadAnalysisRecords(const QStringList &paths)
{
    AnalysisRecords out;
    out.records.reserve(std::size_t(paths.size()));
    for (const QString &path : paths) {
        MeasurementRecord record;
        if (!LoadDataFile(path, record)) {
            // Only the bare file name is reported, and the loop goes on, so one unreadable file
            // does not stop the others.
            out.unreadable << QFileInfo(path).fileName();
            continue;
        }
        // Set only after a successful load, so each kept record is named by its bare file name.
        record.FileName = QFileInfo(path).fileName();
        out.records.push_back(std::move(record));
    }
    return out;
}

AnalysisTable AnalyseRecords(const std::vector<MeasurementRecord> &records, const ProcedureParameters &parameters)
{
    AnalysisTable table;
    // Both vectors get one value per record in the same order, so the two spreads cover the same
    // records.
    std::vector<double> own, analysed;
    for (const MeasurementRecord &r : records) {
        AnalysisRow row;
        row.fileName = r.FileName;
        row.date = FormatDateFixed(r.MeasureDate);
        row.time = FormatTimeFixed(r.MeasureTime);
        row.irradiance = r.Characteristics[Er].Measured;
        row.temperature = r.Characteristics[T].Measured;
        row.measuredPmax = r.Characteristics[Pm].Measured;
        row.stcPmaxOwn = CurveMaxPower(r.StcCurve);
        // The record is converted again with the analysis parameters, and the maximum of that
        // curve is set against stcPmaxOwn.
        row.stcPmax = CurveMaxPower(ConvertRecord(r, parameters));
        own.push_back(row.stcPmaxOwn);
        analysed.push_back(row.stcPmax);
        table.rows.push_back(row);
    }
    table.spreadOwn = RelativeSpread(own);
    table.spread = RelativeSpread(analysed);
    return table;
}

PvParameters WithAnalysisParameters(PvParameters base, const ProcedureParameters &parameters)
{
    base.Alpha = parameters.alpha;
    base.Beta = parameters.beta;
    base.Rs = parameters.rs;
    base.Kappa = parameters.kappa;
    base.SeriesCount = std::int16_t(parameters.series);
    base.ParallelCount = std::int16_t(parameters.parallel);
    return base;
}

QStringList AnalysisRowTexts(const AnalysisRow &r)
{
    return {r.fileName,
            r.date,
            r.time,
            FormatFixed(r.irradiance, 1),
            FormatFixed(r.temperature, 1),
            FormatFixed(r.measuredPmax, 3),
            FormatFixed(r.stcPmaxOwn, 3),
            FormatFixed(r.stcPmax, 3)};
}

QStringList AnalysisCsvLines(const AnalysisTable &table)
{
    QStringList lines;
    QStringList heading;
    // The eight heading texts line up with the eight cells from AnalysisRowTexts.
    for (int id = 6421; id <= 6428; ++id)
        heading << UiText(id);
    lines << heading.join(u',');
    for (const AnalysisRow &r : table.rows) {
        QStringList cells = AnalysisRowTexts(r);
        // Only the file-name cell is checked. For example, a"b,c is written as "a""b,c".
        if (cells[0].contains(u',') || cells[0].contains(u'"'))
            cells[0] = u'"' + cells[0].replace(u'"', QStringLiteral("\"\"")) + u'"';
        lines << cells.join(u',');
    }
    return lines;
}

bool WriteAnalysisCsv(const QString &path, const AnalysisTable &table)
{
    QString text;
    for (const QString &line : AnalysisCsvLines(table))
        text += line + QStringLiteral("\r\n");
    QByteArray bytes = text.toUtf8();
    // The byte count differs from the character count only when some character takes more than one
    // UTF-8 byte. For example, "é" is one character but two bytes, so the byte-order mark is added
    // only for non-ASCII text.
    if (bytes.size() != text.size())
        bytes.prepend("\xEF\xBB\xBF");
    return ReplaceFile(path, bytes, false);
}

}  // namespace vt27
