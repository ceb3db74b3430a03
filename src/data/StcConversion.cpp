#include "data/StcConversion.h"
namespace vt27 {
void ConvertToStc(MeasurementRecord &) {}
}  // namespace vt27
