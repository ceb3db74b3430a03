#include "cli/ExpectedJson.h"

#include "common/Conventions.h"
#include "common/ProgramFolder.h"

#include <QJsonArray>
#include <cmath>

namespace vt27::cli {

namespace {

QJsonValue Number(double v)
{
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QStringLiteral("inf"));
}

const char *KindName(IrregularityKind kind)
{
    switch (kind) {
    case IrregularityKind::Step: return "step";
    case IrregularityKind::SeriesResistance: return "seriesResistance";
    case IrregularityKind::ShuntResistance: return "shuntResistance";
    case IrregularityKind::LowFillFactor: return "lowFillFactor";
    }
    return "";
}

const char *StatusName(ModuleStatus status)
{
    switch (status) {
    case ModuleStatus::Compared: return "compared";
    case ModuleStatus::NoModule: return "noModule";
    case ModuleStatus::UnknownModule: return "unknownModule";
    case ModuleStatus::UnfittableModule: return "unfittableModule";
    case ModuleStatus::NoIrradiance: return "noIrradiance";
    }
    return "";
}

double PercentOption(const QString &text, const char *name)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || v < 0 || v > 100)
        throw UsageError(QStringLiteral("%1 takes a percentage from 0 to 100").arg(QLatin1String(name)).toStdString());
    return v;
}

}  // namespace

ExpectedOptions TakeExpectedOptions(CliArgs &args)
{
    ExpectedOptions o;
    o.Module = args.takeOption(QStringLiteral("--module"));
    if (const auto u = args.takeOption(QStringLiteral("--uncertainty")))
        o.Uncertainty = PercentOption(*u, "--uncertainty");
    o.SummaryCsv = args.takeOption(QStringLiteral("--summary-csv"));
    o.SummaryPdf = args.takeOption(QStringLiteral("--summary-pdf"));
    return o;
}

QJsonObject RecordAnalysisJson(const RecordAnalysis &a)
{
    const CurveFigures &f = a.Figures;
    QJsonArray flags;
    for (const Irregularity &flag : f.Flags)
        flags.append(QJsonObject{{"kind", KindName(flag.Kind)},
                                 {"voltage", flag.Voltage},
                                 {"current", flag.Current},
                                 {"value", Number(flag.Value)},
                                 {"reference", Number(flag.Reference)},
                                 {"text", FlagText(flag)}});
    QJsonArray maxima;
    for (const double v : f.PowerMaxima)
        maxima.append(v);
    QJsonObject figures{{"isc", f.Isc}, {"voc", f.Voc}, {"pmax", f.Pmax}, {"fillFactor", f.FillFactor},
                        {"powerMaxima", maxima}};
    if (f.Compared) {
        figures.insert("apparentRs", Number(f.ApparentRs));
        figures.insert("modelRs", f.ModelRs);
        figures.insert("apparentRsh", Number(f.ApparentRsh));
        figures.insert("modelRsh", f.ModelRsh);
        figures.insert("expectedFillFactor", f.ExpectedFillFactor);
    }
    QJsonObject o{{"file", a.FileName},
                  {"device", a.DeviceName},
                  {"date", FormatDateFixed(a.Date)},
                  {"time", FormatTimeFixed(a.Time)},
                  {"irradiance", a.Irradiance},
                  {"temperature", a.Temperature},
                  {"measuredPmax", a.Pmax},
                  {"stcPmaxRecord", a.StcPmax},
                  {"module", a.ModuleName},
                  {"status", StatusName(a.Status)},
                  {"statusText", StatusText(a)},
                  {"flags", flags},
                  {"figures", figures}};
    if (a.Expected) {
        const ExpectedComparison &e = *a.Expected;
        o.insert("expectedPmax", e.ExpectedMpp.power());
        o.insert("expectedIsc", e.ExpectedIsc);
        o.insert("expectedVoc", e.ExpectedVoc);
        o.insert("performanceFactor", e.PerformanceFactor);
        o.insert("ratedPmax", e.RatedPmax);
        o.insert("stcDeviation", e.StcDeviation);
        o.insert("lowerLimit", e.LowerLimit);
        o.insert("upperLimit", e.UpperLimit);
        o.insert("verdict", e.Result == Verdict::Pass ? "pass" : "fail");
    }
    return o;
}

QJsonObject ModuleModelJson(const ModuleModel &m)
{
    return QJsonObject{{"name", m.Rating.Name}, {"ratedPmax", m.Rating.Pmax}, {"iph", m.Stc.Iph},
                       {"i0", m.Stc.I0},        {"ideality", m.Ideality},    {"rs", m.Stc.Rs},
                       {"rsh", m.Stc.Rsh},      {"fitError", m.FitError}};
}

QJsonObject RunExpectedAnalysis(const std::vector<MeasurementRecord> &records, const ExpectedOptions &options)
{
    ModuleModels models(LoadModuleTable(ProgramFolder()));
    QJsonObject out;
    QJsonArray problems;
    for (const ModuleTableRow *row : models.table().badRows())
        problems.append(ModuleRowProblemText(*row));
    out.insert("moduleTableProblems", problems);
    if (options.Module) {
        ModuleStatus status = ModuleStatus::NoModule;
        const ModuleModel *model = models.find(*options.Module, status);
        if (!model) {
            RecordAnalysis named;
            named.ModuleName = options.Module->trimmed();
            named.Status = status;
            throw CommandError(StatusText(named).toStdString());
        }
        out.insert("module", ModuleModelJson(*model));
    }
    std::vector<RecordAnalysis> analyses;
    QJsonArray entries;
    for (const MeasurementRecord &record : records) {
        const QString module = options.Module ? *options.Module : RememberedModule(ProgramFolder(), record.DeviceName);
        analyses.push_back(AnalyseRecord(record, module, models, options.Uncertainty));
        entries.append(RecordAnalysisJson(analyses.back()));
    }
    out.insert("expected", entries);
    if (options.SummaryCsv && !WriteSummaryCsv(*options.SummaryCsv, analyses))
        throw CommandError(QStringLiteral("cannot write %1").arg(*options.SummaryCsv).toStdString());
    if (options.SummaryPdf && !WriteSummaryPdf(*options.SummaryPdf, analyses, options.Uncertainty))
        throw CommandError(QStringLiteral("cannot write %1").arg(*options.SummaryPdf).toStdString());
    return out;
}

}  // namespace vt27::cli
