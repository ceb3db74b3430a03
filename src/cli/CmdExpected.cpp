// analyse: the selected records against the expected curve of their module,
// with the irregularities of each curve, as JSON.

#include "cli/ExpectedJson.h"
#include "data/DataFile.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace vt27::cli {
namespace {

int runAnalyse(CliArgs &args)
{
    const ExpectedOptions options = TakeExpectedOptions(args);
    const QStringList files = args.positional();
    if (files.isEmpty())
        throw UsageError("no data file given");
    std::vector<MeasurementRecord> records;
    int failed = 0;
    for (const QString &file : files) {
        MeasurementRecord record;
        if (!LoadDataFile(file, record)) {
            PrintErr(QStringLiteral("vt27-tool analyse: cannot load %1\n").arg(file));
            ++failed;
            continue;
        }
        record.FileName = QFileInfo(file).fileName();
        records.push_back(record);
    }
    const QJsonObject out = RunExpectedAnalysis(records, options);
    PrintOut(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented)));
    return failed ? kExitError : kExitOk;
}

const Registration analyse("analyse",
                           "analyse FILE... [--module NAME] [--uncertainty PERCENT] [--summary-csv OUT] "
                           "[--summary-pdf OUT]",
                           runAnalyse);

}  // namespace
}  // namespace vt27::cli
