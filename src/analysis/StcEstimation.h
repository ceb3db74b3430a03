#pragma once
// Correction parameters estimated from the user's own records of one device:
// the values, within physical bounds, that make the records agree best at
// standard test conditions (least relative spread). Rs' and kappa' make the
// maximum power agree; procedure 2's irradiance correction factor a of Voc
// makes the open-circuit voltage agree, the one quantity it moves alone.
// Where the records allow, the standard's rules are followed: a, then Rs',
// from records at different irradiance and near-equal temperature, kappa'
// (procedure 1) from records at different temperature and near-equal
// irradiance; what they do not settle is fitted jointly over every usable
// record, as is procedure 2's kappa' always. A parameter the records cannot
// determine is reported as such, never as a number.

#include "analysis/StcProcedures.h"

#include <vector>

namespace vt27 {

enum class EstimateMethod {
    NotEstimated,   // not determined (see Undetermined)
    StandardRule,   // from the group the standard's rule asks for
    JointFit,       // fitted over every usable record
};

enum class Undetermined {
    None,
    NotInProcedure,   // the procedure has no such parameter
    TooFewRecords,    // fewer than three usable records
    OneIrradiance,    // every usable record at about the same irradiance
    OneTemperature,   // every usable record at about the same temperature
};

struct ParameterEstimate {
    EstimateMethod method = EstimateMethod::NotEstimated;
    Undetermined why = Undetermined::None;
    double value = 0.0;   // meaningful only when determined()
    int records = 0;      // records the value rests on
    bool determined() const { return method != EstimateMethod::NotEstimated; }
};

struct EstimationLimits {
    double minIrradiance = 100.0;      // W/m^2: darker records are left out
    double minIrradianceRatio = 1.2;   // highest / lowest for Rs' and a to be determined
    double minTemperatureSpan = 5.0;   // degC for kappa' to be determined
    // The standard's groups.
    double groupTemperatureWidth = 4.0;     // degC
    double groupIrradianceWidth = 0.06;     // relative
    double groupMinIrradianceRatio = 1.5;
    double groupMinTemperatureSpan = 10.0;
    int minRecords = 3;
};

struct EstimationResult {
    ParameterEstimate rs, kappa;
    ParameterEstimate voltageFactor;   // a (procedure 2)
    // The starting parameters with every determined value put in.
    ProcedureParameters parameters;
    double spreadBefore = 0.0;   // relative standard deviation of STC Pmax
    double spreadAfter = 0.0;
    int recordsUsed = 0;
    std::vector<bool> used;      // per record: carried weight
};

// Relative standard deviation (population) of the values; 0 for fewer than
// two values or a mean that is not positive.
double RelativeSpread(const std::vector<double> &values);

EstimationResult EstimateParameters(const std::vector<MeasurementRecord> &records, const ProcedureParameters &start,
                                    const EstimationLimits &limits = {});

}  // namespace vt27
