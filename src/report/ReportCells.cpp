/*
 * Turns a measurement record into the plain data a report needs: the sheet name from its date and
 * time, the output file name, spreadsheet day numbers, the ordered list of cell values, and office
 * number-format codes translated from Qt date and time patterns. The functions share no state;
 * CreateReport calls them to fill one request.
 */
#include "report/ReportCells.h"

namespace vt27 {

QString ReportSheetName(const QDate &date, const QTime &time)
{
    // The date becomes eight digits and the time six, joined by an underscore; an invalid date or
    // time gives an empty part.
    return date.toString(QStringLiteral("yyyyMMdd")) + u'_' + time.toString(QStringLiteral("HHmmss"));
}

QString ReportFileName(const QString &prefix, const QString &dataFileName)
{
    // Drops at most the last four characters: prefix "R_" with "A001.dat" gives "R_A001.xls", and
    // a name of four characters or fewer leaves just the prefix and ".xls".
    return prefix + dataFileName.chopped(qMin<qsizetype>(4, dataFileName.size())) + QStringLiteral(".xls");
}

double SpreadsheetDateSerial(const QDate &date)
{
    // The day after the epoch gives 1 and the day before it gives -1.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

double SpreadsheetTimeFraction(const QTime &time)
{
    // Milliseconds are divided by the 86,400,000 in a day, so noon gives 0.5; an invalid time
    // gives 0.
    return time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
}

std::vector<ReportCellValue> ReportCellValues(const MeasurementRecord &record)
{
    std::vector<ReportCellValue> cells;
    ReportCellValue date;
    date.defineCell = QStringLiteral("C3");
    date.kind = ReportCellValue::Kind::Date;
    date.number = SpreadsheetDateSerial(record.MeasureDate);
    // An invalid date or time is left out, so its cell keeps what the template holds; the name is
    // always written, even when empty.
    if (record.MeasureDate.isValid())
        cells.push_back(date);
    ReportCellValue time;
    time.defineCell = QStringLiteral("C4");
    time.kind = ReportCellValue::Kind::Time;
    time.number = SpreadsheetTimeFraction(record.MeasureTime);
    if (record.MeasureTime.isValid())
        cells.push_back(time);
    ReportCellValue name;
    name.defineCell = QStringLiteral("C5");
    name.kind = ReportCellValue::Kind::Text;
    name.text = record.DeviceName;
    cells.push_back(name);

    // Rows 6..14 of the map: column C (measured) first, then column D (STC),
    // so that where two addresses meet the STC value is the one left.
    static constexpr CharacteristicIndex kRows[] = {Er, T, Voc, Isc, Pm, Vpm, Ipm, FF, Eta};
    // Two passes over the same nine characteristics: the first writes C6 to C14 from Measured, the
    // second D6 to D14 from Stc, each with the default Number kind.
    for (const bool stc : {false, true}) {
        int row = 6;
        for (CharacteristicIndex index : kRows) {
            const Characteristic &c = record.Characteristics[index];
            ReportCellValue value;
            value.defineCell = QChar(stc ? u'D' : u'C') + QString::number(row++);
            value.number = stc ? c.Stc : c.Measured;
            cells.push_back(value);
        }
    }
    return cells;
}

QString OfficeFormatCode(const QString &qtPattern)
{
    QString code;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            code += u'"' + literal + u'"';
            literal.clear();
        }
    };
    const qsizetype n = qtPattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = qtPattern[i];
        // run counts the repeats of the current character: in "dddd" it is 4, and that count picks
        // the office token.
        qsizetype run = 1;
        while (i + run < n && qtPattern[i + run] == c)
            ++run;
        if (c == u'\'') {
            // Quoted text; '' is a quote.
            qsizetype j = i + 1;
            while (j < n && qtPattern[j] != u'\'')
                literal += qtPattern[j++];
            if (i + 1 == j)
                literal += u'\'';
            i = j + 1;
            continue;
        }
        const QString token = QString(run, c);
        QString mapped;
        switch (c.unicode()) {
        // One or two y give YY; three or more give YYYY.
        case u'y': mapped = run <= 2 ? QStringLiteral("YY") : QStringLiteral("YYYY"); break;
        // Month tokens are capped at four letters, so MMMMM gives MMMM.
        case u'M': mapped = run == 1 ? QStringLiteral("M") : QString(qMin<qsizetype>(run, 4), u'M'); break;
        case u'd':
            // d gives D, dd gives DD, ddd gives NN, and four or more give NNNN.
            mapped = run == 1 ? QStringLiteral("D") : run == 2 ? QStringLiteral("DD") : run == 3 ? QStringLiteral("NN")
                                                                                          : QStringLiteral("NNNN");
            break;
        case u'h':
        case u'H': mapped = run == 1 ? QStringLiteral("H") : QStringLiteral("HH"); break;
        case u'm': mapped = run == 1 ? QStringLiteral("M") : QStringLiteral("MM"); break;
        case u's': mapped = run == 1 ? QStringLiteral("S") : QStringLiteral("SS"); break;
        case u'A':
        // The marker takes one letter, or two when A or a is followed by P or p: "AP" becomes a
        // single AM/PM and the P is skipped.
        case u'a': mapped = QStringLiteral("AM/PM"); run = (i + 1 < n && (qtPattern[i + 1] == u'P' || qtPattern[i + 1] == u'p')) ? 2 : 1; break;
        default:
            // Unmapped letters, double quotes and backslashes gather in the literal, which is
            // wrapped in quotes when a mapped token or another character follows. Digits, spaces
            // and punctuation pass through as they are, so "zz-" gives the quoted zz followed by
            // -.
            if (c.isLetter() || c == u'"' || c == u'\\') {
                literal += token;
            } else {
                flushLiteral();
                code += token;
            }
            i += run;
            continue;
        }
        flushLiteral();
        code += mapped;
        i += run;
    }
    // Flushes a literal the pattern ends with.
    flushLiteral();
    return code;
}

}  // namespace vt27
