#pragma once
// The expected-curve part of `analyse`: its options and its JSON.

#include "analysis/AnalysisSummary.h"
#include "cli/CliCommand.h"

#include <QJsonObject>
#include <optional>

namespace vt27::cli {

struct ExpectedOptions {
    std::optional<QString> Module;          // --module NAME; else the one remembered per device
    double Uncertainty = kDefaultUncertaintyPercent;   // --uncertainty PERCENT
    std::optional<QString> SummaryCsv;      // --summary-csv OUT
    std::optional<QString> SummaryPdf;      // --summary-pdf OUT
};

ExpectedOptions TakeExpectedOptions(CliArgs &args);
QJsonObject RecordAnalysisJson(const RecordAnalysis &analysis);
QJsonObject ModuleModelJson(const ModuleModel &model);

// Analyses the loaded records against their modules, writes the summary
// files asked for, and returns the JSON fields "expected" (one entry per
// record), "module" (with --module) and "moduleTableProblems". Throws CommandError for a
// module name that is not in the table or cannot be fitted.
QJsonObject RunExpectedAnalysis(const std::vector<MeasurementRecord> &records, const ExpectedOptions &options);

}  // namespace vt27::cli
