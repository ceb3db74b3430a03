// vt27-tool plot: draws a graph as the windows do, into a picture, a PDF page
// or an operation log.

#include "cli/CliCommand.h"
#include "common/Conventions.h"
#include "data/DataFile.h"
#include "graph/MultiGraph.h"
#include "graph/ReportGraph.h"
#include "surface/ImageSurface.h"
#include "graph/IrrGraph.h"
#include "surface/PdfSurface.h"
#include "surface/RecordingSurface.h"
#include "graph/SingleGraph.h"
#include "common/UiText.h"
#include "common/ProgramFolder.h"
#include "settings/Settings.h"

#include <QFileInfo>
#include <memory>

namespace vt27::cli {

namespace {

enum class View { Single, Multi, Irr, Report };

View ParseView(const QString &text)
{
    if (text == QLatin1String("single")) return View::Single;
    if (text == QLatin1String("multi")) return View::Multi;
    if (text == QLatin1String("irr")) return View::Irr;
    if (text == QLatin1String("report")) return View::Report;
    throw UsageError("--view takes single, multi, irr or report");
}

CurveFlags ParseCurves(const QString &text)
{
    CurveFlags flags{};
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int k = part.trimmed().toInt(&ok);
        if (!ok || k < 0 || k >= kCurveKindCount)
            throw UsageError("--curves takes curve kinds 0 to 6, separated by commas");
        flags[k] = true;
    }
    return flags;
}

// Both values pass the manual boxes' checks: whole numbers, 1..9999 V, 1..99 A.
ManualScale ParseManual(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2 || !IsNumeric(parts[0]) || !IsNumeric(parts[1]))
        throw UsageError("--manual takes VOLTS,AMPERES");
    ManualScale scale;
    scale.Manual = 1;
    scale.ManualVoltageMax = LimitManualVoltage(NumericValue(parts[0]));
    scale.ManualCurrentMax = LimitManualCurrent(NumericValue(parts[1]));
    return scale;
}

IrrIndexEntry EntryFromRecord(const MeasurementRecord &r)
{
    const auto &c = r.Characteristics;
    IrrIndexEntry e;
    e.FileName = r.FileName;
    e.Selected = true;
    e.TimeText = FormatTimeFixed(r.MeasureTime);
    e.IrradianceText = FormatGeneral(c[Er].Measured);
    e.VocText = FormatGeneral(c[Voc].Measured);
    e.IscText = FormatGeneral(c[Isc].Measured);
    e.PmaxText = FormatGeneral(c[Pm].Measured);
    e.FFText = FormatGeneral(c[FF].Measured);
    return e;
}

struct Output {
    enum Kind { Png, Bmp, Pdf, Ops } kind;
};

Output::Kind OutputKind(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("png")) return Output::Png;
    if (ext == QLatin1String("bmp")) return Output::Bmp;
    if (ext == QLatin1String("pdf")) return Output::Pdf;
    if (ext == QLatin1String("ops")) return Output::Ops;
    throw UsageError("-o must end in .png, .bmp, .pdf or .ops");
}

int RunPlot(CliArgs &args)
{
    const auto viewText = args.takeOption(QStringLiteral("--view"));
    const auto out = args.takeOption(QStringLiteral("-o"));
    const auto curvesText = args.takeOption(QStringLiteral("--curves"));
    const auto manualText = args.takeOption(QStringLiteral("--manual"));
    const auto irrKindText = args.takeOption(QStringLiteral("--irr-kind"));
    const auto metricsText = args.takeOption(QStringLiteral("--metrics"));
    const auto thresholdText = args.takeOption(QStringLiteral("--threshold"));
    const bool excludeLow = args.takeFlag(QStringLiteral("--exclude-low"));
    const QStringList files = args.positional();
    if (!viewText || !out)
        throw UsageError("--view and -o are required");
    if (files.isEmpty())
        throw UsageError("no data file given");
    const View view = ParseView(*viewText);
    const Output::Kind kind = OutputKind(*out);
    const CurveFlags flags = curvesText ? ParseCurves(*curvesText) : kDefaultCurveFlags;
    const ManualScale manual = manualText ? ParseManual(*manualText) : ManualScale{};
    int irrKind = kIrrVoc;
    if (irrKindText) {
        bool ok = false;
        irrKind = irrKindText->toInt(&ok);
        if (!ok || irrKind < 0 || irrKind > 3)
            throw UsageError("--irr-kind takes 0 (Voc), 1 (Isc), 2 (Pmax) or 3 (FF)");
    }
    TextMetrics metrics = TextMetrics::Real;
    if (metricsText) {
        if (*metricsText == QLatin1String("fixed"))
            metrics = TextMetrics::Fixed;
        else if (*metricsText != QLatin1String("real"))
            throw UsageError("--metrics takes fixed or real");
    }

    // Load the records; one that cannot be read is skipped and named.
    std::vector<MeasurementRecord> records;
    QStringList skipped;
    for (const QString &file : files) {
        MeasurementRecord record;
        if (LoadDataFile(file, record)) {
            record.FileName = QFileInfo(file).fileName();
            records.push_back(std::move(record));
        } else {
            skipped << file;
        }
    }
    if (!skipped.isEmpty())
        PrintErr(QStringLiteral("vt27-tool plot: not loaded, left out: %1\n").arg(skipped.join(QStringLiteral(", "))));
    if (records.empty())
        throw CommandError("no data file could be loaded");

    const bool screen = kind != Output::Pdf;
    double width = kGraphWindowPictureWidth, height = kGraphWindowPictureHeight;
    if (view == View::Multi) {
        width = 12000;
        height = 7500;
    } else if (view == View::Report) {
        width = height = kReportPictureTwips;
    }

    std::unique_ptr<Surface> surface;
    ImageSurface *image = nullptr;
    PdfSurface *pdf = nullptr;
    RecordingSurface *recording = nullptr;
    switch (kind) {
    case Output::Png:
    case Output::Bmp: {
        auto s = std::make_unique<ImageSurface>(width, height);
        image = s.get();
        surface = std::move(s);
        break;
    }
    case Output::Pdf: {
        // The superimposed graph is printed as laid out on its canvas; a table
        // too wide for A4 gets an A3 page instead of losing its last columns.
        QPageSize::PageSizeId page = QPageSize::A4;
        if (view == View::Multi) {
            RecordingSurface probe(TextMetrics::Real, 0, 0);
            const QSizeF size = DrawMultiGraphCanvas(probe, records, flags, manual, 0, 0);
            const QSizeF a4 = QPageSize(QPageSize::A4).sizePoints() * 20.0;   // twips
            if (size.width() > a4.height() || size.height() > a4.width())
                page = QPageSize::A3;
        }
        auto s = std::make_unique<PdfSurface>(*out, page);
        s->setColourMode(true);
        pdf = s.get();
        surface = std::move(s);
        break;
    }
    case Output::Ops: {
        auto s = std::make_unique<RecordingSurface>(metrics, width, height);
        recording = s.get();
        surface = std::move(s);
        break;
    }
    }

    // The printer offsets of the single-record windows: the start margins.
    const PrintSettings print = DefaultPrintSettings(IsJapanese());
    const CurveColourTable colours = ReadCurveColors(ProgramFolder());
    const std::int16_t leftOffset = screen ? 0 : RoundToInt16(print.TwipsPerUnit * print.PrintMarginLeft);
    const std::int16_t topOffset = screen ? 0 : RoundToInt16(print.TwipsPerUnit * print.PrintMarginTop);

    switch (view) {
    case View::Single: {
        SingleGraphInput input;
        input.record = records.front();
        input.scale = MakeGraphScale(input.record, manual.Manual == 1, manual.ManualVoltageMax,
                                     manual.ManualCurrentMax);
        input.flags = flags;
        input.colours = colours;
        DrawGraph(*surface, input, screen, leftOffset, topOffset);
        break;
    }
    case View::Multi:
        if (records.size() > kMaxMultiRecords)
            PrintErr(QStringLiteral("vt27-tool plot: only the first %1 records are drawn\n").arg(kMaxMultiRecords));
        DrawMultiGraphCanvas(*surface, records, flags, manual);
        break;
    case View::Irr: {
        std::vector<IrrIndexEntry> entries;
        for (const MeasurementRecord &r : records)
            entries.push_back(EntryFromRecord(r));
        IrrGraphInput input;
        input.points = CollectIrrPoints(entries, !excludeLow, thresholdText ? NumericValue(*thresholdText) : 0.0);
        input.kind = irrKind;
        input.dateText = FormatDateFixed(records.front().MeasureDate);
        input.colours = colours;
        DrawIrrGraph(*surface, input, screen, leftOffset, topOffset);
        break;
    }
    case View::Report:
        DrawReportGraph(*surface, records.front(), flags, colours, manual);
        break;
    }

    bool ok = false;
    if (image)
        ok = image->save(*out);
    else if (pdf)
        ok = pdf->finish();
    else if (recording)
        ok = recording->save(*out);
    if (!ok)
        throw CommandError(QStringLiteral("cannot write %1").arg(*out).toStdString());
    return kExitOk;
}

const Registration kPlot("plot",
                         "plot FILE... --view single|multi|irr|report [--curves 0,1,...] [--manual V,I] "
                         "[--irr-kind 0-3] [--exclude-low] [--threshold W] [--metrics fixed|real] "
                         "-o OUT.png|.bmp|.pdf|.ops",
                         RunPlot);

}  // namespace
}  // namespace vt27::cli
