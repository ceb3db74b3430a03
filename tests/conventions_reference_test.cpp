// The number parse and formats take shortcuts for speed (exact integer
// division, digits written straight into a buffer). Here they are compared,
// bit for bit and character for character, with plain reference versions of
// the same rules over many values, chosen to hit every shortcut's edges.

#include "common/Conventions.h"
#include "data/NumberText.h"
#include "support/QtPrinters.h"

#include <QRegularExpression>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace vt27;

namespace {

// ---------------------------------------------------------------------------
// Reference versions, written from the rules and kept simple.

struct RefDecimal {
    std::string digits;   // 15 significant digits
    int exponent;         // |value| = d.dddd x 10^exponent
    // Taken from signbit, so -0.0 also counts as negative.
    bool negative;
};

// "%.14e" through the C++ streams in the classic locale (printf underneath).
RefDecimal refDecimal(double value)
{
    // The classic locale keeps the point as the decimal separator whatever the system locale is.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::scientific << std::setprecision(14) << std::fabs(value);
    const std::string s = out.str();
    const size_t e = s.find('e');
    RefDecimal d;
    // The text has the form "d.dddddddddddddde+XX"; the point is dropped to leave 15 digits. For
    // example, 40.5 prints as "4.05000000000000e+01", giving the digits "405000000000000" and
    // exponent 1.
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    d.exponent = std::stoi(s.substr(e + 1));
    d.negative = std::signbit(value);
    return d;
}

// NaN and the infinities are written as QString::number writes them.
std::string nonFinite(double value) { return QString::number(value).toStdString(); }

std::string refFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    // Zero is given 15 zero digits, exponent 0 and no sign, so -0.0 prints without a minus.
    RefDecimal d = value == 0.0 ? RefDecimal{std::string(15, '0'), 0, false} : refDecimal(value);
    std::string digits = d.digits;
    // keep counts the digits to add (0 or more) or, when negative, to drop. For 40.5 at 3 decimals
    // it is 1 - 14 + 3 = -10, which leaves "40500", that is 40.500.
    const int keep = d.exponent - 14 + decimals;
    if (keep >= 0) {
        digits += std::string(size_t(keep), '0');
    } else if (size_t(-keep) > digits.size()) {
        digits = "0";
    } else {
        // Rounds half up on the first dropped digit of the 15-digit text, not on the binary value.
        const bool up = digits[digits.size() + keep] >= '5';
        digits.resize(digits.size() + keep);
        if (digits.empty())
            digits = "0";
        if (up) {
            // The carry runs through the nines; when every digit was 9, a leading 1 is added.
            // 9.9999999 at 3 decimals keeps "9999", the next 9 rounds it up, and the result is
            // "10000", that is 10.000.
            int i = int(digits.size()) - 1;
            for (; i >= 0 && digits[size_t(i)] == '9'; --i)
                digits[size_t(i)] = '0';
            if (i >= 0)
                ++digits[size_t(i)];
            else
                digits.insert(0, "1");
        }
    }
    // Pads with leading zeros so that at least one integer digit comes before the decimals; 0.0005
    // at 3 decimals has the digits "1" after rounding, which become "0001".
    while (int(digits.size()) <= decimals)
        digits.insert(0, "0");
    std::string out = decimals > 0 ? digits.substr(0, digits.size() - size_t(decimals)) : digits;
    // Leading zeros of the integer part are dropped down to a single digit.
    while (out.size() > 1 && out[0] == '0')
        out.erase(0, 1);
    if (decimals > 0)
        out += "." + digits.substr(digits.size() - size_t(decimals));
    // The minus is written only when a nonzero digit is left, so -0.0004 at 3 decimals prints as
    // "0.000".
    if (d.negative && out.find_first_not_of("0.") != std::string::npos)
        out.insert(0, "-");
    return out;
}

// Up to 15 significant digits with the trailing zeros dropped; scientific form is used below 1e-9
// or from 1e15 upward.
std::string refGeneral(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    if (value == 0.0)
        return "0";
    const RefDecimal d = refDecimal(value);
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const double mag = std::fabs(value);
    std::string out;
    if (mag >= 1e15 || mag < 1e-9) {
        // Scientific form has at least two exponent digits: 1e15 gives "1E+15" and 2.5e-10 gives
        // "2.5E-10".
        out = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "");
        const int e = std::abs(d.exponent);
        out += std::string(d.exponent < 0 ? "E-" : "E+") + (e < 10 ? "0" : "") + std::to_string(e);
    } else if (d.exponent >= 0) {
        // 40.5 has exponent 1, so there are 2 integer digits and it prints as "40.5"; 1e9 is
        // padded with zeros to "1000000000".
        const size_t intDigits = size_t(d.exponent) + 1;
        if (digits.size() <= intDigits)
            out = digits + std::string(intDigits - digits.size(), '0');
        else
            out = digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    } else {
        // 0.0005 has exponent -4, so three zeros come after the point: "0.0005".
        out = "0." + std::string(size_t(-d.exponent - 1), '0') + digits;
    }
    return (d.negative ? "-" : "") + out;
}

// Rounds half to even on the 15-digit decimal text and gives back the kept digits divided by
// 10^decimals.
double refRoundDecimals(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;
    const RefDecimal d = refDecimal(value);
    const int keep = d.exponent - 14 + decimals;
    // A value that already has no more than this many decimals comes back unchanged.
    if (keep >= 0)
        return value;
    if (-keep > 15)
        return 0.0;
    const std::string kept = d.digits.substr(0, size_t(15 + keep));
    const std::string rest = d.digits.substr(size_t(15 + keep));
    // Above 5 rounds up. An exact 5 rounds up only when a later digit is nonzero or the last kept
    // digit is odd: 2.5 to 0 decimals gives 2, and 1.5 gives 2.
    bool up = rest[0] > '5';
    if (rest[0] == '5') {
        const bool beyond = rest.find_first_not_of('0', 1) != std::string::npos;
        up = beyond || (!kept.empty() && (kept.back() - '0') % 2 == 1);
    }
    // When every digit is dropped (-keep is 15), the kept part is empty and counts as 0.
    double magnitude = kept.empty() ? 0.0 : std::stod(kept);
    if (up)
        magnitude += 1.0;
    // magnitude is in units of 10^-decimals, so dividing turns it back into the value.
    const double result = magnitude / std::pow(10.0, decimals);
    return d.negative ? -result : result;
}

// Blanks, then a sign, digits, a point and digits, then an exponent
// (e, E, d or D) only when digits follow; read with from_chars. `length`
// gets the count of characters up to the number's end, 0 without a number.
double refNumeric(const std::string &text, size_t *length = nullptr)
{
    if (length)
        *length = 0;
    // Only space, tab, CR and LF count as leading blanks; a text with nothing else reads 0.
    size_t p = text.find_first_not_of(" \t\r\n");
    if (p == std::string::npos)
        return 0.0;
    std::string number;
    if (text[p] == '+' || text[p] == '-')
        number += text[p++];
    bool digit = false;
    // A digit before or after the point sets digit, so "." and "-." read 0.
    for (; p < text.size() && std::isdigit((unsigned char)text[p]); ++p, digit = true)
        number += text[p];
    if (p < text.size() && text[p] == '.')
        for (number += text[p++]; p < text.size() && std::isdigit((unsigned char)text[p]); ++p, digit = true)
            number += text[p];
    if (!digit)
        return 0.0;
    // The exponent is taken only when digits follow the optional sign; otherwise the number ends
    // before the letter, so "1e+" reads 1 with length 1.
    if (p + 1 < text.size() && std::strchr("eEdD", text[p])) {
        size_t q = p + 1;
        // d and D become e, because from_chars knows only e.
        std::string exponent = "e";
        if (text[q] == '+' || text[q] == '-')
            exponent += text[q++];
        if (q < text.size() && std::isdigit((unsigned char)text[q])) {
            for (; q < text.size() && std::isdigit((unsigned char)text[q]); ++q)
                exponent += text[q];
            number += exponent;
            p = q;
        }
    }
    // The length is counted from the start of the text, leading blanks included, so " 7 " gives 2.
    if (length)
        *length = p;
    // from_chars does not accept a leading '+', so it is removed first.
    if (number[0] == '+')
        number.erase(0, 1);
    double value = 0.0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value);
    // An exponent out of range, as in "1e999", makes from_chars report an error, and the value
    // read is 0.
    return res.ec == std::errc() ? value : 0.0;
}

// ---------------------------------------------------------------------------
// Values

double fromBits(std::uint64_t bits)
{
    // memcpy reads the 64 bits as a double without breaking aliasing rules.
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Edges of the shortcuts: the 1e9 and 1e15 limits, 2^53, halves at three and
// six decimals, carries through nines, the smallest and largest doubles.
std::vector<double> edgeValues()
{
    std::vector<double> v = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.0005, -0.0005, 0.0004999, 1.0005, 2.0005, 999.9995,
                             9.9995, 99.9995, 0.0000005, 0.0000015, 0.7849995, 9.9999999, 0.1 + 0.2, 5670 / 56.7,
                             1e9, 1e15, 1e-9, 999999999.9999995, 999999999999999.9, 9.9999999999999995,
                             123456789012345.0, 1234567.891, 9007199254740992.0, 9007199254740993.0, 1e22, 1e23,
                             5e-324, DBL_MIN, DBL_MAX, -DBL_MAX, 1e300, 2.5e-10, 40.5, 5.123, 25.5, -3.5,
                             std::numeric_limits<double>::quiet_NaN(), INFINITY, -INFINITY};
    // For each limit and its negative, the neighbours on both sides: nextafter toward 0 and toward
    // 2 * y, which is away from 0.
    for (double x : {1e9, 1e15, 1e-9, 1e-6, 0.5e-6, 1.0, 10.0})
        for (double y : {x, -x})
            v.insert(v.end(), {std::nextafter(y, 0.0), y, std::nextafter(y, 2 * y)});
    for (int k = 0; k <= 2000; ++k)   // every half at three decimals below 1
        v.push_back((2 * k + 1) / 2000.0);
    return v;
}

// Random values of every kind: any bit pattern, and values read from decimal
// texts of 0 to 9 decimals over many magnitudes (what files hold).
std::vector<double> randomValues(int count)
{
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(2713);
    std::vector<double> v;
    std::uniform_int_distribution<int> decimals(0, 9), exponent(-12, 16);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < count; ++i) {
        // Raw bit patterns cover any double, including subnormals; NaN and the infinities are left
        // out.
        const double bits = fromBits(random());
        if (std::isfinite(bits))
            v.push_back(bits);
        const double scaled = unit(random) * std::pow(10.0, exponent(random));
        v.push_back(scaled);
        // Printed with 0 to 9 decimals and read back, like numbers stored as text in files.
        v.push_back(QString::number(scaled, 'f', decimals(random)).toDouble());
        // Multiples of 0.0005 between -1000 and 1000.
        v.push_back(std::round(unit(random) * 2e6) / 2000.0);   // halves at three decimals
    }
    return v;
}

std::string text(const QString &s) { return s.toStdString(); }

// A bitwise comparison tells 0.0 from -0.0, and any two NaNs count as equal.
bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

}  // namespace

TEST(NumberFormatsAgainstReference, FixedFormIsIdenticalForEveryValueAndDecimals)
{
    std::vector<double> values = edgeValues();
    const std::vector<double> more = randomValues(20000);
    values.insert(values.end(), more.begin(), more.end());
    char buffer[kNumberTextCapacity];
    for (double v : values) {
        for (int decimals : {-2, 0, 1, 2, 3, 4, 5, 6, 7, 9, 15, 20, 61, 100}) {
            const std::string expected = refFixed(v, decimals);
            ASSERT_EQ(text(FormatFixed(v, decimals)), expected) << v << " with " << decimals;
            // The buffered form is checked only for the decimals it supports, 0 up to
            // kMaxBufferedDecimals.
            if (decimals >= 0 && decimals <= kMaxBufferedDecimals)
                ASSERT_EQ(std::string(buffer, size_t(FormatFixedTo(buffer, v, decimals))), expected)
                    << v << " with " << decimals;
        }
    }
}

TEST(NumberFormatsAgainstReference, GeneralFormIsIdenticalForEveryValue)
{
    std::vector<double> values = edgeValues();
    const std::vector<double> more = randomValues(50000);
    values.insert(values.end(), more.begin(), more.end());
    char buffer[kNumberTextCapacity];
    for (double v : values) {
        const std::string expected = refGeneral(v);
        ASSERT_EQ(text(FormatGeneral(v)), expected) << v;
        // The general form is checked both as a QString and as characters written into the buffer.
        ASSERT_EQ(std::string(buffer, size_t(FormatGeneralTo(buffer, v))), expected) << v;
    }
}

TEST(NumberFormatsAgainstReference, RoundingToDecimalsIsIdentical)
{
    std::vector<double> values = edgeValues();
    const std::vector<double> more = randomValues(20000);
    values.insert(values.end(), more.begin(), more.end());
    // Stops at the first value that differs, with the value and decimals in the message.
    for (double v : values)
        for (int decimals : {0, 1, 3, 6, 9, 14, 20})
            ASSERT_PRED2(sameDouble, RoundDecimals(v, decimals), refRoundDecimals(v, decimals))
                << v << " to " << decimals;
}

TEST(NumberFormatsAgainstReference, LeadingNumberIsIdenticalBitForBit)
{
    std::vector<std::string> texts = {
        "", " ", "-", "+", ".", "-.", "0", "-0", "+0", "-0.000", "7", "-7", "+4", "5.", ".5", "-.5", "00012",
        "1.2.3", "12-3", "1e3", "1E-2x", "2d3", "2D+3", "1e", "1e+", "1e999", "1e-999", "-1e999", "abc", "3V",
        "1,5", "\t 42,OK", " \t", "  -", " 7 ", "\r\n-2.5e+3,", "0x10", "1..2", "\r\n5", "  12.345  ", "9007199254740992", "9007199254740993", "9007199254740991.5",
        "18446744073709551615", "18446744073709551616", "1234567890123456789", "12345678901234567890",
        "0.0000000000000000000001", "0.00000000000000000000001", "0.1234567890123456789", "123456789012345678.9",
        "99999999999999999999999999999999999999999", "0.30000000000000004", "2.2250738585072014e-308",
        std::string(70, '0') + "1", "1" + std::string(70, '0'), "0." + std::string(70, '0') + "1",
    };
    std::mt19937_64 random(4711);
    std::uniform_int_distribution<int> length(1, 24), point(0, 25), sign(0, 5), tail(0, 6);
    const char *tails[] = {"", "", ",x", " V", "e5", "E-3", ".7"};
    for (int i = 0; i < 100000; ++i) {
        // The sign comes from two separate draws: "-" when the first draw is 0, otherwise "+" when
        // the second is 1.
        std::string t = sign(random) == 0 ? "-" : sign(random) == 1 ? "+" : "";
        // When at is not below n, no point is inserted; when at is 0, the point comes before every
        // digit.
        const int n = length(random), at = point(random);
        for (int k = 0; k < n; ++k) {
            if (k == at)
                t += '.';
            t += char('0' + random() % 10);
        }
        texts.push_back(t + tails[tail(random)]);
    }
    for (const std::string &t : texts) {
        const QString s = QString::fromLatin1(t.c_str());
        // Both readers must give bit for bit the reference's value, and NumericValue must also
        // give its number length.
        ASSERT_PRED2(sameDouble, NumericValue(s), refNumeric(t)) << '"' << t << '"';
        ASSERT_PRED2(sameDouble, QuickNumericValue(s), refNumeric(t)) << '"' << t << '"';
        size_t expectedLength = 0;
        const double expected = refNumeric(t, &expectedLength);
        qsizetype length = -1;
        ASSERT_PRED2(sameDouble, NumericValue(s, &length), expected) << '"' << t << '"';
        ASSERT_EQ(size_t(length), expectedLength) << '"' << t << '"';
    }
}

TEST(NumberFormatsAgainstReference, DateAndTimeShortcutsReadAsTheGeneralPatterns)
{
    // The general patterns the readers fall back to, applied directly.
    const QRegularExpression ymd(QStringLiteral(R"(^\s*(\d{4})\s*[/\-.]\s*(\d{1,2})\s*[/\-.]\s*(\d{1,2})\s*$)"));
    // The fallback patterns: a four-digit year and a one- or two-digit month and day separated by
    // "/", "-" or ".", and hours, minutes and seconds separated by ":" or ".", with blanks allowed
    // around each part.
    const QRegularExpression hms(QStringLiteral(R"(^\s*(\d{1,2})\s*[:.]\s*(\d{1,2})\s*[:.]\s*(\d{1,2})\s*$)"));
    for (const char *t : {"2013/05/21", "2013/02/29", "2012/02/29", "2013/13/01", "2013/00/10", "0000/01/01",
                          "9999/12/31", "2013/05/32", "2013/5/21", " 2013/05/21", "2013/05/2x", "2013-05-21"}) {
        const QRegularExpressionMatch m = ymd.match(QLatin1String(t));
        // A match with an impossible date, such as 2013/02/29 or month 13, still gives an invalid
        // QDate, and the shortcut must agree.
        const QDate expected = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                                            : QDate();
        EXPECT_EQ(ParseDate(QString::fromLatin1(t)), expected) << t;
    }
    for (const char *t : {"14:30:05", "00:00:00", "23:59:59", "24:00:00", "12:60:00", "12:00:60", "1:02:03",
                          "14:30:5x", " 14:30:05"}) {
        const QRegularExpressionMatch m = hms.match(QLatin1String(t));
        // "24:00:00" and a 60 in minutes or seconds give an invalid QTime, and the shortcut must
        // give the same.
        const QTime expected = m.hasMatch() ? QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                                            : QTime();
        EXPECT_EQ(ParseTime(QString::fromLatin1(t)), expected) << t;
    }
}
