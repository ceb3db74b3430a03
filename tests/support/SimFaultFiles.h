#pragma once
// Data files of the simulated instrument's generated records (its default
// module) with faults of the PV device: records against a known cause.

#include "data/MeasurementRecord.h"
#include "sim/SimInstrument.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vt27::test {

// Writes `records` data files into `folder`; `tag` is added to each name so
// that several sets can share a folder. Returns the paths in record order.
QStringList WriteSimFaultFiles(const QString &folder, const SimCurveFaults &faults, int records, quint32 seed,
                               const QString &tag = {});

// The same files loaded, FileName set.
std::vector<MeasurementRecord> LoadRecords(const QStringList &paths);

}  // namespace vt27::test
