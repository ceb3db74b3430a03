#pragma once
// One record against its module: the expected curve with performance factor,
// STC deviation and verdict, the curve's irregularities, and the summary of
// many records as CSV rows and as a printed page with their curves.

#include "analysis/CurveIrregularities.h"
#include "analysis/ExpectedCurve.h"
#include "analysis/ModuleData.h"
#include "common/AppTables.h"
#include "data/MeasurementRecord.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <map>
#include <optional>
#include <vector>

namespace vt27 {

class Surface;

enum class ModuleStatus { Compared, NoModule, UnknownModule, UnfittableModule, NoIrradiance };

struct RecordAnalysis {
    QString FileName;
    QString DeviceName;
    QDate Date;
    QTime Time;
    double Irradiance = 0.0;
    double Temperature = 0.0;
    double Pmax = 0.0;
    double StcPmax = 0.0;
    QString ModuleName;
    ModuleStatus Status = ModuleStatus::NoModule;
    std::optional<ExpectedComparison> Expected;
    CurveFigures Figures;
    std::vector<OperatingPoint> Measured;   // the raw curve
};

// The module models of one table, fitted once per name.
class ModuleModels {
public:
    explicit ModuleModels(ModuleTable table) : m_table(std::move(table)) {}
    const ModuleTable &table() const { return m_table; }
    // Nothing when the name is not in the table or cannot be fitted;
    // `status` says which.
    const ModuleModel *find(const QString &name, ModuleStatus &status);

private:
    ModuleTable m_table;
    std::map<QString, std::optional<ModuleModel>> m_fitted;
};

// moduleName empty: no module chosen (only the irregularities that need no
// model are looked for).
RecordAnalysis AnalyseRecord(const MeasurementRecord &record, const QString &moduleName, ModuleModels &models,
                             double uncertaintyPercent);

// Texts for people, in the language of the text table.
QString StatusText(const RecordAnalysis &analysis);
QString FlagText(const Irregularity &flag);
QString FlagsText(const RecordAnalysis &analysis);
QString VerdictText(const RecordAnalysis &analysis);
QString ModuleRowProblemText(const ModuleTableRow &row);

// The summary: heading and one row per record; the CSV file as bytes
// (byte-order mark, CR LF) and written through a temporary file.
QStringList SummaryHeading();
QStringList SummaryRow(const RecordAnalysis &analysis);
QByteArray SummaryCsvBytes(const std::vector<RecordAnalysis> &analyses);
bool WriteSummaryCsv(const QString &path, const std::vector<RecordAnalysis> &analyses);

// Colours of the expected-curve plots.
struct ExpectedPlotColours {
    Colour Measured = Rgb(0, 0, 255);
    Colour Expected = Rgb(255, 0, 0);
    Colour Flag = Rgb(0, 160, 0);
    Colour Axes = Rgb(0, 0, 0);
};

// One record's measured curve (dots), expected curve (line) and flag markers
// in the rectangle, with axes and a legend.
void DrawExpectedPlot(Surface &surface, double left, double top, double width, double height,
                      const RecordAnalysis &analysis, const ExpectedPlotColours &colours = {});
// A landscape page: the title, the summary table and the curves of the
// first records (as many as fit).
void DrawSummaryPage(Surface &surface, const std::vector<RecordAnalysis> &analyses, double uncertaintyPercent);
// The page as a PDF file; false when it could not be written.
bool WriteSummaryPdf(const QString &path, const std::vector<RecordAnalysis> &analyses, double uncertaintyPercent);

}  // namespace vt27
