// Data subcommands: info (one record as JSON), csv (per-record CSV files),
// paramlist (the I-V parameter list), scan (index a folder, print day-list rows).

#include "cli/CliCommand.h"
#include "common/Conventions.h"
#include "data/Convert.h"
#include "data/CsvExport.h"
#include "data/DataFile.h"
#include "data/DataIndex.h"
#include "data/DataIndexCache.h"
#include "common/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <climits>

namespace vt27::cli {
namespace {

// The names follow the index order of Characteristics and become the JSON keys, each holding the
// measured and STC values.
const char *const kCharacteristicNames[kCharacteristicCount] = {"Isc", "Voc", "Pm", "Ipm", "Vpm",
                                                                 "Eta", "FF",  "Er", "T"};

QJsonArray curveJson(const Curve &curve)
{
    QJsonArray points;
    // Every one of the kCurvePointCount points is printed as a two-element [voltage, current]
    // array.
    for (int i = 0; i < kCurvePointCount; ++i)
        points.append(QJsonArray{curve[i].Voltage, curve[i].Current});
    return points;
}

QJsonObject recordJson(const MeasurementRecord &r)
{
    QJsonObject characteristics;
    for (int k = 0; k < kCharacteristicCount; ++k)
        characteristics.insert(QLatin1String(kCharacteristicNames[k]),
                               QJsonObject{{"Measured", r.Characteristics[k].Measured}, {"Stc", r.Characteristics[k].Stc}});
    // Dates and times use the fixed formats, so the JSON does not depend on the locale.
    return QJsonObject{
        {"FileName", r.FileName},
        {"MeasureDate", FormatDateFixed(r.MeasureDate)},
        {"MeasureTime", FormatTimeFixed(r.MeasureTime)},
        {"VoltageRange", r.VoltageRange},
        {"CurrentRange", r.CurrentRange},
        {"SweepTime", r.SweepTime},
        {"AirTemperature", r.AirTemperature},
        {"SensorConstant", r.SensorConstant},
        {"DeviceArea", r.DeviceArea},
        {"Alpha", r.Alpha},
        {"Beta", r.Beta},
        {"Rs", r.Rs},
        {"Kappa", r.Kappa},
        {"SensorType", r.SensorType},
        {"DeviceName", r.DeviceName},
        {"DataNumber", r.DataNumber},
        {"Location", r.Location},
        {"DeviceType", r.DeviceType},
        {"ParallelCount", r.ParallelCount},
        {"SeriesCount", r.SeriesCount},
        {"CurrentScale", r.CurrentScale},
        {"VoltageScale", r.VoltageScale},
        {"Characteristics", characteristics},
        {"RawCurve", curveJson(r.RawCurve)},
        {"StcCurve", curveJson(r.StcCurve)},
    };
}

QStringList requireFiles(CliArgs &args)
{
    const QStringList files = args.positional();
    if (files.isEmpty())
        throw UsageError("no data file given");
    return files;
}

int runInfo(CliArgs &args)
{
    // info accepts no options, so any "--" argument is rejected by positional(). Zero files or two
    // files is a usage error.
    const QStringList files = args.positional();
    if (files.size() != 1)
        throw UsageError("give exactly one data file");
    MeasurementRecord record;
    if (!LoadDataFile(files[0], record))
        throw CommandError(QStringLiteral("cannot load %1").arg(files[0]).toStdString());
    // FileName is set to the name part of the given path, without its folder.
    record.FileName = QFileInfo(files[0]).fileName();
    PrintOut(QString::fromUtf8(QJsonDocument(recordJson(record)).toJson(QJsonDocument::Indented)));
    return kExitOk;
}

int runCsv(CliArgs &args)
{
    // Without options, files go to the current folder with the extension CSV and no prefix.
    const QString out = args.takeOption(QStringLiteral("--out")).value_or(QDir::currentPath());
    const QString prefix = args.takeOption(QStringLiteral("--prefix")).value_or(QString());
    const QString ext = args.takeOption(QStringLiteral("--ext")).value_or(QStringLiteral("CSV"));
    const QStringList files = requireFiles(args);
    if (!QFileInfo(out).isDir())
        throw CommandError(QStringLiteral("no such folder: %1").arg(out).toStdString());
    // A file that cannot be loaded or written is reported and skipped, and the rest are still
    // processed. Any such failure makes the exit status 1, even though other files were written.
    int failed = 0;
    for (const QString &file : files) {
        MeasurementRecord record;
        if (!LoadDataFile(file, record)) {
            PrintErr(QStringLiteral("vt27-tool csv: cannot load %1\n").arg(file));
            ++failed;
            continue;
        }
        // The output name is built from the prefix, the data file's own name and the extension.
        const QString name = SelectedDataCsvName(prefix, QFileInfo(file).fileName(), ext);
        const QString path = WriteRecordCsv(record, name, out, ProgramFolder());
        if (path.isEmpty()) {
            PrintErr(QStringLiteral("vt27-tool csv: cannot write %1\n").arg(name));
            ++failed;
            continue;
        }
        PrintOut(path + u'\n');
    }
    return failed ? kExitError : kExitOk;
}

int runParamList(CliArgs &args)
{
    const auto out = args.takeOption(QStringLiteral("--out"));
    if (!out)
        throw UsageError("--out PATH is required");
    const QStringList files = requireFiles(args);
    // The list starts with the header line and gets one row per loaded record; unloadable files
    // leave no row.
    QStringList lines{ParameterListHeader()};
    int failed = 0;
    for (const QString &file : files) {
        MeasurementRecord record;
        if (!LoadDataFile(file, record)) {
            PrintErr(QStringLiteral("vt27-tool paramlist: cannot load %1\n").arg(file));
            ++failed;
            continue;
        }
        lines << ParameterListRow(record);
    }
    // The list is written even when some files failed. A failure to write it is an error, and a
    // partial load still exits with 1.
    if (!WriteTextFileAtomically(*out, lines))
        throw CommandError(QStringLiteral("cannot write %1").arg(*out).toStdString());
    PrintOut(*out + u'\n');
    return failed ? kExitError : kExitOk;
}

int runScan(CliArgs &args)
{
    const auto date = args.takeOption(QStringLiteral("--date"));
    const auto days = args.takeOption(QStringLiteral("--days"));
    const auto threshold = args.takeOption(QStringLiteral("--threshold"));
    const auto name = args.takeOption(QStringLiteral("--name"));
    const bool excludeLow = args.takeFlag(QStringLiteral("--exclude-low"));
    const bool noCache = args.takeFlag(QStringLiteral("--no-cache"));
    const QStringList folders = args.positional();
    if (folders.size() != 1)
        throw UsageError("give exactly one folder");
    if (!QFileInfo(folders[0]).isDir())
        throw CommandError(QStringLiteral("no such folder: %1").arg(folders[0]).toStdString());

    DataIndex index;
    SelectionFlags flags;
    // The application's cache: what either program read, the other reuses.
    DataIndexCache cache;
    // With --no-cache a null cache is passed, so the scan reads every file instead of reusing
    // cached entries.
    ScanDataFolder(folders[0], index, flags, noCache ? nullptr : &cache);

    std::vector<DayListRow> rows;
    // When no filter option is given, every index entry is listed together with its position in
    // the index.
    if (!date && !days && !threshold && !name && !excludeLow) {
        // No filter: the whole index.
        for (int k = 0; k < index.size(); ++k)
            rows.push_back(DayListRowFor(index.Entries[k], k));
    } else {
        DayListFilter filter;
        // Without a date every readable date is listed.
        filter.StartDate = date ? ParseDate(*date) : QDate(1, 1, 1);
        if (!filter.StartDate.isValid())
            throw UsageError("--date takes yyyy/mm/dd");
        if (days && !IsNumeric(*days))
            throw UsageError("--days takes a number");
        if (threshold && !IsNumeric(*threshold))
            throw UsageError("--threshold takes a number");
        // --days is rounded and kept within 1..99; for example "--days 150" gives 99 and "--days
        // 0" gives 1. A date given without --days covers one day, and --days without a date is
        // ignored.
        filter.Days = !date ? INT_MAX : days ? std::clamp(RoundToInt32(NumericValue(*days)), 1, 99) : 1;
        filter.IncludeLow = !excludeLow;
        // Without --threshold the threshold is 0, and low-irradiance entries are kept unless
        // --exclude-low is given.
        filter.IrradianceThreshold = threshold ? NumericValue(*threshold) : 0.0;
        filter.NameFilter = name.value_or(QString());
        rows = FillDayList(index, filter);
    }
    QString text;
    for (const DayListRow &row : rows) {
        // Each day-list row is printed as one line with its columns separated by tabs.
        text += QStringList(row.begin(), row.end()).join(u'\t');
        text += u'\n';
    }
    PrintOut(text);
    return kExitOk;
}

// Each static Registration adds its subcommand and usage text to the command map when the program
// starts.
const Registration info("info", "info FILE", runInfo);
const Registration csv("csv", "csv FILE... [--out DIR] [--prefix P] [--ext EXT]", runCsv);
const Registration paramlist("paramlist", "paramlist FILE... --out PATH", runParamList);
const Registration scan("scan", "scan DIR [--date yyyy/mm/dd] [--days N] [--exclude-low] [--threshold X] [--name TEXT] [--no-cache]",
                        runScan);

}  // namespace
}  // namespace vt27::cli
