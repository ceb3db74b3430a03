#include "data/NumberText.h"

#include "common/Conventions.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vt27 {

double QuickNumericValue(QStringView text)
{
    // Blanks, an optional minus, digits with at most one period, then the end
    // of the text or a character that cannot continue a number.
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n && (text[pos] == u' ' || text[pos] == u'\t'))
        ++pos;
    char buf[40];
    int len = 0;
    bool digit = false, point = false;
    for (qsizetype i = pos; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else if (c == u'-' && i == pos) {
        } else if (c == u'e' || c == u'E' || c == u'd' || c == u'D' || c == u'+' || c == u'.' || c == u'-') {
            return NumericValue(text);   // exponents and odd signs: the full rule
        } else {
            break;
        }
        if (len == int(sizeof buf) - 1)
            return NumericValue(text);
        buf[len++] = char(c);
    }
    if (!digit)
        return NumericValue(text);
    double value = 0.0;
    const char *first = buf;
    const auto res = std::from_chars(first, buf + len, value);
    if (res.ec != std::errc() || res.ptr != buf + len)
        return NumericValue(text);
    return value;
}

namespace {

// Writes the fixed form into `out` (at least 400 bytes); returns its length,
// or -1 when the shared formatter must decide.
int formatFixedTo(char *out, double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 9)
        return -1;
    // Values read from text with at most `decimals` decimals (nearly all of
    // a curve): when value is the double nearest to k / 10^decimals, its
    // 15-digit form is exactly that decimal and nothing is left to round.
    static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    if (decimals <= 6 && std::fabs(value) < 1e9) {
        const long long k = std::llround(value * kPowers[decimals]);
        if (double(k) / kPowers[decimals] == value) {
            char digits[24];
            const auto res = std::to_chars(digits, digits + sizeof digits, k < 0 ? -k : k);
            int size = int(res.ptr - digits);
            int o = 0;
            if (k < 0)
                out[o++] = '-';
            if (size <= decimals) {   // 0.0xy: leading zeros
                out[o++] = '0';
                if (decimals > 0) {
                    out[o++] = '.';
                    for (int i = size; i < decimals; ++i)
                        out[o++] = '0';
                    std::memcpy(out + o, digits, size);
                    o += size;
                }
                return o;
            }
            std::memcpy(out + o, digits, size - decimals);
            o += size - decimals;
            if (decimals > 0) {
                out[o++] = '.';
                std::memcpy(out + o, digits + size - decimals, decimals);
                o += decimals;
            }
            return o;
        }
    }
    // Up to 309 integer digits plus decimals.
    char digits[360];
    int size = 0;
    bool negative = false;
    if (value == 0.0) {
        digits[size++] = '0';
        for (int i = 0; i < decimals; ++i)
            digits[size++] = '0';
    } else {
        negative = std::signbit(value);
        // The 15-significant-digit decimal form, as the shared formatter uses.
        char sci[32];
        const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14);
        if (res.ec != std::errc())
            return -1;
        *res.ptr = '\0';
        digits[size++] = sci[0];
        std::memcpy(digits + size, sci + 2, 14);
        size += 14;
        const int exponent = std::atoi(sci + 17);
        const int keep = exponent - 14 + decimals;
        if (keep >= 0) {
            std::memset(digits + size, '0', keep);
            size += keep;
        } else {
            const int drop = -keep;
            if (drop > size) {
                digits[0] = '0';
                size = 1;
            } else {
                const bool up = digits[size - drop] >= '5';
                size -= drop;
                if (size == 0)
                    digits[size++] = '0';
                if (up) {
                    int i = size - 1;
                    while (i >= 0 && digits[i] == '9')
                        digits[i--] = '0';
                    if (i >= 0) {
                        ++digits[i];
                    } else {
                        std::memmove(digits + 1, digits, size);
                        digits[0] = '1';
                        ++size;
                    }
                }
            }
        }
    }
    // digits hold the value x 10^decimals.
    if (size <= decimals) {
        const int pad = decimals + 1 - size;
        std::memmove(digits + pad, digits, size);
        std::memset(digits, '0', pad);
        size += pad;
    }
    int o = 0;
    int intEnd = size - decimals;
    int start = 0;
    while (start < intEnd - 1 && digits[start] == '0')
        ++start;
    bool nonZero = false;
    for (int i = start; i < size; ++i)
        nonZero = nonZero || digits[i] != '0';
    if (negative && nonZero)
        out[o++] = '-';
    for (int i = start; i < intEnd; ++i)
        out[o++] = digits[i];
    if (decimals > 0) {
        out[o++] = '.';
        for (int i = intEnd; i < size; ++i)
            out[o++] = digits[i];
    }
    return o;
}

}  // namespace

QString QuickFormatFixed(double value, int decimals)
{
    char out[kFixedTextCapacity];
    const int n = formatFixedTo(out, value, decimals);
    return n < 0 ? FormatFixed(value, decimals) : QString::fromLatin1(out, n);
}

int FormatFixedChars(char *out, double value, int decimals)
{
    const int n = formatFixedTo(out, value, decimals);
    if (n >= 0)
        return n;
    const QByteArray text = FormatFixed(value, decimals).toLatin1().left(kFixedTextCapacity);
    std::memcpy(out, text.constData(), size_t(text.size()));
    return int(text.size());
}

}  // namespace vt27
