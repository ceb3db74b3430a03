/*
 * Turns the manual scale box and its two field texts into whole-number axis maxima, held within
 * 1..9999 V and 1..99 A so that no axis can be zero.
 */
#include "graph/GraphTypes.h"

#include "common/Conventions.h"

namespace vt27 {

namespace {
std::int16_t Limit(double value, int upper)
{
    const double v = RoundHalfEven(value);
    // A NaN also fails this test, so NaN and any value rounding to 0 or below give 1; e.g. 0.4
    // rounds to 0 and yields 1.
    if (!(v > 0))
        return 1;
    if (v > upper)
        return static_cast<std::int16_t>(upper);
    return static_cast<std::int16_t>(v);
}
}  // namespace

std::int16_t LimitManualVoltage(double value) { return Limit(value, 9999); }
std::int16_t LimitManualCurrent(double value) { return Limit(value, 99); }

ManualScale ManualScaleFromFields(bool ticked, const QString &voltageText, const QString &currentText)
{
    ManualScale scale;
    scale.Manual = ticked ? 1 : 0;
    scale.ManualVoltageMax = LimitManualVoltage(NumericValue(voltageText));
    scale.ManualCurrentMax = LimitManualCurrent(NumericValue(currentText));
    return scale;
}

}  // namespace vt27
