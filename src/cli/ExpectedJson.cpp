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
    case IrregularityKind::Step: return "Step";
    case IrregularityKind::SeriesResistance: return "SeriesResistance";
    case IrregularityKind::ShuntResistance: return "ShuntResistance";
    case IrregularityKind::LowFillFactor: return "LowFillFactor";
    }
    return "";
}

const char *StatusName(ModuleStatus status)
{
    switch (status) {
    case ModuleStatus::Compared: return "Compared";
    case ModuleStatus::NoModule: return "NoModule";
    case ModuleStatus::UnknownModule: return "UnknownModule";
    case ModuleStatus::UnfittableModule: return "UnfittableModule";
    case ModuleStatus::NoIrradiance: return "NoIrradiance";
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
        flags.append(QJsonObject{{"Kind", KindName(flag.Kind)},
                                 {"Voltage", flag.Voltage},
                                 {"Current", flag.Current},
                                 {"Value", Number(flag.Value)},
                                 {"Reference", Number(flag.Reference)},
                                 {"Text", FlagText(flag)}});
    QJsonArray maxima;
    for (const double v : f.PowerMaxima)
        maxima.append(v);
    QJsonObject figures{{"Isc", f.Isc}, {"Voc", f.Voc}, {"Pmax", f.Pmax}, {"FillFactor", f.FillFactor},
                        {"PowerMaxima", maxima}};
    if (f.Compared) {
        figures.insert("ApparentRs", Number(f.ApparentRs));
        figures.insert("ModelRs", f.ModelRs);
        figures.insert("ApparentRsh", Number(f.ApparentRsh));
        figures.insert("ModelRsh", f.ModelRsh);
        figures.insert("ExpectedFillFactor", f.ExpectedFillFactor);
    }
    QJsonObject o{{"FileName", a.FileName},
                  {"DeviceName", a.DeviceName},
                  {"MeasureDate", FormatDateFixed(a.Date)},
                  {"MeasureTime", FormatTimeFixed(a.Time)},
                  {"Irradiance", a.Irradiance},
                  {"Temperature", a.Temperature},
                  {"Pmax", a.Pmax},
                  {"StcPmax", a.StcPmax},
                  {"Module", a.ModuleName},
                  {"Status", StatusName(a.Status)},
                  {"StatusText", StatusText(a)},
                  {"Flags", flags},
                  {"Figures", figures}};
    if (a.Expected) {
        const ExpectedComparison &e = *a.Expected;
        o.insert("ExpectedPmax", e.ExpectedMpp.power());
        o.insert("ExpectedIsc", e.ExpectedIsc);
        o.insert("ExpectedVoc", e.ExpectedVoc);
        o.insert("PerformanceFactor", e.PerformanceFactor);
        o.insert("RatedPmax", e.RatedPmax);
        o.insert("StcDeviation", e.StcDeviation);
        o.insert("LowerLimit", e.LowerLimit);
        o.insert("UpperLimit", e.UpperLimit);
        o.insert("Verdict", e.Result == Verdict::Pass ? "Pass" : "Fail");
    }
    return o;
}

QJsonObject ModuleModelJson(const ModuleModel &m)
{
    return QJsonObject{{"Name", m.Rating.Name},   {"Pmax", m.Rating.Pmax}, {"Iph", m.Stc.Iph},
                       {"I0", m.Stc.I0},          {"Ideality", m.Ideality}, {"Rs", m.Stc.Rs},
                       {"Rsh", m.Stc.Rsh},        {"FitError", m.FitError}};
}

QJsonObject RunExpectedAnalysis(const std::vector<MeasurementRecord> &records, const ExpectedOptions &options)
{
    ModuleModels models(LoadModuleTable(ProgramFolder()));
    QJsonObject out;
    QJsonArray problems;
    for (const ModuleTableRow *row : models.table().badRows())
        problems.append(ModuleRowProblemText(*row));
    out.insert("ModuleTableProblems", problems);
    if (options.Module) {
        ModuleStatus status = ModuleStatus::NoModule;
        const ModuleModel *model = models.find(*options.Module, status);
        if (!model) {
            RecordAnalysis named;
            named.ModuleName = options.Module->trimmed();
            named.Status = status;
            throw CommandError(StatusText(named).toStdString());
        }
        out.insert("Module", ModuleModelJson(*model));
    }
    std::vector<RecordAnalysis> analyses;
    QJsonArray entries;
    for (const MeasurementRecord &record : records) {
        const QString module = options.Module ? *options.Module : RememberedModule(ProgramFolder(), record.DeviceName);
        analyses.push_back(AnalyseRecord(record, module, models, options.Uncertainty));
        entries.append(RecordAnalysisJson(analyses.back()));
    }
    out.insert("Expected", entries);
    if (options.SummaryCsv && !WriteSummaryCsv(*options.SummaryCsv, analyses))
        throw CommandError(QStringLiteral("cannot write %1").arg(*options.SummaryCsv).toStdString());
    if (options.SummaryPdf && !WriteSummaryPdf(*options.SummaryPdf, analyses, options.Uncertainty))
        throw CommandError(QStringLiteral("cannot write %1").arg(*options.SummaryPdf).toStdString());
    return out;
}

}  // namespace vt27::cli
