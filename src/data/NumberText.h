#pragma once
// Fast paths for the number texts of data and CSV files. Results are the same
// as NumericValue and FormatFixed of the shared conventions (tests compare
// them); these only avoid their allocations on the hot paths of loading and
// CSV conversion, where thousands of values pass per record.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace vt27 {

// NumericValue(text) for plain decimals ("-12.345", "  7"); anything else is
// handed to NumericValue.
double QuickNumericValue(QStringView text);

// FormatFixed(value, decimals) for decimals 0..9.
QString QuickFormatFixed(double value, int decimals);
// The same text written to `out`, which holds at least kFixedTextCapacity
// bytes; returns its length.
constexpr int kFixedTextCapacity = 400;
int FormatFixedChars(char *out, double value, int decimals);

}  // namespace vt27
