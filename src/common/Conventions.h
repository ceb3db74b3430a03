#pragma once
// Number, rounding and date conventions shared by every subsystem: the
// leading-number parse used wherever a text is read as a number, rounding
// half to even, the fixed formats and the date and time patterns.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>
#include <cstdint>

namespace vt27 {

// The numeric value of a text: blanks are skipped, then an optional sign,
// digits, one period and an exponent are taken up to the first character that
// cannot continue the number. Empty or non-numeric text reads as 0.
double NumericValue(QStringView text);
// The same, also giving the count of characters up to the number's end (0
// when the text holds no number), for readers that go on after it.
double NumericValue(QStringView text, qsizetype *length);

// True when the whole text (surrounding blanks aside) is one number.
bool IsNumeric(QStringView text);

// Rounding to the nearest integer, a half going to the even neighbour.
double RoundHalfEven(double value);
// The same with an integer result, saturated to the type's range.
std::int16_t RoundToInt16(double value);
std::int32_t RoundToInt32(double value);

// Rounding to a number of decimals, halves to even on the decimal digits the
// value shows (so 0.7849995 to six decimals is 0.785000 and 2.5 to none is 2).
double RoundDecimals(double value, int decimals);

// Fixed formats: "0.000" is FormatFixed(v, 3), "0.000000" FormatFixed(v, 6),
// "0.0" FormatFixed(v, 1). The value is first taken to 15 significant digits,
// so a number read from text formats as its text suggests; halves round away
// from zero; a result that rounds to zero has no minus sign.
QString FormatFixed(double value, int decimals);
// "000": an integer with at least `digits` digits (leading zeros).
QString FormatZeroPadded(long long value, int digits);
// The shortest general decimal form: up to 15 significant digits, a period as
// decimal separator, no trailing zeros, a zero before the point ("0.5"), and
// an exponent only for magnitudes below 1e-9 or from 1e15 on.
QString FormatGeneral(double value);
// The same texts as plain ASCII in a buffer of at least kNumberTextCapacity
// bytes, for writers that put thousands of numbers into one file; they return
// the length. FormatFixedTo takes decimals from 0 to kMaxBufferedDecimals.
constexpr int kNumberTextCapacity = 400;
constexpr int kMaxBufferedDecimals = 60;
int FormatFixedTo(char *out, double value, int decimals);
int FormatGeneralTo(char *out, double value);

// Fixed patterns of data files, commands, file names and the log.
QString FormatDateFixed(const QDate &date);          // yyyy/mm/dd
QString FormatTimeFixed(const QTime &time);          // hh:nn:ss
QString FormatStamp(const QDateTime &dateTime);      // yyyymmddhhnnss

// Lenient readers for the texts the fixed patterns and the system formats
// produce ("2013/05/21", "2013-5-21", "14:30:05", "2:30:05 PM", "6:00").
// An unreadable text gives an invalid value.
QDate ParseDate(QStringView text);
QTime ParseTime(QStringView text);

// The system's formats (the locale the user interface shows dates in). Tests
// and the command-line tool may replace the locale.
void SetDisplayLocale(const QLocale &locale);
QLocale DisplayLocale();
QString ShortDatePattern();   // the locale's short date, with a 4-digit year
QString TimePattern();        // the locale's time of day, with seconds
QString FormatShortDate(const QDate &date);
QString FormatSystemTime(const QTime &time);

}  // namespace vt27
