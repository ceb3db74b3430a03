/*
 * Builds a simulated day of measurements on a fake clock, writes each stored block as a data file
 * named from its own lines, and returns the paths together with the true module and its power.
 */
#include "support/SimDayFiles.h"

#include "support/DataFileFixture.h"

#include "data/DataFile.h"
#include "device/Clock.h"
#include "sim/SimDay.h"

#include <QDir>
#include <QFile>

namespace vt27::test {

SimDayFiles WriteSimDayFiles(const QString &folder, int records, double noise, quint32 seed)
{
    // The clock starts at a fixed evening time, so the simulated day never depends on when the
    // test runs.
    FakeClock clock(QDateTime(QDate(2026, 6, 22), QTime(20, 0)));
    SimOptions options;
    options.seed = seed;
    options.day.records = records;
    options.day.noise = noise;
    SimInstrument sim(options, clock);
    SimDayFiles out;
    // The day's module gets the series and parallel counts of the simulated device, so the
    // returned truth describes the whole device.
    out.module = sim.options().day.module;
    const SimDevice device = sim.device();
    out.module.series = device.series;
    out.module.parallel = device.parallel;
    out.trueStcPmax = SimTrueMaxPower(out.module, 1000.0, 25.0);
    for (int n : sim.storedNumbers()) {
        const QStringList lines = sim.storedBlock(n);
        const QString path = QDir(folder).filePath(BuildDataFileBaseName(lines) + QStringLiteral(".VDF"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(DataFileBytesFromLines(lines, QStringLiteral("Site A"), QStringLiteral("Mono-Si")));
        out.paths << path;
    }
    return out;
}

}  // namespace vt27::test
