// Dates and times: the fixed patterns of the files, the lenient readers and
// the system's short date and time formats.

#include "common/Conventions.h"

#include <QRegularExpression>

namespace vt27 {
namespace {

struct DisplayFormats {
    QLocale locale;
    QString shortDatePattern;
    QString timePattern;
    bool filled = false;
    // The last date formatted: the records of a conversion share their days.
    bool hasLastDate = false;
    QDate lastDate;
    QString lastDateText;
};

// The display locale with its patterns, worked out once per locale: dates and
// times are formatted for every CSV file and list row.
DisplayFormats &displayFormats()
{
    static DisplayFormats formats = [] {
        DisplayFormats f;
        f.locale = QLocale::system();
        return f;
    }();
    return formats;
}

const DisplayFormats &filledDisplayFormats()
{
    DisplayFormats &f = displayFormats();
    if (!f.filled) {
        QString date = f.locale.dateFormat(QLocale::ShortFormat);
        // Two-digit years lose the century in files; use four digits as the
        // desktop systems' short formats do.
        static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
        date.replace(twoDigitYear, QStringLiteral("yyyy"));
        QString time = f.locale.timeFormat(QLocale::ShortFormat);
        if (!time.contains(u's')) {
            static const QRegularExpression minutes(QStringLiteral("m+"));
            const QRegularExpressionMatch m = minutes.match(time);
            if (m.hasMatch())
                time.insert(m.capturedEnd(), QStringLiteral(":ss"));
        }
        f.shortDatePattern = date;
        f.timePattern = time.trimmed();
        f.filled = true;
    }
    return f;
}

}  // namespace

QString FormatDateFixed(const QDate &date) { return date.toString(QStringLiteral("yyyy/MM/dd")); }
QString FormatTimeFixed(const QTime &time) { return time.toString(QStringLiteral("HH:mm:ss")); }
QString FormatStamp(const QDateTime &dateTime) { return dateTime.toString(QStringLiteral("yyyyMMddHHmmss")); }

namespace {

// Two ASCII digits at p, or -1.
int twoDigits(const QChar *p)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    return isDigit(p[0]) && isDigit(p[1]) ? (p[0].unicode() - u'0') * 10 + (p[1].unicode() - u'0') : -1;
}

}  // namespace

QDate ParseDate(QStringView text)
{
    // "yyyy/mm/dd" as every data file holds it, without the expression below.
    if (text.size() == 10 && text[4] == u'/' && text[7] == u'/') {
        const int century = twoDigits(text.data()), year = twoDigits(text.data() + 2);
        const int month = twoDigits(text.data() + 5), day = twoDigits(text.data() + 8);
        if (century >= 0 && year >= 0 && month >= 0 && day >= 0)
            return QDate(century * 100 + year, month, day);
    }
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
    // "hh:nn:ss" as every data file holds it.
    if (text.size() == 8 && text[2] == u':' && text[5] == u':') {
        const int h = twoDigits(text.data()), mi = twoDigits(text.data() + 3), s = twoDigits(text.data() + 6);
        if (h >= 0 && mi >= 0 && s >= 0)
            return QTime(h, mi, s);
    }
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

void SetDisplayLocale(const QLocale &locale)
{
    DisplayFormats &f = displayFormats();
    f.locale = locale;
    f.filled = false;
    f.hasLastDate = false;
}

QLocale DisplayLocale() { return displayFormats().locale; }
QString ShortDatePattern() { return filledDisplayFormats().shortDatePattern; }
QString TimePattern() { return filledDisplayFormats().timePattern; }

QString FormatShortDate(const QDate &date)
{
    filledDisplayFormats();
    DisplayFormats &f = displayFormats();
    if (!f.hasLastDate || f.lastDate != date) {
        f.lastDateText = f.locale.toString(date, f.shortDatePattern);
        f.lastDate = date;
        f.hasLastDate = true;
    }
    return f.lastDateText;
}

QString FormatSystemTime(const QTime &time)
{
    const DisplayFormats &f = filledDisplayFormats();
    return f.locale.toString(time, f.timePattern);
}

}  // namespace vt27
