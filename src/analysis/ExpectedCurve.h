#pragma once
// The curve a device should deliver: a five-parameter single-diode model
// fitted to a module's data-sheet points, carried to the irradiance and
// temperature of a record and scaled by its modules in series and parallel;
// and how the measured curve compares with it.

#include "analysis/ModuleData.h"
#include "analysis/SingleDiodeModel.h"
#include "data/MeasurementRecord.h"

#include <optional>
#include <vector>

namespace vt27 {

struct ModuleModel {
    ModuleRating Rating;
    DiodeParameters Stc;      // one module at 1000 W/m^2 and 25 degC
    double Ideality = 1.0;    // n of the diode
    double FitError = 0.0;    // largest relative misfit of the data-sheet points
};

// Fits photo current, saturation current, ideality, series and shunt
// resistance so that the model passes through Isc, Voc and (Vmp, Imp), has its
// maximum power there, and changes its maximum power with temperature as the
// data sheet says. Nothing when the points admit no physical model.
std::optional<ModuleModel> FitModuleModel(const ModuleRating &rating);

// One module at an irradiance [W/m^2] and a cell temperature [degC]: the
// photo current follows the irradiance and the Isc coefficient; the saturation
// current keeps Voc at 1000 W/m^2 on the data-sheet Voc coefficient; series
// and shunt resistance stay as fitted.
DiodeParameters ModuleAt(const ModuleModel &model, double irradiance, double temperature);
// The same scaled to `series` x `parallel` modules (counts below 1 count as 1).
DiodeParameters DeviceAt(const ModuleModel &model, double irradiance, double temperature, int series, int parallel);

enum class Verdict { Pass, Fail };

struct ExpectedComparison {
    DiodeParameters Device;               // the device at the record's conditions
    std::vector<OperatingPoint> Curve;    // expected curve, short to open circuit
    OperatingPoint ExpectedMpp;
    double ExpectedIsc = 0.0;
    double ExpectedVoc = 0.0;
    double ExpectedFillFactor = 0.0;
    double MeasuredPmax = 0.0;
    double PerformanceFactor = 0.0;       // measured Pmax / expected Pmax
    double StcPmax = 0.0;
    double RatedPmax = 0.0;               // rated Pmax x modules
    double StcDeviation = 0.0;            // STC Pmax / rated - 1
    double LowerLimit = 0.0;              // performance factor limits
    double UpperLimit = 0.0;
    Verdict Result = Verdict::Fail;
};

constexpr double kDefaultUncertaintyPercent = 5.0;

// Nothing when the record has no usable irradiance (0 or below).
std::optional<ExpectedComparison> CompareWithExpected(const MeasurementRecord &record, const ModuleModel &model,
                                                      double uncertaintyPercent);

}  // namespace vt27
