// analyse: the records' maximum power at standard test conditions by a
// correction procedure, optionally with its parameters estimated from the
// records, as one JSON object (a per-record array inside).

#include "analysis/AnalysisTable.h"
#include "analysis/StcEstimation.h"
#include "cli/CliCommand.h"
#include "cli/ExpectedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <optional>

namespace vt27::cli {
namespace {

// A missing option yields the fallback. Given text must parse as a finite number, otherwise it is
// a usage error, so "--rs abc" and "--rs inf" are both rejected.
double NumberOption(CliArgs &args, const char *name, double fallback)
{
    const auto text = args.takeOption(QString::fromLatin1(name));
    if (!text)
        return fallback;
    bool ok = false;
    const double v = text->toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw UsageError(QStringLiteral("%1 needs a number").arg(QLatin1String(name)).toStdString());
    return v;
}

std::optional<int> CountOption(CliArgs &args, const char *name, int minimum)
{
    // NaN as the fallback marks an option that was not given. A given value must be whole, at
    // least minimum and at most 32767. For example "--cells 2.5" or "--series -1" is a usage
    // error.
    const double v = NumberOption(args, name, NAN);
    if (std::isnan(v))
        return std::nullopt;
    if (v != std::floor(v) || v < minimum || v > 32767)
        throw UsageError(
            QStringLiteral("%1 needs a whole number from %2").arg(QLatin1String(name)).arg(minimum).toStdString());
    return int(v);
}

QJsonValue Number(double v)
{
    // JSON has no NaN or infinity, so non-finite results are printed as null.
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}

QJsonObject ParametersJson(const ProcedureParameters &p)
{
    return {{"alpha", Number(p.alpha)},       {"beta", Number(p.beta)},
            {"alphaRel", Number(p.alphaRel)}, {"betaRel", Number(p.betaRel)},
            {"rs", Number(p.rs)},             {"kappa", Number(p.kappa)},
            {"vocFactor", Number(p.voltageFactor)}, {"bandGap", Number(p.bandGap)},
            {"cellsPerModule", p.cellsPerModule},   {"series", p.series},
            {"parallel", p.parallel}};
}

QJsonObject EstimateJson(const ParameterEstimate &e)
{
    // Both tables are indexed by the enum's integer value, so their order must follow the enums.
    // Slot 0 is null, which prints an enum value of 0 as JSON null.
    static const char *const methods[] = {nullptr, "standard-rule", "joint-fit"};
    static const char *const reasons[] = {nullptr, "not-in-procedure", "too-few-records", "one-irradiance",
                                          "one-temperature"};
    QJsonObject o{{"determined", e.determined()}, {"records", e.records}};
    // The value is printed only for a determined estimate; otherwise it is null even if a number
    // is stored.
    o.insert("value", e.determined() ? Number(e.value) : QJsonValue());
    const char *method = methods[int(e.method)];
    o.insert("method", method ? QJsonValue(QLatin1String(method)) : QJsonValue());
    const char *reason = reasons[int(e.why)];
    o.insert("reason", reason ? QJsonValue(QLatin1String(reason)) : QJsonValue());
    return o;
}

QJsonObject RowJson(const AnalysisRow &r)
{
    return {{"file", r.fileName},
            {"date", r.date},
            {"time", r.time},
            {"irradiance", Number(r.irradiance)},
            {"temperature", Number(r.temperature)},
            {"measuredPmax", Number(r.measuredPmax)},
            {"stcPmaxRecord", Number(r.stcPmaxOwn)},
            {"stcPmax", Number(r.stcPmax)}};
}

int runAnalyse(CliArgs &args)
{
    // Procedure 1 is the default. Both the conversion and the procedure lookup must succeed, so
    // "--procedure x" and "--procedure 3" are both usage errors.
    StcProcedure procedure = StcProcedure::One;
    if (const auto text = args.takeOption(QStringLiteral("--procedure"))) {
        bool ok = false;
        if (!StcProcedureFromNumber(text->toInt(&ok), procedure) || !ok)
            throw UsageError("--procedure takes 1, 2 or 4");
    }
    const bool estimate = args.takeFlag(QStringLiteral("--estimate"));
    const auto csv = args.takeOption(QStringLiteral("--csv"));
    // Parameters are read before the files, so that a usage error is told
    // before any file is touched.
    struct Given {
        const char *name;
        // A pointer to a member lets one loop and one table fill any of the eight double
        // parameters.
        double ProcedureParameters::*field;
    };
    const Given numbers[] = {{"--alpha", &ProcedureParameters::alpha},
                             {"--beta", &ProcedureParameters::beta},
                             {"--alpha-rel", &ProcedureParameters::alphaRel},
                             {"--beta-rel", &ProcedureParameters::betaRel},
                             {"--rs", &ProcedureParameters::rs},
                             {"--kappa", &ProcedureParameters::kappa},
                             {"--voc-factor", &ProcedureParameters::voltageFactor},
                             {"--band-gap", &ProcedureParameters::bandGap}};
    // The given values are only collected here. They are applied after the parameters are read
    // from the records, so a command-line value wins over the value the records carry.
    std::vector<std::pair<double ProcedureParameters::*, double>> overrides;
    for (const Given &g : numbers)
        if (const double v = NumberOption(args, g.name, NAN); !std::isnan(v))
            overrides.emplace_back(g.field, v);
    const auto cells = CountOption(args, "--cells", 1);
    const auto series = CountOption(args, "--series", 0);
    const auto parallel = CountOption(args, "--parallel", 0);
    // Every option must be taken before positional(), which throws on any "--" argument still
    // left.
    const ExpectedOptions expected = TakeExpectedOptions(args);
    const QStringList files = args.positional();
    if (files.isEmpty())
        throw UsageError("no data file given");

    // Unreadable files are reported one by one and the command goes on; it fails only when no file
    // could be read.
    const AnalysisRecords loaded = LoadAnalysisRecords(files);
    for (const QString &name : loaded.unreadable)
        PrintErr(QStringLiteral("vt27-tool analyse: cannot read %1\n").arg(name));
    if (loaded.records.empty())
        throw CommandError("no readable data file");

    ProcedureParameters parameters = ParametersFromRecords(loaded.records, procedure);
    for (const auto &[field, value] : overrides)
        parameters.*field = value;
    // Counts not given keep the values read from the records.
    parameters.cellsPerModule = cells.value_or(parameters.cellsPerModule);
    parameters.series = series.value_or(parameters.series);
    parameters.parallel = parallel.value_or(parameters.parallel);

    QJsonObject out{{"procedure", int(procedure)}};
    // Estimation starts from the parameters after the overrides. Its result then replaces them, so
    // the printed "parameters" and the analysis both use the estimated values.
    if (estimate) {
        const EstimationResult result = EstimateParameters(loaded.records, parameters);
        out.insert("estimate", QJsonObject{{"rs", EstimateJson(result.rs)},
                                           {"kappa", EstimateJson(result.kappa)},
                                           {"vocFactor", EstimateJson(result.voltageFactor)},
                                           {"spreadBefore", Number(result.spreadBefore)},
                                           {"spreadAfter", Number(result.spreadAfter)},
                                           {"recordsUsed", result.recordsUsed}});
        parameters = result.parameters;
    }
    out.insert("parameters", ParametersJson(parameters));
    const AnalysisTable table = AnalyseRecords(loaded.records, parameters);
    QJsonArray rows;
    for (const AnalysisRow &r : table.rows)
        rows.append(RowJson(r));
    out.insert("records", rows);
    // "record" is the spread of the per-record results (stcPmaxOwn), and "analysis" is the spread
    // under the parameters used here.
    out.insert("spread", QJsonObject{{"record", Number(table.spreadOwn)}, {"analysis", Number(table.spread)}});
    QJsonArray unreadable;
    for (const QString &name : loaded.unreadable)
        unreadable.append(name);
    out.insert("unreadable", unreadable);

    // A module that is not there ends the command before any file is written.
    const QJsonObject expectedFields = RunExpectedAnalysis(loaded.records, expected);
    if (csv && !WriteAnalysisCsv(*csv, table))
        throw CommandError(QStringLiteral("cannot write %1").arg(*csv).toStdString());
    // The expected-analysis fields are added last, so any key they share with an earlier field
    // replaces it.
    for (auto it = expectedFields.begin(); it != expectedFields.end(); ++it)
        out.insert(it.key(), it.value());
    // The whole result is one indented JSON document on standard output. Per-file read errors have
    // already gone to standard error.
    PrintOut(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented)));
    return kExitOk;
}

// Constructing this static object registers the subcommand in the command map before main()
// dispatches.
const Registration analyse(
    "analyse",
    "analyse FILE... [--procedure 1|2|4] [--alpha A] [--beta B] [--alpha-rel A] [--beta-rel B] [--rs R] "
    "[--kappa K] [--voc-factor A] [--band-gap E] [--cells N] [--series N] [--parallel N] [--estimate] [--csv OUT] "
    "[--module NAME] [--uncertainty PERCENT] [--summary-csv OUT] [--summary-pdf OUT]",
    runAnalyse);

}  // namespace
}  // namespace vt27::cli
