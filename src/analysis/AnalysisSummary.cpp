/*
 * Turns measurement records into per-record analyses and writes them out as a CSV summary or a
 * one-page PDF. AnalyseRecord copies the record's figures and looks up a fitted module model
 * through ModuleModels, which fits each module name once and caches the result. It then compares
 * the curve with the expected one and collects irregularity flags. SummaryHeading and SummaryRow
 * define the fourteen columns that both outputs share, with the flags always last. DrawSummaryPage
 * prints the table and then, below it, DrawExpectedPlot panels of the first records.
 */
#include "analysis/AnalysisSummary.h"

#include "common/Conventions.h"
#include "common/FileReplace.h"
#include "common/UiText.h"
#include "surface/PdfSurface.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace vt27 {

namespace {

// Uses the C locale so the decimal point never depends on the user's locale; NaN prints as "inf"
// too, like the infinities.
QString Fixed(double value, int decimals)
{
    return std::isfinite(value) ? QLocale::c().toString(value, 'f', decimals) : QStringLiteral("inf");
}

// Two significant decimals for resistances of any size.
QString Ohms(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("inf");
    // For example, 250 gives "250", 47.3 gives "47.3" and 0.5 gives "0.50".
    return Fixed(value, value >= 100 ? 0 : value >= 10 ? 1 : 2);
}

// Copies the first kCurvePointCount points of the raw curve as operating points.
std::vector<OperatingPoint> RawPoints(const MeasurementRecord &record)
{
    std::vector<OperatingPoint> points;
    points.reserve(kCurvePointCount);
    for (int i = 0; i < kCurvePointCount; ++i)
        points.push_back(OperatingPoint{record.RawCurve[size_t(i)].Voltage, record.RawCurve[size_t(i)].Current});
    return points;
}

QString FontFace()
{
    return UiText(20);
}

// An axis of at most six steps of 1, 2 or 5 times a power of ten.
struct Axis {
    double max = 1.0;
    double step = 0.2;
};

// Zero, negative or NaN input gives the default axis of 1 in steps of 0.2.
Axis NiceAxis(double largest)
{
    if (!(largest > 0))
        return {};
    const double raw = largest / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10.0 * power;
    for (const double m : {1.0, 2.0, 2.5, 5.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    // For 21.37, raw is 4.274, so the step is 5 and the max is 25. The 1e-9 keeps an exact
    // multiple: 20 gives max 20, not 25.
    return Axis{std::ceil(largest / step - 1e-9) * step, step};
}

// Finds the fewest digits, up to four, at which the step is a whole number within 1e-6. For
// example, 2.5 gives 1 and 0.25 gives 2.
int DecimalsOf(double step)
{
    int decimals = 0;
    while (decimals < 4 && std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    return decimals;
}

}  // namespace

// Names are compared after trimming, and an empty name never reaches the table.
const ModuleModel *ModuleModels::find(const QString &name, ModuleStatus &status)
{
    const QString key = name.trimmed();
    if (key.isEmpty()) {
        status = ModuleStatus::NoModule;
        return nullptr;
    }
    const auto rating = m_table.find(key);
    if (!rating) {
        status = ModuleStatus::UnknownModule;
        return nullptr;
    }
    // A fit is stored even when it fails, so a module that cannot be fitted is tried only once.
    auto it = m_fitted.find(key);
    if (it == m_fitted.end())
        it = m_fitted.emplace(key, FitModuleModel(*rating)).first;
    // Status and return value agree: non-null only with Compared.
    status = it->second ? ModuleStatus::Compared : ModuleStatus::UnfittableModule;
    return it->second ? &*it->second : nullptr;
}

RecordAnalysis AnalyseRecord(const MeasurementRecord &record, const QString &moduleName, ModuleModels &models,
                             double uncertaintyPercent)
{
    RecordAnalysis a;
    a.FileName = record.FileName;
    a.DeviceName = record.DeviceName.trimmed();
    a.Date = record.MeasureDate;
    a.Time = record.MeasureTime;
    a.Irradiance = record.Characteristics[Er].Measured;
    a.Temperature = record.Characteristics[T].Measured;
    a.Pmax = record.Characteristics[Pm].Measured;
    a.StcPmax = record.Characteristics[Pm].Stc;
    a.ModuleName = moduleName.trimmed();
    a.Measured = RawPoints(record);
    // find sets the status in every case, so a record without a model still carries the reason.
    const ModuleModel *model = models.find(a.ModuleName, a.Status);
    if (model) {
        a.Expected = CompareWithExpected(record, *model, uncertaintyPercent);
        // A model exists, but the comparison gave no result; this replaces the Compared status.
        if (!a.Expected)
            a.Status = ModuleStatus::NoIrradiance;
    }
    // Without an expected curve the curve analysis runs with no reference device.
    a.Figures = AnalyseCurve(a.Measured, a.Expected ? &a.Expected->Device : nullptr);
    return a;
}

QString StatusText(const RecordAnalysis &a)
{
    switch (a.Status) {
    // A compared record adds no status text to its flags cell.
    case ModuleStatus::Compared: return {};
    case ModuleStatus::NoModule: return UiText(6740);
    case ModuleStatus::UnknownModule: return UiText(6741).arg(a.ModuleName);
    case ModuleStatus::UnfittableModule: return UiText(6742).arg(a.ModuleName);
    case ModuleStatus::NoIrradiance: return UiText(6743);
    }
    return {};
}

QString FlagText(const Irregularity &f)
{
    switch (f.Kind) {
    // A step's value is a fraction, shown here as a whole percent.
    case IrregularityKind::Step: return UiText(6730).arg(Fixed(f.Voltage, 1), Fixed(f.Value * 100.0, 0));
    case IrregularityKind::SeriesResistance: return UiText(6731).arg(Ohms(f.Value), Ohms(f.Reference));
    case IrregularityKind::ShuntResistance: return UiText(6732).arg(Ohms(f.Value), Ohms(f.Reference));
    case IrregularityKind::LowFillFactor: return UiText(6733).arg(Fixed(f.Value, 3), Fixed(f.Reference, 3));
    }
    return {};
}

QString FlagsText(const RecordAnalysis &a)
{
    QStringList texts;
    for (const Irregularity &f : a.Figures.Flags)
        texts << FlagText(f);
    // A record without flags gets the text for none rather than an empty cell.
    return texts.isEmpty() ? UiText(6734) : texts.join(QStringLiteral("; "));
}

QString VerdictText(const RecordAnalysis &a)
{
    if (!a.Expected)
        return UiText(6722);
    return UiText(a.Expected->Result == Verdict::Pass ? 6720 : 6721);
}

QString ModuleRowProblemText(const ModuleTableRow &row)
{
    const QStringList heading = ModuleTableHeading();
    // A column index outside the heading leaves the column name empty instead of failing.
    const QString column = row.Column >= 0 && row.Column < heading.size() ? heading[row.Column] : QString();
    QString reason;
    switch (row.Problem) {
    case ModuleRowProblem::None: return {};
    case ModuleRowProblem::WrongColumnCount: reason = UiText(6751); break;
    case ModuleRowProblem::EmptyName: reason = UiText(6752); break;
    // The duplicate's name is taken from the row's first cell.
    case ModuleRowProblem::DuplicateName: reason = UiText(6753).arg(row.Cells.value(0).trimmed()); break;
    case ModuleRowProblem::NotANumber: reason = UiText(6754).arg(column); break;
    case ModuleRowProblem::OutOfRange: reason = UiText(6755).arg(column); break;
    case ModuleRowProblem::InconsistentPoints: reason = UiText(6756).arg(column); break;
    }
    return UiText(6750).arg(row.Line).arg(reason);
}

QStringList SummaryHeading()
{
    QStringList h;
    // Fourteen columns in the order of SummaryRow's cells. DrawSummaryPage expects the last one,
    // the flags, to come last.
    for (const int id : {6713, 6700, 6701, 6702, 6703, 6704, 6705, 6706, 6707, 6708, 6709, 6710, 6712, 6711})
        h << UiText(id);
    return h;
}

QStringList SummaryRow(const RecordAnalysis &a)
{
    const bool e = a.Expected.has_value();
    const QString none = UiText(6722);
    QString flags = FlagsText(a);
    // A record that was not compared starts its flags cell with the reason.
    if (a.Status != ModuleStatus::Compared)
        flags = StatusText(a) + QStringLiteral("; ") + flags;
    return {a.FileName,
            a.DeviceName,
            FormatShortDate(a.Date),
            FormatSystemTime(a.Time),
            Fixed(a.Irradiance, 1),
            Fixed(a.Temperature, 1),
            Fixed(a.Pmax, 2),
            e ? Fixed(a.Expected->ExpectedMpp.power(), 2) : none,
            e ? Fixed(a.Expected->PerformanceFactor, 3) : none,
            Fixed(a.StcPmax, 2),
            e ? Fixed(a.Expected->StcDeviation * 100.0, 1) : none,
            VerdictText(a),
            a.ModuleName,
            flags};
}

QByteArray SummaryCsvBytes(const std::vector<RecordAnalysis> &analyses)
{
    const auto line = [](const QStringList &cells) {
        QStringList quoted;
        // A cell with a comma or quote is wrapped in quotes, with its own quotes doubled; rows end
        // in CR LF.
        for (const QString &c : cells)
            quoted << (c.contains(u',') || c.contains(u'"')
                           ? u'"' + QString(c).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"'
                           : c);
        return quoted.join(u',') + QStringLiteral("\r\n");
    };
    QString text = line(SummaryHeading());
    for (const RecordAnalysis &a : analyses)
        text += line(SummaryRow(a));
    // The UTF-8 byte order mark goes before the text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool WriteSummaryCsv(const QString &path, const std::vector<RecordAnalysis> &analyses)
{
    return ReplaceFile(path, SummaryCsvBytes(analyses), false);
}

void DrawExpectedPlot(Surface &surface, double left, double top, double width, double height,
                      const RecordAnalysis &a, const ExpectedPlotColours &colours)
{
    surface.selectFont(FontFace(), 12, 0);
    const double lineHeight = surface.textHeight(QStringLiteral("ABC"));
    double vMax = 0, iMax = 0;
    for (const OperatingPoint &p : a.Measured) {
        vMax = std::max(vMax, p.Voltage);
        iMax = std::max(iMax, p.Current);
    }
    if (a.Expected) {
        for (const OperatingPoint &p : a.Expected->Curve) {
            vMax = std::max(vMax, p.Voltage);
            iMax = std::max(iMax, p.Current);
        }
    }
    // When all values are zero, NiceAxis still gives a max of 1, so px and py never divide by
    // zero.
    const Axis vAxis = NiceAxis(vMax), iAxis = NiceAxis(iMax);
    vMax = vAxis.max;
    iMax = iAxis.max;

    // Room for the tick labels left and below, the title above.
    const QString title = a.FileName.isEmpty() ? a.DeviceName : a.FileName + QStringLiteral("  ") + a.DeviceName;
    // The left margin holds the widest current label, the one at the top of the axis.
    const double x0 = left + surface.textWidth(Fixed(iMax, DecimalsOf(iAxis.step))) + lineHeight * 2.2;
    const double y0 = top + lineHeight * 1.5;
    const double x1 = left + width - lineHeight * 0.8;
    const double y1 = top + height - lineHeight * 2.6;
    // A panel too small for four line heights in either direction is left undrawn.
    if (x1 - x0 < lineHeight * 4 || y1 - y0 < lineHeight * 4)
        return;
    const auto px = [&](double v) { return x0 + (x1 - x0) * v / vMax; };
    const auto py = [&](double i) { return y1 - (y1 - y0) * i / iMax; };

    surface.setDrawWidth(1);
    surface.printText(x0, top, title);
    surface.box(x0, y0, x1, y1, colours.Axes);
    // Tolerance relative to the max keeps the last tick despite rounding in the repeated sums.
    for (double v = 0; v <= vMax + 1e-9 * vMax; v += vAxis.step) {
        const QString text = Fixed(v, DecimalsOf(vAxis.step));
        surface.line(px(v), y1, px(v), y1 + lineHeight * 0.3, colours.Axes);
        surface.printText(px(v) - surface.textWidth(text) / 2, y1 + lineHeight * 0.35, text);
    }
    for (double i = 0; i <= iMax + 1e-9 * iMax; i += iAxis.step) {
        const QString text = Fixed(i, DecimalsOf(iAxis.step));
        surface.line(x0 - lineHeight * 0.3, py(i), x0, py(i), colours.Axes);
        surface.printText(x0 - lineHeight * 0.4 - surface.textWidth(text), py(i) - lineHeight / 2, text);
    }
    const QString vTitle = UiText(52);
    surface.printText((x0 + x1 - surface.textWidth(vTitle)) / 2, y1 + lineHeight * 1.4, vTitle);
    // The current title is printed rotated by 90; the font is set upright again right after.
    surface.selectFont(FontFace(), 12, 90);
    const QString iTitle = UiText(51);
    surface.printText(left, (y0 + y1 + surface.textWidth(iTitle)) / 2, iTitle);
    surface.selectFont(FontFace(), 12, 0);

    surface.setDrawWidth(2);
    // Measured points outside the axes, negative ones included, are not drawn.
    for (const OperatingPoint &p : a.Measured)
        if (p.Voltage >= 0 && p.Current >= 0 && p.Voltage <= vMax && p.Current <= iMax)
            surface.pset(px(p.Voltage), py(p.Current), colours.Measured);
    surface.setDrawWidth(1);
    if (a.Expected) {
        const auto &c = a.Expected->Curve;
        for (size_t k = 1; k < c.size(); ++k)
            surface.line(px(c[k - 1].Voltage), py(c[k - 1].Current), px(c[k].Voltage), py(c[k].Current),
                         colours.Expected);
    }
    // Flags: a ring at the place and its number beside it, numbered as the list.
    int number = 1;
    // Numbers start at 1 in the order of Figures.Flags, the same order FlagsText lists them.
    // Positions are clamped into the frame.
    for (const Irregularity &f : a.Figures.Flags) {
        const double x = px(std::clamp(f.Voltage, 0.0, vMax)), y = py(std::clamp(f.Current, 0.0, iMax));
        surface.setDrawWidth(2);
        surface.circle(x, y, lineHeight * 0.45, colours.Flag);
        surface.setDrawWidth(1);
        const QString label = QString::number(number++);
        // The label is kept left of the frame's right edge and not above its top.
        const double lx = std::min(x + lineHeight * 0.5, x1 - surface.textWidth(label));
        surface.printText(lx, std::max(y0, y - lineHeight * 1.2), label);
    }
    // Legend in the lower left corner, inside the frame.
    const double lx = x0 + lineHeight * 0.5;
    // The legend starts higher when it has the second line for the expected curve.
    double ly = y1 - lineHeight * (a.Expected ? 2.4 : 1.3);
    surface.setDrawWidth(2);
    for (int k = 0; k < 3; ++k)
        surface.pset(lx + lineHeight * 0.5 * k, ly + lineHeight / 2, colours.Measured);
    surface.setDrawWidth(1);
    surface.printText(lx + lineHeight * 1.3, ly, UiText(6762));
    if (a.Expected) {
        ly += lineHeight * 1.1;
        surface.line(lx, ly + lineHeight / 2, lx + lineHeight, ly + lineHeight / 2, colours.Expected);
        surface.printText(lx + lineHeight * 1.3, ly, UiText(6763));
    }
}

void DrawSummaryPage(Surface &surface, const std::vector<RecordAnalysis> &analyses, double uncertaintyPercent)
{
    const double w = surface.width(), h = surface.height();
    const double margin = 720;   // half an inch
    surface.selectFont(FontFace(), 12, 0);
    const double lineHeight = surface.textHeight(QStringLiteral("ABC"));
    double y = margin;
    surface.printText(margin, y, UiText(6760) + QStringLiteral("    ")
                                     + UiText(6761).arg(Fixed(uncertaintyPercent, 1)));
    y += lineHeight * 1.8;

    // The table: every column as wide as its widest cell; the flags of a
    // record go on a line of their own below it.
    const QStringList heading = SummaryHeading();
    // The flags column is left out of the cell columns; it is printed on its own line.
    const qsizetype columns = heading.size() - 1;
    std::vector<QStringList> rows{heading};
    for (const RecordAnalysis &a : analyses)
        rows.push_back(SummaryRow(a));
    // Widths are measured over every row, even rows that later do not fit.
    std::vector<double> widths(size_t(columns), 0.0);
    for (const QStringList &row : rows)
        for (qsizetype c = 0; c < columns; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], surface.textWidth(row.value(c)));
    const double gap = lineHeight * 0.6;
    // Thirty percent of the usable height is kept free for the curve panels, but only when there
    // are records.
    const double minPlotHeight = (h - 2 * margin) * 0.3;
    const double indent = margin + widths[0] + gap;
    size_t shown = 0;
    for (const QStringList &row : rows) {
        const bool header = shown == 0;
        const double needed = lineHeight * (header ? 1.3 : 2.3);
        // Each record needs two lines, its cells and its flags. The table stops at the first row
        // that would run into the reserved area.
        if (y + needed > h - margin - (analyses.empty() ? 0 : minPlotHeight))
            break;
        double x = margin;
        for (qsizetype c = 0; c < columns; ++c) {
            surface.printText(x, y, row.value(c));
            x += widths[size_t(c)] + gap;
        }
        y += lineHeight * 1.15;
        if (header) {
            surface.line(margin, y, w - margin, y, Rgb(0, 0, 0));
            y += lineHeight * 0.15;
        } else {
            QString flags = row.value(columns);
            // Flags too long for the line lose characters from the end until they fit.
            while (!flags.isEmpty() && indent + surface.textWidth(flags) > w - margin)
                flags.chop(1);
            surface.printText(indent, y, flags);
            y += lineHeight * 1.15;
        }
        ++shown;
    }

    // The curves of the first records below, three a row, as many as fit.
    y += lineHeight;
    const double plotWidth = (w - 2 * margin) / 3;
    // One or two panel rows: up to three records give one row, more give two.
    const size_t plotRows = std::max<size_t>(1, std::min<size_t>((analyses.size() + 2) / 3, 2));
    // Panels share the space left below the table but are never lower than the reserved height.
    // With seven or more records, the third row usually falls past the margin.
    const double plotHeight = std::max(minPlotHeight, (h - margin - y) / double(plotRows));
    for (size_t k = 0; k < analyses.size(); ++k) {
        const double py = y + plotHeight * double(k / 3);
        // The first panel whose bottom passes the lower margin stops the drawing; the 1 absorbs
        // rounding.
        if (py + plotHeight > h - margin + 1)
            break;
        DrawExpectedPlot(surface, margin + plotWidth * double(k % 3), py, plotWidth - lineHeight, plotHeight,
                         analyses[k]);
    }
}

bool WriteSummaryPdf(const QString &path, const std::vector<RecordAnalysis> &analyses, double uncertaintyPercent)
{
    PdfSurface page(path);
    DrawSummaryPage(page, analyses, uncertaintyPercent);
    // The result is what finish reports for the PDF.
    return page.finish();
}

}  // namespace vt27
