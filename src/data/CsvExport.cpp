/*
 * Builds the text of the per-record CSV, the I-V parameter list and the tester grid, and writes
 * each through ReplaceFile without the disk sync. RecordCsvLines builds the per-record file as
 * strings through UiText. RecordCsvBytes produces it directly as bytes, with labels cached per
 * language and numbers formatted in place. The parameter list reuses the labels 901 to 934 and the
 * value order of labelledValues, one row per record.
 */
#include "data/CsvExport.h"

#include "common/Conventions.h"
#include "common/FileReplace.h"
#include "data/NumberText.h"
#include "common/ProgramFolder.h"
#include "common/UiText.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace vt27 {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kFixedZero = QStringLiteral("0.000");
}  // namespace

QString CsvPlainNumber(double value)
{
    // The text gets a blank on each side, but a negative one only on the right, its minus taking
    // the left blank's place: "1.5" becomes " 1.5 ", "-1.5" becomes "-1.5 ".
    const QString s = FormatGeneral(value);
    if (s.startsWith(u'-'))
        return s + u' ';
    return u' ' + s + u' ';
}

QString CsvFixedNumber(double value) { return QuickFormatFixed(value, 3); }

QString CsvOutputFolder(const QString &convertedFolder, const QString &programFolder)
{
    // A converted folder that is empty or missing falls back to the program folder rather than
    // failing the write.
    if (!convertedFolder.isEmpty() && QFileInfo::exists(convertedFolder))
        return convertedFolder;
    return programFolder;
}

bool WriteTextFileAtomically(const QString &path, const QStringList &lines)
{
    QString text;
    qsizetype size = 0;
    // The exact length, each line plus its CR LF, is reserved, so the appends below do not
    // reallocate.
    for (const QString &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += kCrLf;
    }
    return ReplaceFile(path, text.toUtf8(), false);
}

// ---------------------------------------------------------------------------
// Per-record CSV

namespace {

// Labels 909..934 (after Name, Date, Time, temperature, ranges, pitch, sensor)
// with their values, in file order.
std::array<double, 26> labelledValues(const MeasurementRecord &r)
{
    const auto &c = r.Characteristics;
    // This order fixes both the label ids 909 to 934 and the parameter-list columns; inserting a
    // value shifts every later label and column.
    return {r.SensorConstant, r.DeviceArea, r.Alpha, r.Beta, r.Rs, r.Kappa,
            double(r.SeriesCount), double(r.ParallelCount),
            c[Er].Measured, c[T].Measured,
            c[Isc].Measured, c[Voc].Measured, c[Pm].Measured, c[Ipm].Measured, c[Vpm].Measured, c[Eta].Measured,
            c[FF].Measured,
            c[Er].Stc, c[T].Stc,
            c[Isc].Stc, c[Voc].Stc, c[Pm].Stc, c[Ipm].Stc, c[Vpm].Stc, c[Eta].Stc, c[FF].Stc};
}

constexpr double kSamplingPitch = 10;   // microseconds, fixed in the instrument

}  // namespace

namespace {

// Lines 1 to 36: the labelled values, an empty line and the curve heading.
QStringList recordCsvHead(const MeasurementRecord &r)
{
    QStringList lines;
    // Room for all 438 lines is reserved, although only the head is added here; RecordCsvLines
    // appends the curve to the same list.
    lines.reserve(438);
    const QString comma(u',');
    lines << UiText(901) + comma + r.DeviceName;
    lines << UiText(902) + comma + FormatShortDate(r.MeasureDate);
    lines << UiText(903) + comma + FormatSystemTime(r.MeasureTime);
    lines << UiText(904) + comma + CsvPlainNumber(r.AirTemperature);
    lines << UiText(905) + comma + CsvPlainNumber(r.VoltageRange);
    lines << UiText(906) + comma + CsvPlainNumber(r.CurrentRange);
    lines << UiText(907) + comma + CsvPlainNumber(kSamplingPitch);
    lines << UiText(908) + comma + r.SensorType;
    const auto values = labelledValues(r);
    for (int k = 0; k < int(values.size()); ++k)
        lines << UiText(909 + k) + comma + CsvPlainNumber(values[k]);
    lines << QString();
    lines << UiText(950) + comma + UiText(951);
    return lines;
}

// Lines 37 to 438 as (voltage, current): the short-circuit point, the raw
// curve after scaling, the open-circuit point.
template <typename PointFn>
void forEachCsvPoint(const MeasurementRecord &r, PointFn point)
{
    point(0.0, r.Characteristics[Isc].Measured);
    for (int i = 0; i < kCurvePointCount; ++i)
        point(r.RawCurve[i].Voltage, r.RawCurve[i].Current);
    point(r.Characteristics[Voc].Measured, 0.0);
}

}  // namespace

QStringList RecordCsvLines(const MeasurementRecord &r)
{
    QStringList lines = recordCsvHead(r);
    forEachCsvPoint(r, [&lines](double v, double i) { lines << CsvFixedNumber(v) + u',' + CsvFixedNumber(i); });
    return lines;
}

namespace {

// The labels of lines 1 to 34 (each with its comma) and line 36 of one
// language as UTF-8, converted once: the text table does not change.
struct RecordCsvLabels {
    std::array<QByteArray, 34> lines;   // texts 901..934
    QByteArray curveHeading;           // texts 950 and 951
};

RecordCsvLabels makeRecordCsvLabels(int languageOffset)
{
    auto text = [languageOffset](int id) { return StoredText(id + languageOffset).value_or(QString()); };
    RecordCsvLabels labels;
    for (int k = 0; k < int(labels.lines.size()); ++k)
        labels.lines[size_t(k)] = (text(901 + k) + u',').toUtf8();
    labels.curveHeading = (text(950) + u',' + text(951)).toUtf8();
    return labels;
}

const RecordCsvLabels &recordCsvLabels()
{
    // Both languages are built on the first call and kept. The choice is made per call, so the
    // current LanguageOffset always picks the set.
    static const RecordCsvLabels english = makeRecordCsvLabels(kEnglishOffset);
    static const RecordCsvLabels japanese = makeRecordCsvLabels(kJapaneseOffset);
    return IsJapanese() ? japanese : english;
}

// Appends to a byte array through a raw pointer; room is made in large steps.
class ByteWriter {
public:
    // Grows the array to the expected size at once and cuts it back to the written length in the
    // destructor; the bytes are complete only after that.
    explicit ByteWriter(QByteArray &bytes, qsizetype expected) : m_bytes(bytes) { m_bytes.resize(expected); }
    ~ByteWriter() { m_bytes.truncate(m_size); }
    char *room(qsizetype n)
    {
        // Growth at least doubles: with 8192 bytes, a need of 9000 grows the array to 16384. A
        // pointer from room stays valid only until the next call that may grow.
        if (m_size + n > m_bytes.size())
            m_bytes.resize(std::max(m_size + n, 2 * m_bytes.size()));
        return m_bytes.data() + m_size;
    }
    void advance(qsizetype n) { m_size += n; }
    void append(const char *data, qsizetype n) { std::memcpy(room(n), data, size_t(n)); m_size += n; }
    void append(const QByteArray &data) { append(data.constData(), data.size()); }
    void append(char c) { *room(1) = c; ++m_size; }
    void lineEnd() { append("\r\n", 2); }

private:
    QByteArray &m_bytes;
    qsizetype m_size = 0;
};

void appendPlain(ByteWriter &out, double value)
{
    // Room for the number and two blanks. The number is formatted one byte in, so a leading blank
    // fits before it without moving the text.
    char *p = out.room(kNumberTextCapacity + 2);
    // The minus sign takes the place of the leading blank.
    const int n = FormatGeneralTo(p + 1, value);
    int size;
    if (p[1] == '-') {
        // A negative number is moved one byte left, so "-2" ends as "-2 " while 2 ends as " 2 ".
        std::memmove(p, p + 1, size_t(n));
        size = n;
    } else {
        p[0] = ' ';
        size = n + 1;
    }
    p[size++] = ' ';
    out.advance(size);
}

}  // namespace

QByteArray RecordCsvBytes(const MeasurementRecord &r)
{
    // The same text as RecordCsvLines, written straight into the bytes: a
    // conversion writes hundreds of these files with some 800 numbers each.
    const RecordCsvLabels &labels = recordCsvLabels();
    QByteArray bytes;
    {
        ByteWriter out(bytes, 8192);
        const QByteArray texts[] = {r.DeviceName.toUtf8(), FormatShortDate(r.MeasureDate).toUtf8(),
                                    FormatSystemTime(r.MeasureTime).toUtf8()};
        for (int k = 0; k < 3; ++k) {
            out.append(labels.lines[size_t(k)]);
            out.append(texts[k]);
            out.lineEnd();
        }
        const double ranges[] = {r.AirTemperature, double(r.VoltageRange), double(r.CurrentRange), kSamplingPitch};
        for (int k = 0; k < 4; ++k) {
            out.append(labels.lines[size_t(3 + k)]);
            appendPlain(out, ranges[k]);
            out.lineEnd();
        }
        out.append(labels.lines[7]);
        out.append(r.SensorType.toUtf8());
        out.lineEnd();
        const auto values = labelledValues(r);
        for (int k = 0; k < int(values.size()); ++k) {
            // Label indices 8 to 33 hold texts 909 to 934.
            out.append(labels.lines[size_t(8 + k)]);
            appendPlain(out, values[size_t(k)]);
            out.lineEnd();
        }
        out.lineEnd();
        out.append(labels.curveHeading);
        out.lineEnd();
        forEachCsvPoint(r, [&out](double v, double i) {
            // One room call covers both fixed numbers, the comma and the CR LF, so each point
            // checks capacity once.
            char *p = out.room(2 * kNumberTextCapacity + 3);
            int n = FormatFixedTo(p, v, 3);
            p[n++] = ',';
            n += FormatFixedTo(p + n, i, 3);
            p[n++] = '\r';
            p[n++] = '\n';
            out.advance(n);
        });
    }
    return bytes;
}

QString WriteRecordCsv(const MeasurementRecord &record, const QString &fileName, const QString &convertedFolder,
                       const QString &programFolder)
{
    // An empty return marks a failed write; the Convert command counts that file as failed.
    const QString path = JoinPath(CsvOutputFolder(convertedFolder, programFolder), fileName);
    return ReplaceFile(path, RecordCsvBytes(record), false) ? path : QString();
}

// ---------------------------------------------------------------------------
// Parameter list

QString ParameterListHeader()
{
    QString header;
    // Each label 901 to 934 is followed by a comma, the last one included.
    for (int id = 901; id <= 934; ++id)
        header += UiText(id) + u',';
    return header;
}

QString ParameterListRow(const MeasurementRecord &r)
{
    QStringList cells;
    cells << r.DeviceName << FormatShortDate(r.MeasureDate) << FormatSystemTime(r.MeasureTime)
          << CsvPlainNumber(r.AirTemperature) << CsvPlainNumber(r.VoltageRange) << CsvPlainNumber(r.CurrentRange)
          << CsvPlainNumber(kSamplingPitch) << r.SensorType;
    for (double v : labelledValues(r))
        cells << CsvPlainNumber(v);
    return cells.join(u',');
}

bool WriteParameterListCsv(const QString &path, bool create, const MeasurementRecord &record)
{
    // Creating writes the header alone, replacing any earlier list whole.
    if (create)
        return WriteTextFileAtomically(path, {ParameterListHeader()});
    // Appending leaves the rows already written in place.
    // Unbuffered: a failed write leaves nothing behind in a buffer that
    // closing the file would try to write again.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    // The size before the append is kept so that a partial write can be cut back to it.
    const qint64 before = file.size();
    const QByteArray bytes = (ParameterListRow(record) + kCrLf).toUtf8();
    if (file.write(bytes) == bytes.size())
        return true;
    file.resize(before);   // no half row (a full disk) for the next append to run into
    return false;
}

// ---------------------------------------------------------------------------
// Tester grid

const std::array<int, kTesterColumns> kTesterColumnWidths{700,  1100, 800,  1600, 1200, 1200, 1200,
                                                          1200, 1200, 1200, 1200, 1200, 1200, 1200,
                                                          1200, 1200, 1200, 1200, 1200, 1200};

QStringList TesterHeaders()
{
    QStringList headers;
    // Texts 550 to 558 name the first nine columns; the next eleven share text 559 followed by 1
    // to 11.
    for (int id = 550; id <= 558; ++id)
        headers << UiText(id);
    for (int n = 1; n <= 11; ++n)
        headers << UiText(559) + QString::number(n);
    return headers;
}

std::vector<QStringList> TesterGridRows(const std::vector<TesterRecord> &records)
{
    std::vector<QStringList> rows;
    rows.push_back(TesterHeaders());
    std::vector<QStringList> data;
    for (const TesterRecord &record : records) {
        // Reading stops at the first record with an empty first cell, or once kTesterRecordCount
        // rows are kept; records after that are ignored even when filled.
        if (int(data.size()) >= kTesterRecordCount || record.value(0).isEmpty())
            break;
        // Each row is cut or padded with empty cells to exactly kTesterColumns cells.
        QStringList row = record.mid(0, kTesterColumns);
        while (row.size() < kTesterColumns)
            row << QString();
        data.push_back(row);
    }
    // Rows are sorted by the numeric value of their first cell, and stable_sort keeps equal values
    // in read order. The header is added apart from them, so it stays on top.
    std::stable_sort(data.begin(), data.end(), [](const QStringList &x, const QStringList &y) {
        return NumericValue(x[0]) < NumericValue(y[0]);
    });
    rows.insert(rows.end(), data.begin(), data.end());
    return rows;
}

QStringList TesterCsvHeader(const QStringList &headerRow)
{
    QStringList out = headerRow;
    const QString degree = IsJapanese() ? QStringLiteral("[°]") : QStringLiteral("[deg]");
    // Units go by column position: 3 and 7 get watts, 5 and 6 degrees in the current language's
    // form, 8 mV/kW/m^2, and 9 to 19 W/m^2. A shorter header simply gets fewer units.
    for (int c = 0; c < out.size(); ++c) {
        if (c == 3 || c == 7)
            out[c] += QStringLiteral("[W]");
        else if (c == 5 || c == 6)
            out[c] += degree;
        else if (c == 8)
            out[c] += QStringLiteral("[mV/kW/m^2]");
        else if (c >= 9 && c <= 19)
            out[c] += QStringLiteral("[W/m^2]");
    }
    return out;
}

bool WriteTesterCsv(const QString &path, const std::vector<QStringList> &gridRows)
{
    QStringList lines;
    for (size_t r = 0; r < gridRows.size(); ++r)
        lines << (r == 0 ? TesterCsvHeader(gridRows[r]) : gridRows[r]).join(u',');
    return WriteTextFileAtomically(path, lines);
}

}  // namespace vt27
