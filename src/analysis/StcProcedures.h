#pragma once
// Correction of a measured I-V curve to standard test conditions by one of
// three procedures of the international correction standard: 1 (absolute
// coefficients, the conversion the program applies on loading), 2 (relative
// coefficients with an irradiance correction of Voc) and 4 (Rs' and a
// band-gap temperature term). Module counts scale the coefficients the same
// way in every procedure: current terms by the modules in parallel, voltage
// terms by the modules in series, resistances by series / parallel; Kappa is
// the device's own value, as on loading.

#include "data/MeasurementRecord.h"

#include <QString>
#include <vector>

namespace vt27 {

enum class StcProcedure : int { One = 1, Two = 2, Four = 4 };

// Procedure from its number; false for a number that is none.
bool StcProcedureFromNumber(int number, StcProcedure &procedure);

struct ProcedureParameters {
    StcProcedure procedure = StcProcedure::One;
    double alpha = 0.0;        // A/degC per module (procedures 1 and 4)
    double beta = 0.0;         // V/degC per module (procedure 1)
    double alphaRel = 0.0;     // 1/degC (procedure 2)
    double betaRel = 0.0;      // 1/degC (procedure 2)
    double rs = 0.0;           // Rs' in ohm per module
    double kappa = 0.0;        // kappa' in ohm/degC (procedures 1 and 2)
    double voltageFactor = 0.06;  // irradiance correction factor of Voc (procedure 2)
    double bandGap = 1.232;    // epsilon in V (procedure 4, crystalline silicon)
    int cellsPerModule = 60;   // cells in series of one module (procedure 4)
    int series = 1;            // modules in series
    int parallel = 1;          // modules in parallel

    bool usesKappa() const { return procedure != StcProcedure::Four; }
};

// The record's own coefficients and counts. The relative coefficients are the
// absolute ones over Isc and Voc at the target conditions as estimated from
// `reference`: Isc in proportion to irradiance, both moved by the absolute
// coefficients for temperature (0 where that cannot be formed).
ProcedureParameters ParametersFromRecord(const MeasurementRecord &record, StcProcedure procedure,
                                         const MeasurementRecord &reference);
// The first record's coefficients, the relative ones referred to the record
// measured nearest its target irradiance. Default parameters for no records.
ProcedureParameters ParametersFromRecords(const std::vector<MeasurementRecord> &records, StcProcedure procedure);

// The record's curve at its target conditions (the STC lines of the file).
// Procedure 1 is the loading conversion itself, bit for bit. A point that
// cannot be computed is (0, 0), as on loading.
Curve ConvertRecord(const MeasurementRecord &record, const ProcedureParameters &parameters);

// The record's open-circuit voltage at its target conditions by procedure 2:
// at zero current only the temperature and irradiance terms move the
// voltage, so Rs' and kappa' play no part. NaN without irradiance.
double Procedure2OpenCircuitVoltage(const MeasurementRecord &record, const ProcedureParameters &parameters);

// Maximum power of points 0..399: the vertex of a least-squares parabola
// through the best point and four neighbours on either side, or the best
// point's power where no such vertex lies among them; 0 for a curve
// without a positive power.
double CurveMaxPower(const Curve &curve);

}  // namespace vt27
