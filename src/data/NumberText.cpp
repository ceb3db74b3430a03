/*
 * Each quick name forwards unchanged to its shared convention, so both always give identical
 * results.
 */
#include "data/NumberText.h"

namespace vt27 {

double QuickNumericValue(QStringView text) { return NumericValue(text); }

QString QuickFormatFixed(double value, int decimals) { return FormatFixed(value, decimals); }

int FormatFixedChars(char *out, double value, int decimals) { return FormatFixedTo(out, value, decimals); }

}  // namespace vt27
