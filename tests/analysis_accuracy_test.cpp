// Accuracy of the correction procedures against a simulated module of known
// true maximum power: a day of records from 200 to 1100 W/m^2 and 15 to
// 65 degC, converted with the default parameters (Rs' 0, kappa' 0, a 0.06)
// and with the parameters estimated from the records themselves.

#include "analysis/AnalysisTable.h"
#include "analysis/StcEstimation.h"
#include "support/SimDayFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace vt27;
using namespace vt27::test;

namespace {

// Keeps the largest relative errors of the converted maximum power, split at 400 W/m^2 of measured
// irradiance.
struct Errors {
    double all = 0.0;       // largest |error| over every record, relative
    double bright = 0.0;    // the same over records at 400 W/m^2 or more
    double dim = 0.0;       // the same below 400 W/m^2
};

// The error of each record is |P / truth - 1|, so 101 W against a truth of 100 W gives 0.01. The
// conditional expression yields bright or dim as an lvalue, so one statement both reads and
// updates the right bucket.
Errors ErrorsOf(const std::vector<MeasurementRecord> &records, const ProcedureParameters &p, double truth)
{
    Errors e;
    for (const MeasurementRecord &r : records) {
        const double err = std::abs(CurveMaxPower(ConvertRecord(r, p)) / truth - 1.0);
        e.all = std::max(e.all, err);
        (r.Characteristics[Er].Measured >= 400.0 ? e.bright : e.dim) =
            std::max(r.Characteristics[Er].Measured >= 400.0 ? e.bright : e.dim, err);
    }
    return e;
}

struct Outcome {
    Errors byDefault, estimated;
    EstimationResult estimate;
};

// Takes the records' own parameters for the procedure and zeroes rs and kappa to form the default
// case. It then measures the errors both with that start and with the parameters estimated from
// the same start.
Outcome RunProcedure(const std::vector<MeasurementRecord> &records, StcProcedure procedure, double truth)
{
    ProcedureParameters start = ParametersFromRecords(records, procedure);
    start.rs = 0.0;
    start.kappa = 0.0;
    Outcome o;
    o.byDefault = ErrorsOf(records, start, truth);
    o.estimate = EstimateParameters(records, start);
    o.estimated = ErrorsOf(records, o.estimate.parameters, truth);
    return o;
}

// Only prints one line per procedure so the percentages show in the test log; it checks nothing.
void Report(const char *title, StcProcedure procedure, const Outcome &o)
{
    std::printf("%-10s procedure %d  default: all %6.2f %%  >=400 %6.2f %%  <400 %6.2f %% | estimated "
                "(Rs' %.4f, kappa' %.5f, a %.4f): all %6.2f %%  >=400 %6.2f %%  <400 %6.2f %% | "
                "spread %.3f %% -> %.3f %%\n",
                title, int(procedure), 100 * o.byDefault.all, 100 * o.byDefault.bright, 100 * o.byDefault.dim,
                o.estimate.parameters.rs, o.estimate.parameters.kappa, o.estimate.parameters.voltageFactor,
                100 * o.estimated.all, 100 * o.estimated.bright, 100 * o.estimated.dim, 100 * o.estimate.spreadBefore,
                100 * o.estimate.spreadAfter);
}

class AnalysisAccuracy : public ::testing::TestWithParam<double> {};

}  // namespace

// Runs once exact and once with 0.001 noise, each time on 41 simulated records.
TEST_P(AnalysisAccuracy, EstimatedParametersMeetTheTrueStcPower)
{
    const double noise = GetParam();
    TempDir dir;
    const SimDayFiles day = WriteSimDayFiles(dir.path(), 41, noise);
    const AnalysisRecords loaded = LoadAnalysisRecords(day.paths);
    ASSERT_TRUE(loaded.unreadable.isEmpty());
    ASSERT_EQ(loaded.records.size(), 41u);
    for (StcProcedure procedure : {StcProcedure::One, StcProcedure::Two, StcProcedure::Four}) {
        const Outcome o = RunProcedure(loaded.records, procedure, day.trueStcPmax);
        Report(noise > 0 ? "noisy" : "exact", procedure, o);
        // For every procedure rs must be estimated; kappa is estimated outside procedure 4, and
        // the voltage factor only in procedure 2.
        EXPECT_TRUE(o.estimate.rs.determined());
        EXPECT_EQ(o.estimate.kappa.determined(), procedure != StcProcedure::Four);
        EXPECT_EQ(o.estimate.voltageFactor.determined(), procedure == StcProcedure::Two);
        // Estimation must cut the spread below a third, halve the error of the dim records and
        // keep the error of the bright records within 1 %.
        EXPECT_LT(o.estimate.spreadAfter, o.estimate.spreadBefore / 3) << "procedure " << int(procedure);
        EXPECT_LT(o.estimated.dim, o.byDefault.dim / 2) << "procedure " << int(procedure);
        EXPECT_LE(o.estimated.bright, 0.01) << "procedure " << int(procedure);
    }
}

INSTANTIATE_TEST_SUITE_P(Noise, AnalysisAccuracy, ::testing::Values(0.0, 0.001));
