/*
 * Writes the stored records of a simulated instrument with given device faults as data files, and
 * loads such files back as measurement records.
 */
#include "support/SimFaultFiles.h"

#include "support/DataFileFixture.h"

#include "data/DataFile.h"
#include "device/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vt27::test {

QStringList WriteSimFaultFiles(const QString &folder, const SimCurveFaults &faults, int records, quint32 seed,
                               const QString &tag)
{
    FakeClock clock(QDateTime(QDate(2026, 6, 22), QTime(16, 0)));
    SimOptions options;
    options.seed = seed;
    // The count goes to storedRecords and the faults to curveFaults; the instrument keeps its
    // default module.
    options.storedRecords = records;
    options.curveFaults = faults;
    SimInstrument sim(options, clock);
    QStringList paths;
    for (int n : sim.storedNumbers()) {
        const QStringList lines = sim.storedBlock(n);
        // The tag sits between the built base name and the extension, so sets with equal contents
        // get different names.
        const QString path = QDir(folder).filePath(BuildDataFileBaseName(lines) + tag + QStringLiteral(".VDF"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(DataFileBytesFromLines(lines, QStringLiteral("Roof"), QStringLiteral("Mono-Si")));
        paths << path;
    }
    return paths;
}

std::vector<MeasurementRecord> LoadRecords(const QStringList &paths)
{
    std::vector<MeasurementRecord> records;
    for (const QString &path : paths) {
        MeasurementRecord r;
        // A file that fails to load is skipped, so the result can be shorter than paths and its
        // indices need not match.
        if (!LoadDataFile(path, r))
            continue;
        // Only the name is kept, not the folder.
        r.FileName = QFileInfo(path).fileName();
        records.push_back(r);
    }
    return records;
}

}  // namespace vt27::test
