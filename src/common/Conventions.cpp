#include "common/Conventions.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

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

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Digits and decimal exponent of |value| at 15 significant digits.
struct Decimal {
    QString digits;   // 15 digits, no point
    int exponent;     // value = 0.d1d2... x 10^(exponent + 1)
    bool negative;
};

Decimal toDecimal(double value)
{
    char buf[64];
    // The printf form "%.14e", correctly rounded like it, without the locale
    // and format parsing of printf: CSV conversion formats dozens per record.
    const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14).ptr;
    // buf: d.dddddddddddddde[+-]xx
    Decimal d;
    d.negative = std::signbit(value);
    QString s = QString::fromLatin1(buf, end - buf);
    const qsizetype e = s.indexOf(u'e');
    d.digits = s.left(e).remove(u'.');
    d.exponent = s.mid(e + 1).toInt();
    return d;
}

// Decimal string of |value| with exactly `decimals` digits after the point,
// rounding the 15-significant-digit form half away from zero.
QString fixedFromDecimal(const Decimal &d, int decimals)
{
    // Integer digit string D with value = D x 10^(exponent - 14).
    QString digits = d.digits;
    const int scale = d.exponent - 14;   // power of ten of the last digit
    const int keep = scale + decimals;   // >= 0: append zeros; < 0: drop digits
    if (keep >= 0) {
        digits += QString(keep, u'0');
    } else {
        const int drop = -keep;
        if (drop > digits.size()) {
            digits = QStringLiteral("0");
        } else {
            const bool up = digits[digits.size() - drop] >= u'5';
            digits.chop(drop);
            if (digits.isEmpty())
                digits = QStringLiteral("0");
            if (up) {
                int i = digits.size() - 1;
                while (i >= 0) {
                    if (digits[i] == u'9') {
                        digits[i] = u'0';
                        --i;
                    } else {
                        digits[i] = QChar(digits[i].unicode() + 1);
                        break;
                    }
                }
                if (i < 0)
                    digits.prepend(u'1');
            }
        }
    }
    // digits now holds the value x 10^decimals.
    while (digits.size() <= decimals)
        digits.prepend(u'0');
    QString out = digits.left(digits.size() - decimals);
    while (out.size() > 1 && out[0] == u'0')
        out.remove(0, 1);
    if (decimals > 0)
        out += u'.' + digits.right(decimals);
    return out;
}

QLocale &displayLocaleRef()
{
    static QLocale locale = QLocale::system();
    return locale;
}

}  // namespace

double NumericValue(QStringView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    bool digit = false;
    const qsizetype len = scanNumber(text, pos, &digit);
    if (len == 0)
        return 0.0;
    return parseScanned(text.mid(pos, len));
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
    const Decimal d = toDecimal(value);
    QString digits = d.digits;
    const int scale = d.exponent - 14;
    const int keep = scale + decimals;
    if (keep >= 0)
        return value;
    const int drop = -keep;
    if (drop > digits.size())
        return 0.0;
    const QString kept = digits.left(digits.size() - drop);
    const QString rest = digits.right(drop);
    bool up;
    const QChar first = rest[0];
    if (first > u'5') {
        up = true;
    } else if (first < u'5') {
        up = false;
    } else {
        bool beyond = false;
        for (qsizetype i = 1; i < rest.size(); ++i)
            beyond = beyond || rest[i] != u'0';
        const int lastKept = kept.isEmpty() ? 0 : kept.back().digitValue();
        up = beyond || (lastKept % 2 == 1);
    }
    double magnitude = kept.isEmpty() ? 0.0 : kept.toDouble();
    if (up)
        magnitude += 1.0;
    const double result = magnitude / std::pow(10.0, decimals);
    return d.negative ? -result : result;
}

QString FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0.0)
        return fixedFromDecimal(Decimal{QString(15, u'0'), 0, false}, decimals);
    const Decimal d = toDecimal(value);
    QString s = fixedFromDecimal(d, decimals);
    bool zero = true;
    for (QChar c : s)
        zero = zero && (c == u'0' || c == u'.');
    if (d.negative && !zero)
        s.prepend(u'-');
    return s;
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

QString FormatGeneral(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0.0)
        return QStringLiteral("0");
    const Decimal d = toDecimal(value);
    QString digits = d.digits;
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    const double mag = std::fabs(value);
    QString out;
    if (mag >= 1e15 || mag < 1e-9) {
        out = digits.left(1);
        if (digits.size() > 1)
            out += u'.' + digits.mid(1);
        out += (d.exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) + QStringLiteral("%1").arg(std::abs(d.exponent), 2, 10, QLatin1Char('0'));
    } else if (d.exponent >= 0) {
        const int intDigits = d.exponent + 1;
        if (digits.size() <= intDigits) {
            out = digits + QString(intDigits - digits.size(), u'0');
        } else {
            out = digits.left(intDigits) + u'.' + digits.mid(intDigits);
        }
    } else {
        out = QStringLiteral("0.") + QString(-d.exponent - 1, u'0') + digits;
    }
    if (d.negative)
        out.prepend(u'-');
    return out;
}

QString FormatDateFixed(const QDate &date) { return date.toString(QStringLiteral("yyyy/MM/dd")); }
QString FormatTimeFixed(const QTime &time) { return time.toString(QStringLiteral("HH:mm:ss")); }
QString FormatStamp(const QDateTime &dateTime) { return dateTime.toString(QStringLiteral("yyyyMMddHHmmss")); }

QDate ParseDate(QStringView text)
{
    static const QRegularExpression ymd(QStringLiteral(R"(^\s*(\d{4})\s*[/\-.]\s*(\d{1,2})\s*[/\-.]\s*(\d{1,2})\s*$)"));
    const QString t = text.toString();
    QRegularExpressionMatch m = ymd.match(t);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A date in the system's short format (as CSV files and reports show it).
    QDate d = DisplayLocale().toDate(t.trimmed(), ShortDatePattern());
    return d;
}

QTime ParseTime(QStringView text)
{
    static const QRegularExpression hms(
        QStringLiteral(R"(^\s*(\d{1,2})\s*[:.時]\s*(\d{1,2})(?:\s*[:.分]\s*(\d{1,2})\s*秒?)?\s*([AaPp][Mm]|午前|午後)?\s*$)"));
    const QString t = text.toString();
    QRegularExpressionMatch m = hms.match(t);
    if (!m.hasMatch())
        return {};
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString ap = m.captured(4).toUpper();
    if (!ap.isEmpty()) {
        if (h < 1 || h > 12)
            return {};
        const bool pm = ap == QStringLiteral("PM") || ap == QStringLiteral("午後");
        h = (h % 12) + (pm ? 12 : 0);
    }
    return QTime(h, mi, s);
}

void SetDisplayLocale(const QLocale &locale) { displayLocaleRef() = locale; }
QLocale DisplayLocale() { return displayLocaleRef(); }

QString ShortDatePattern()
{
    QString p = DisplayLocale().dateFormat(QLocale::ShortFormat);
    // Two-digit years lose the century in files; use four digits as the
    // desktop systems' short formats do.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    p.replace(twoDigitYear, QStringLiteral("yyyy"));
    return p;
}

QString TimePattern()
{
    QString p = DisplayLocale().timeFormat(QLocale::ShortFormat);
    if (!p.contains(u's')) {
        static const QRegularExpression minutes(QStringLiteral("m+"));
        const QRegularExpressionMatch m = minutes.match(p);
        if (m.hasMatch())
            p.insert(m.capturedEnd(), QStringLiteral(":ss"));
    }
    return p.trimmed();
}

QString FormatShortDate(const QDate &date) { return DisplayLocale().toString(date, ShortDatePattern()); }
QString FormatSystemTime(const QTime &time) { return DisplayLocale().toString(time, TimePattern()); }

}  // namespace vt27
