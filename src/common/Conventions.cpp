// Numbers: the leading-number parse, rounding and the fixed and general
// text forms the files and the windows use.

#include "common/Conventions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vt27 {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Length of the number that starts at `pos` (sign, digits, point, exponent);
// 0 when no digit is found.
qsizetype scanNumber(QStringView text, qsizetype pos, bool *sawDigit)
{
    const qsizetype start = pos;
    *sawDigit = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        ++pos;
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
        *sawDigit = true;
    }
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        while (pos < text.size() && isDigit(text[pos])) {
            ++pos;
            *sawDigit = true;
        }
    }
    if (!*sawDigit)
        return 0;
    if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E' || text[pos] == u'd' || text[pos] == u'D')) {
        qsizetype p = pos + 1;
        if (p < text.size() && (text[p] == u'+' || text[p] == u'-'))
            ++p;
        if (p < text.size() && isDigit(text[p])) {
            while (p < text.size() && isDigit(text[p]))
                ++p;
            pos = p;
        }
    }
    return pos - start;
}

double parseScanned(QStringView number)
{
    // The scanned span is plain ASCII: copy it to a small buffer and read it
    // without allocation and independent of the process's C locale.
    char buf[64];
    if (number.size() >= qsizetype(sizeof buf))
        return QString(number.toString()).replace(u'd', u'e').replace(u'D', u'e').toDouble();
    qsizetype n = 0;
    for (QChar c : number) {
        char ch = char(c.unicode());
        if (ch == 'd' || ch == 'D')
            ch = 'e';
        buf[n++] = ch;
    }
    const char *first = buf;
    if (n > 0 && buf[0] == '+')
        ++first;
    double v = 0.0;
    const auto res = std::from_chars(first, buf + n, v);
    return res.ec == std::errc() ? v : 0.0;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPowerOfTen = 22;
constexpr std::uint64_t kIntegerPowersOfTen[] = {1,
                                                 10,
                                                 100,
                                                 1000,
                                                 10000,
                                                 100000,
                                                 1000000,
                                                 10000000,
                                                 100000000,
                                                 1000000000,
                                                 10000000000,
                                                 100000000000,
                                                 1000000000000,
                                                 10000000000000,
                                                 100000000000000,
                                                 1000000000000000};
constexpr std::uint64_t kMaxExactInteger = std::uint64_t(1) << 53;

// The 15 significant digits of |value| (finite, not zero) as the printf form
// "%.14e" shows them, correctly rounded, without printf's locale and format
// parsing. Returns the decimal exponent: |value| ~ d.dddd x 10^exponent.
int significantDigits(double value, char digits[15])
{
    char buf[40];
    const char *end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14).ptr;
    // buf: d.dddddddddddddde[+-]x...
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 14);
    const char *p = buf + 17;
    const bool negative = *p == '-';
    int exponent = 0;
    for (++p; p < end; ++p)
        exponent = exponent * 10 + (*p - '0');
    return negative ? -exponent : exponent;
}

// Writes the digits of n (any size) and returns the length.
int writeUnsigned(char *out, std::uint64_t n)
{
    return int(std::to_chars(out, out + 20, n).ptr - out);
}

// Room FormatFixed needs besides the decimals: up to 310 integer digits
// (1e308 and a carry), a sign and a point.
constexpr int kFixedOverhead = 330;
static_assert(kFixedOverhead + kMaxBufferedDecimals <= kNumberTextCapacity);

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// The fixed form of a value read from text with at most `Decimals` decimals
// (nearly every value of a file), or -1 for any other value. Such a value is
// the double nearest to k / 10^Decimals; having at most 15 significant
// digits, its 15-digit form is exactly that decimal, so nothing is left to
// round.
template <int Decimals>
int formatShortDecimalWith(char *out, double magnitude, bool negative)
{
    constexpr double scale = kExactPowersOfTen[Decimals];
    const auto k = std::uint64_t(magnitude * scale + 0.5);   // the test below decides
    if (double(k) / scale != magnitude)
        return -1;
    constexpr std::uint64_t unit = kIntegerPowersOfTen[Decimals];
    auto whole = std::uint32_t(k / unit);   // below 1e9
    std::uint64_t fraction = k % unit;
    int length = 1;   // digits of the whole part
    while (length < 9 && whole >= kIntegerPowersOfTen[length])
        ++length;
    const bool minus = negative && k != 0;
    const int size = int(minus) + length + (Decimals > 0 ? 1 + Decimals : 0);
    // Written from the right: the decimals, the point, the whole part two
    // digits a step.
    char *p = out + size;
    if constexpr (Decimals > 0) {
        for (int i = 0; i < Decimals; ++i, fraction /= 10)
            *--p = char('0' + fraction % 10);
        *--p = '.';
    }
    while (whole >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (whole % 100), 2);
        whole /= 100;
    }
    if (p > out + int(minus))
        *--p = char('0' + whole);
    if (minus)
        *--p = '-';
    return size;
}

inline int formatShortDecimal(char *out, double value, int decimals)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e9))
        return -1;
    const bool negative = std::signbit(value);
    switch (decimals) {
    case 0: return formatShortDecimalWith<0>(out, magnitude, negative);
    case 1: return formatShortDecimalWith<1>(out, magnitude, negative);
    case 2: return formatShortDecimalWith<2>(out, magnitude, negative);
    case 3: return formatShortDecimalWith<3>(out, magnitude, negative);
    case 4: return formatShortDecimalWith<4>(out, magnitude, negative);
    case 5: return formatShortDecimalWith<5>(out, magnitude, negative);
    case 6: return formatShortDecimalWith<6>(out, magnitude, negative);
    default: return -1;
    }
}

// The fixed form of a finite value. `out` and `scratch` hold at least
// kFixedOverhead + max(decimals, 0) bytes each.
int formatFixedFinite(char *out, char *scratch, double value, int decimals)
{
    const int shortForm = formatShortDecimal(out, value, decimals);
    if (shortForm >= 0)
        return shortForm;
    // The 15-digit form D with value = D x 10^(exponent - 14), rounded half
    // away from zero to `decimals` digits after the point.
    char *d = scratch;
    int n = 15;
    int exponent = 0;
    if (value == 0.0)
        std::memset(d, '0', 15);
    else
        exponent = significantDigits(value, d);
    const int keep = exponent - 14 + decimals;
    if (keep >= 0) {
        std::memset(d + n, '0', size_t(keep));
        n += keep;
    } else if (-keep > n) {
        d[0] = '0';
        n = 1;
    } else {
        const bool up = d[n + keep] >= '5';
        n += keep;
        if (n == 0)
            d[n++] = '0';
        if (up) {
            int i = n - 1;
            while (i >= 0 && d[i] == '9')
                d[i--] = '0';
            if (i >= 0) {
                ++d[i];
            } else {
                std::memmove(d + 1, d, size_t(n));
                d[0] = '1';
                ++n;
            }
        }
    }
    // d now holds the value x 10^decimals.
    if (n <= decimals) {
        const int pad = decimals + 1 - n;
        std::memmove(d + pad, d, size_t(n));
        std::memset(d, '0', size_t(pad));
        n += pad;
    }
    const int intEnd = decimals > 0 ? n - decimals : n;
    int start = 0;
    while (start < intEnd - 1 && d[start] == '0')
        ++start;
    bool nonZero = false;
    for (int i = start; i < n && !nonZero; ++i)
        nonZero = d[i] != '0';
    int o = 0;
    if (nonZero && std::signbit(value))
        out[o++] = '-';
    std::memcpy(out + o, d + start, size_t(intEnd - start));
    o += intEnd - start;
    if (decimals > 0) {
        out[o++] = '.';
        std::memcpy(out + o, d + intEnd, size_t(decimals));
        o += decimals;
    }
    return o;
}

// The general form of a finite value into `out` (at least 32 bytes).
int formatGeneralFinite(char *out, double value)
{
    if (value == 0.0) {
        out[0] = '0';
        return 1;
    }
    int o = 0;
    if (std::signbit(value))
        out[o++] = '-';
    const double mag = std::fabs(value);
    // A value with at most six decimals below 1e9 has at most 15 significant
    // digits, which are its 15-digit form (see formatFixedFinite).
    if (mag < 1e9) {
        const auto k = std::uint64_t(mag * 1e6 + 0.5);
        if (k != 0 && double(k) / 1e6 == mag) {
            o += writeUnsigned(out + o, k / 1000000);
            std::uint64_t fraction = k % 1000000;
            if (fraction != 0) {
                out[o++] = '.';
                int digits = 6;
                while (fraction % 10 == 0) {
                    fraction /= 10;
                    --digits;
                }
                for (int i = digits - 1; i >= 0; --i, fraction /= 10)
                    out[o + i] = char('0' + fraction % 10);
                o += digits;
            }
            return o;
        }
    }
    char d[15];
    const int exponent = significantDigits(value, d);
    int n = 15;
    while (n > 1 && d[n - 1] == '0')
        --n;
    if (mag >= 1e15 || mag < 1e-9) {
        out[o++] = d[0];
        if (n > 1) {
            out[o++] = '.';
            std::memcpy(out + o, d + 1, size_t(n - 1));
            o += n - 1;
        }
        out[o++] = 'E';
        out[o++] = exponent < 0 ? '-' : '+';
        const int e = std::abs(exponent);
        if (e < 10)
            out[o++] = '0';
        o += writeUnsigned(out + o, std::uint64_t(e));
    } else if (exponent >= 0) {
        const int intDigits = exponent + 1;
        if (n <= intDigits) {
            std::memcpy(out + o, d, size_t(n));
            std::memset(out + o + n, '0', size_t(intDigits - n));
            o += intDigits;
        } else {
            std::memcpy(out + o, d, size_t(intDigits));
            o += intDigits;
            out[o++] = '.';
            std::memcpy(out + o, d + intDigits, size_t(n - intDigits));
            o += n - intDigits;
        }
    } else {
        out[o++] = '0';
        out[o++] = '.';
        std::memset(out + o, '0', size_t(-exponent - 1));
        o += -exponent - 1;
        std::memcpy(out + o, d, size_t(n));
        o += n;
    }
    return o;
}

// What QString::number writes for infinities and NaN.
int formatNonFinite(char *out, double value)
{
    const char *text = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    const int n = int(std::strlen(text));
    std::memcpy(out, text, size_t(n));
    return n;
}

// The number at the start of the text (after the blanks), by the full rule;
// *stop is set just past it.
Q_NEVER_INLINE double parseNumberAt(const char16_t *start, const char16_t *end, const char16_t **stop)
{
    const QStringView text(start, end);
    bool digit = false;
    const qsizetype length = scanNumber(text, 0, &digit);
    *stop = start + length;
    return parseScanned(text.first(length));
}

// NumericValue on [p, end); *stop is set just past the number (to p when
// there is none).
inline double leadingNumber(const char16_t *p, const char16_t *const end, const char16_t **stop)
{
    const char16_t *const text = p;
    while (p < end && *p <= u' ' && (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n'))
        ++p;
    const char16_t *const start = p;
    // Plain decimals (nearly every value of a file): the digits as an integer
    // m and the count of decimals. With m and 10^decimals exact doubles,
    // m / 10^decimals is the correctly rounded value, as the full parse gives.
    bool negative = false;
    if (p < end && (*p == u'+' || *p == u'-'))
        negative = *p++ == u'-';
    std::uint64_t m = 0;
    const char16_t *digitsStart = p;
    for (; p < end && unsigned(*p - u'0') < 10; ++p)
        m = m * 10 + unsigned(*p - u'0');
    qsizetype digits = p - digitsStart;
    qsizetype decimals = 0;
    if (p < end && *p == u'.') {
        digitsStart = ++p;
        for (; p < end && unsigned(*p - u'0') < 10; ++p)
            m = m * 10 + unsigned(*p - u'0');
        decimals = p - digitsStart;
        digits += decimals;
    }
    if (digits == 0) {
        *stop = text;
        return 0.0;
    }
    const bool exponent = p < end && (*p == u'e' || *p == u'E' || *p == u'd' || *p == u'D');
    if (!exponent && digits <= 19 && m <= kMaxExactInteger && decimals <= kMaxExactPowerOfTen) {
        *stop = p;
        const double v = double(m) / kExactPowersOfTen[decimals];
        return negative ? -v : v;
    }
    return parseNumberAt(start, end, stop);
}

}  // namespace

double NumericValue(QStringView text)
{
    const char16_t *stop = nullptr;
    return leadingNumber(text.utf16(), text.utf16() + text.size(), &stop);
}

double NumericValue(QStringView text, qsizetype *length)
{
    const char16_t *stop = nullptr;
    const double value = leadingNumber(text.utf16(), text.utf16() + text.size(), &stop);
    *length = stop - text.utf16();
    return value;
}

bool IsNumeric(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool digit = false;
    const qsizetype len = scanNumber(t, 0, &digit);
    return digit && len == t.size();
}

double RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double floorV = std::floor(value);
    const double diff = value - floorV;
    if (diff < 0.5)
        return floorV;
    if (diff > 0.5)
        return floorV + 1.0;
    return std::fmod(floorV, 2.0) == 0.0 ? floorV : floorV + 1.0;
}

std::int16_t RoundToInt16(double value)
{
    const double r = RoundHalfEven(value);
    if (std::isnan(r))
        return 0;
    if (r >= std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    if (r <= std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(r);
}

std::int32_t RoundToInt32(double value)
{
    const double r = RoundHalfEven(value);
    if (std::isnan(r))
        return 0;
    if (r >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (r <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

double RoundDecimals(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;
    // Work on the 15-significant-digit decimal form so that a value such as
    // 0.7849995 is rounded as written, not as its binary neighbour.
    char digits[15];
    const int exponent = significantDigits(value, digits);
    const int keep = exponent - 14 + decimals;
    if (keep >= 0)
        return value;
    const int drop = -keep;
    if (drop > 15)
        return 0.0;
    const int kept = 15 - drop;
    bool up;
    if (digits[kept] > '5') {
        up = true;
    } else if (digits[kept] < '5') {
        up = false;
    } else {
        bool beyond = false;
        for (int i = kept + 1; i < 15; ++i)
            beyond = beyond || digits[i] != '0';
        const int lastKept = kept == 0 ? 0 : digits[kept - 1] - '0';
        up = beyond || (lastKept % 2 == 1);
    }
    std::uint64_t magnitude = 0;   // at most 15 digits: exact as a double
    for (int i = 0; i < kept; ++i)
        magnitude = magnitude * 10 + std::uint64_t(digits[i] - '0');
    double rounded = double(magnitude);
    if (up)
        rounded += 1.0;
    const double result = rounded / std::pow(10.0, decimals);
    return std::signbit(value) ? -result : result;
}

namespace {

Q_NEVER_INLINE int formatFixedBuffered(char *out, double value, int decimals)
{
    if (!std::isfinite(value))
        return formatNonFinite(out, value);
    char scratch[kNumberTextCapacity];
    return formatFixedFinite(out, scratch, value, std::clamp(decimals, 0, kMaxBufferedDecimals));
}

}  // namespace

int FormatFixedTo(char *out, double value, int decimals)
{
    const int shortForm = formatShortDecimal(out, value, decimals);
    return shortForm >= 0 ? shortForm : formatFixedBuffered(out, value, decimals);
}

QString FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (decimals >= 0 && decimals <= kMaxBufferedDecimals) {
        char out[kNumberTextCapacity];
        char scratch[kNumberTextCapacity];
        return QString::fromLatin1(out, formatFixedFinite(out, scratch, value, decimals));
    }
    const size_t room = size_t(kFixedOverhead + std::max(decimals, 0));
    std::vector<char> out(room), scratch(room);
    return QString::fromLatin1(out.data(), formatFixedFinite(out.data(), scratch.data(), value, decimals));
}

QString FormatZeroPadded(long long value, int digits)
{
    QString s = QString::number(value < 0 ? -value : value);
    while (s.size() < digits)
        s.prepend(u'0');
    if (value < 0)
        s.prepend(u'-');
    return s;
}

int FormatGeneralTo(char *out, double value)
{
    return std::isfinite(value) ? formatGeneralFinite(out, value) : formatNonFinite(out, value);
}

QString FormatGeneral(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char out[32];
    return QString::fromLatin1(out, formatGeneralFinite(out, value));
}

}  // namespace vt27
