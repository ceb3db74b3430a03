#pragma once
// A simulated day of scheduled measurements of one module, written as data
// files: the records the analysis works on, with a known truth.

#include "sim/SimInstrument.h"

#include <QString>
#include <QStringList>

namespace vt27::test {

struct SimDayFiles {
    QStringList paths;     // in measurement order
    SimDevice module;      // the true module
    double trueStcPmax = 0.0;   // W, of the whole device at 1000 W/m^2 and 25 degC
};

// Writes `records` data files of the day into `folder`. The records carry the
// instrument's default parameters with Rs and Kappa 0.
SimDayFiles WriteSimDayFiles(const QString &folder, int records, double noise = 0.0, quint32 seed = 1);

}  // namespace vt27::test
