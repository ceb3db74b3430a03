#include "data/Convert.h"
namespace vt27 {
QString SelectedDataCsvName(const QString &, const QString &, const QString &) { return {}; }
QString ParameterListFileName(const QDateTime &) { return {}; }
ConvertResult ConvertSelectedData(const DataIndex &, const SelectionFlags &, const ConvertContext &, MeasurementRecord &) { return {}; }
ConvertResult ConvertParameterList(const DataIndex &, const SelectionFlags &, const ConvertContext &, MeasurementRecord &) { return {}; }
}  // namespace vt27
