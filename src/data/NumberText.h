#pragma once
// The number texts of data and CSV files on their hot paths. The shared
// conventions now parse and format without allocation themselves; these names
// stay for the data code and give exactly the same results (tests compare
// them).

#include "common/Conventions.h"

#include <QString>
#include <QStringView>

namespace vt27 {

// NumericValue(text).
double QuickNumericValue(QStringView text);

// FormatFixed(value, decimals) for decimals 0..9.
QString QuickFormatFixed(double value, int decimals);
// The same text written to `out`, which holds at least kFixedTextCapacity
// bytes; returns its length.
constexpr int kFixedTextCapacity = kNumberTextCapacity;
int FormatFixedChars(char *out, double value, int decimals);

}  // namespace vt27
