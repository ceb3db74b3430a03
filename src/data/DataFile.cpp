#include "data/DataFile.h"

#include "common/Conventions.h"
#include "data/CsvExport.h"
#include "common/FileReplace.h"
#include "data/StcConversion.h"
#include "common/ProgramFolder.h"
#include "settings/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vt27 {

// ---------------------------------------------------------------------------
// Reading lines

namespace {

// Counts line ends (CR LF, CR or LF) in bytes[from, size). Returns the index
// just past the maxLines-th one, or -1 with `from` and `lines` advanced so that
// the next chunk continues the count. A CR at the very end waits for the next
// chunk (it may be the first half of CR LF) unless the file has ended.
qsizetype scanLineEnds(const QByteArray &bytes, qsizetype &from, int &lines, int maxLines, bool atEnd)
{
    const char *p = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype i = from; i < n; ++i) {
        if (p[i] == '\r') {
            if (i + 1 == n && !atEnd) {
                from = i;
                return -1;
            }
            if (i + 1 < n && p[i + 1] == '\n')
                ++i;
        } else if (p[i] != '\n') {
            continue;
        }
        if (++lines == maxLines)
            return i + 1;
    }
    from = n;
    return -1;
}

// A data file is a few kilobytes; reading stops here whatever the file holds.
constexpr qsizetype kMaxReadBytes = 4 * 1024 * 1024;

// A whole data file (some 8.6 KiB) is read before its lines are counted: when
// the file ends within this many bytes the line limit is kept by readLine
// instead, and the bytes are looked at once less.
constexpr qsizetype kCountLinesAfter = 64 * 1024;

}  // namespace

struct DataLineReader::Impl {
    QString text;
    qsizetype pos = 0;
    int linesLeft = INT_MAX;
    QByteArray head;   // kept between files: the scan reads thousands of heads

    // Decodes valid UTF-8 into the text buffer, reusing its memory. False when
    // the bytes are not valid UTF-8 (the buffer then holds nothing useful).
    bool decodeUtf8(QByteArrayView bytes)
    {
        pos = 0;
        QStringDecoder utf8(QStringDecoder::Utf8);
        text.resize(bytes.size());   // UTF-8 never yields more UTF-16 units than bytes
        const QChar *end = utf8.appendToBuffer(text.data(), bytes);
        text.truncate(end - text.constData());
        return !utf8.hasError();
    }

    void decode(QByteArrayView bytes, TextEncoding encoding)
    {
        if (encoding == TextEncoding::Utf8 && decodeUtf8(bytes))
            return;
        pos = 0;
        text = DecodeAs(bytes, encoding);
    }
};

namespace {

// The end of the first `lines` lines of the bytes; their size when they hold
// fewer lines.
qsizetype endOfLines(const QByteArray &bytes, int lines)
{
    qsizetype from = 0;
    int counted = 0;
    const qsizetype end = scanLineEnds(bytes, from, counted, lines, true);
    return end >= 0 ? end : bytes.size();
}

}  // namespace

DataLineReader::DataLineReader() : d(std::make_unique<Impl>()) {}
DataLineReader::~DataLineReader() = default;

bool DataLineReader::open(const QString &path) { return openHead(path, INT_MAX); }

bool DataLineReader::openHead(const QString &path, int maxLines)
{
#ifdef Q_OS_WIN
    return openHead(path.toStdWString().c_str(), maxLines);
#else
    return openHead(QFile::encodeName(path).constData(), maxLines);
#endif
}

bool DataLineReader::openHead(const std::filesystem::path::value_type *nativePath, int maxLines)
{
    // Plain system calls: the folder scan opens thousands of files and needs
    // a few hundred bytes of each (about 400 for the first 21 lines); a load
    // reads the whole file of some 8 KiB.
#ifdef Q_OS_WIN
    d->text.clear();
    d->pos = 0;
    std::FILE *file = _wfopen(nativePath, L"rb");
    if (!file)
        return false;
    const bool ok = readHead(
        [file](char *to, qsizetype size) -> qsizetype {
            const size_t got = std::fread(to, 1, size_t(size), file);
            return std::ferror(file) ? -1 : qsizetype(got);
        },
        maxLines);
    std::fclose(file);
    return ok;
#else
    return openHeadAt(AT_FDCWD, nativePath, maxLines);
#endif
}

#ifndef Q_OS_WIN
bool DataLineReader::openHeadAt(int folderFd, const char *name, int maxLines)
{
    d->text.clear();
    d->pos = 0;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = readHeadFrom(fd, maxLines);
    ::close(fd);
    return ok;
}

bool DataLineReader::readHeadFrom(int fd, int maxLines)
{
    d->text.clear();
    d->pos = 0;
    return readHead(
        [fd](char *to, qsizetype size) -> qsizetype {
            for (;;) {
                const ssize_t got = ::read(fd, to, size_t(size));
                if (got >= 0 || errno != EINTR)
                    return qsizetype(got);
            }
        },
        maxLines);
}
#endif

bool DataLineReader::readHead(const std::function<qsizetype(char *, qsizetype)> &readSome, int maxLines)
{
    QByteArray &bytes = d->head;
    bytes.resize(0);
    qsizetype chunk = maxLines <= 64 ? 1024 : 16384;
    qsizetype scanned = 0;
    int lines = 0;
    bool ended = false, ok = true;
    // Reads on until `target` line ends are counted (counting only once
    // `countAfter` bytes are in) and returns the end of line `target`, or -1
    // when the file (or the size limit) ends first.
    auto readUntil = [&](int target, qsizetype countAfter) -> qsizetype {
        for (;;) {
            if (bytes.size() >= countAfter) {
                const qsizetype end = scanLineEnds(bytes, scanned, lines, target, ended);
                if (end >= 0) {
                    scanned = end;
                    return end;
                }
            }
            if (ended)
                return -1;
            const qsizetype old = bytes.size();
            bytes.resize(old + chunk);
            const qsizetype got = readSome(bytes.data() + old, chunk);
            bytes.resize(old + std::max<qsizetype>(got, 0));
            chunk = 16384;
            if (got < 0)
                ok = false;
            if (got <= 0 || bytes.size() >= kMaxReadBytes) {
                ended = true;
                bytes.truncate(std::min(bytes.size(), kMaxReadBytes));
            }
        }
    };

    // The encoding is decided once per data file, from the lines a data file
    // has, whatever part of it this reader wants: the folder scan and a load
    // then always read a name alike.
    TextEncoding encoding = TextEncoding::Utf8;
    qsizetype textEnd = 0;
    bool utf8Text = false;   // the text buffer holds the wanted lines as UTF-8
    if (maxLines < kDataFileLineCount) {
        // The scan: a head that is not valid UTF-8 settles it, and one whose
        // bytes read alike either way needs no decision; only a head of valid
        // non-ASCII UTF-8 makes the rest of the record worth reading.
        const qsizetype headEnd = readUntil(maxLines, 0);
        textEnd = headEnd >= 0 ? headEnd : bytes.size();
        const QByteArrayView head = QByteArrayView(bytes).first(textEnd);
        utf8Text = d->decodeUtf8(head);
        if (!utf8Text) {
            encoding = TextEncoding::ShiftJis;
        } else if (headEnd >= 0 && !DecodesAlike(head)) {
            const qsizetype recordEnd = readUntil(kDataFileLineCount, 0);
            encoding = EncodingOf(QByteArrayView(bytes).first(recordEnd >= 0 ? recordEnd : bytes.size()));
        }
    } else {
        // A load: the whole file of a few kilobytes, its lines counted only
        // when it turns out large.
        readUntil(maxLines, kCountLinesAfter);
        textEnd = maxLines == INT_MAX ? bytes.size() : endOfLines(bytes, maxLines);
        // The wanted lines include the record's: valid UTF-8 there decides
        // for the record too (a line end never splits a character).
        utf8Text = d->decodeUtf8(QByteArrayView(bytes).first(textEnd));
        const qsizetype recordEnd = endOfLines(bytes, kDataFileLineCount);
        if (!utf8Text)
            encoding = recordEnd == textEnd ? TextEncoding::ShiftJis
                                            : EncodingOf(QByteArrayView(bytes).first(recordEnd));
    }
    if (!ok)
        return false;
    // Only the lines wanted are decoded, so that whatever follows them
    // cannot change how they read.
    if (!utf8Text || encoding != TextEncoding::Utf8)
        d->decode(QByteArrayView(bytes).first(textEnd), encoding);
    d->linesLeft = maxLines;
    return true;
}

void DataLineReader::setBytes(const QByteArray &bytes)
{
    d->decode(bytes, EncodingOf(QByteArrayView(bytes).first(endOfLines(bytes, kDataFileLineCount))));
    d->linesLeft = INT_MAX;
}

bool DataLineReader::readLine(QStringView &line)
{
    const QString &t = d->text;
    const qsizetype n = t.size();
    if (d->pos >= n || d->linesLeft <= 0)
        return false;
    --d->linesLeft;
    const char16_t *const data = reinterpret_cast<const char16_t *>(t.constData());
    const char16_t *const start = data + d->pos;
    const char16_t *const end = data + n;
    const char16_t *p = start;
    // CR and LF lie below 14: four characters at a time pass while none of
    // them does, then one at a time.
    constexpr std::uint64_t kOnes = 0x0001000100010001, kHighBits = 0x8000800080008000;
    for (std::uint64_t four; end - p >= 4; p += 4) {
        std::memcpy(&four, p, sizeof four);
        if ((four - kOnes * 14) & ~four & kHighBits)
            break;
    }
    while (p < end && (*p > u'\r' || (*p != u'\r' && *p != u'\n')))
        ++p;
    line = QStringView(start, p - start);
    // CR LF, a lone CR or a lone LF ends the line.
    if (p < end && *p == u'\r') {
        ++p;
        if (p < end && *p == u'\n')
            ++p;
    } else if (p < end) {
        ++p;
    }
    d->pos = p - data;
    return true;
}

bool DataLineReader::readLine(QString &line)
{
    QStringView view;
    if (!readLine(view))
        return false;
    line = view.toString();
    return true;
}

bool DataLineReader::atEnd() const { return d->pos >= d->text.size() || d->linesLeft <= 0; }

namespace {

// The position of the first comma at or after `from`; the line's size when
// there is none.
qsizetype nextComma(QStringView line, qsizetype from)
{
    const char16_t *const data = line.utf16();
    const qsizetype n = line.size();
    while (from < n && data[from] != u',')
        ++from;
    return from;
}

QStringView thirdField(QStringView line)
{
    const qsizetype first = nextComma(line, 0);
    const qsizetype second = first < line.size() ? nextComma(line, first + 1) : first;
    if (second == line.size())
        return {};
    return line.sliced(second + 1, nextComma(line, second + 1) - second - 1);
}

}  // namespace

QString HeaderValueOf(QStringView line) { return thirdField(line).toString(); }

QStringView ReadHeaderValueView(DataLineReader &reader)
{
    QStringView line;
    if (!reader.readLine(line))
        return {};
    return thirdField(line);
}

QString ReadHeaderValue(DataLineReader &reader)
{
    QStringView line;
    if (!reader.readLine(line))
        return {};
    return HeaderValueOf(line);
}

bool SkipLine(DataLineReader &reader)
{
    QStringView line;
    return reader.readLine(line);
}

QString SensorTypeFromFlags(int flags)
{
    return (flags & 4) ? QStringLiteral("Standard Cell") : QStringLiteral("Pyranometer");
}

double RecomputedFillFactor(double isc, double voc, double pm)
{
    const double product = isc * voc;
    if (product == 0.0 || !std::isfinite(product))
        return 0.0;
    const double ff = pm / product;
    return std::isfinite(ff) ? RoundDecimals(ff, 6) : 0.0;
}

// ---------------------------------------------------------------------------
// Loading

namespace {

bool loadRecord(DataLineReader &reader, MeasurementRecord &record)
{
    QStringView line;
    if (!reader.readLine(line) || line != QLatin1String(kDataFileHeader))
        return false;

    auto number = [&reader] { return NumericValue(ReadHeaderValueView(reader)); };
    auto int16 = [&number] { return RoundToInt16(number()); };

    record.DataNumber = int16();
    const QDate date = ParseDate(ReadHeaderValueView(reader));
    if (!date.isValid())
        return false;
    record.MeasureDate = date;
    const QTime time = ParseTime(ReadHeaderValueView(reader));
    if (!time.isValid())
        return false;
    record.MeasureTime = time;
    record.DeviceName = ReadHeaderValue(reader);
    record.VoltageRange = int16();
    record.CurrentRange = int16();
    record.SensorType = SensorTypeFromFlags(RoundToInt32(number()));
    record.SweepTime = RoundToInt32(number());
    record.VoltageScale = number() / 1000.0;
    SkipLine(reader);   // voltage channel value, not used
    record.CurrentScale = number() / 1000.0;
    SkipLine(reader);   // current channel value, not used
    for (auto &c : record.Characteristics)
        c.Measured = number();
    for (int k = 0; k < kCharacteristicCount; ++k) {
        double value = number();
        if (k == FF && value == 0.0)
            value = RecomputedFillFactor(record.Characteristics[Isc].Stc, record.Characteristics[Voc].Stc,
                                         record.Characteristics[Pm].Stc);
        record.Characteristics[k].Stc = value;
    }
    record.AirTemperature = number();
    record.SensorConstant = number();
    record.DeviceArea = number();
    record.Alpha = number();
    record.Beta = number();
    record.Rs = number();
    record.Kappa = number();
    record.SeriesCount = int16();
    record.ParallelCount = int16();

    if (!reader.readLine(line))   // column heading of the curve
        return false;
    for (int i = 0; i < kCurvePointCount; ++i) {
        if (!reader.readLine(line))
            return false;
        // Fields 1 and 2 (voltage, current) of a line of three or more. A
        // number ends before the comma that ends its field.
        const qsizetype c1 = nextComma(line, 0);
        if (c1 == line.size())
            return false;
        qsizetype length = 0;
        const double voltage = NumericValue(line.sliced(c1 + 1), &length);
        const qsizetype c2 = nextComma(line, c1 + 1 + length);
        if (c2 == line.size())
            return false;
        record.RawCurve[i].Voltage = voltage;
        record.RawCurve[i].Current = NumericValue(line.sliced(c2 + 1));
    }
    if (!reader.readLine(line))   // "End"
        return false;
    QString location, deviceType;
    for (QString *target : {&location, &deviceType}) {
        if (!reader.readLine(line))
            return false;
        const QList<QStringView> fields = line.split(u',');
        if (fields.size() < 2)
            return false;
        *target = fields[1].toString();
    }
    record.Location = location;
    record.DeviceType = deviceType;

    for (int i = 0; i < kCurvePointCount; ++i) {
        CurvePoint &p = record.RawCurve[i];
        const double current = p.Current * record.CurrentScale;
        const double voltage = p.Voltage * record.VoltageScale;
        if (std::isfinite(current))
            p.Current = current;
        if (std::isfinite(voltage))
            p.Voltage = voltage;
    }
    record.RawCurve[kCurvePointCount] = CurvePoint{};
    record.StcCurve[kCurvePointCount] = CurvePoint{};
    ConvertToStc(record);
    return true;
}

}  // namespace

bool LoadDataFile(const QString &path, MeasurementRecord &record)
{
    DataLineReader reader;
    // The header, the 441 reply lines and the two appended lines.
    if (!reader.openHead(path, kDataFileLineCount))
        return false;
    return loadRecord(reader, record);
}

bool LoadDataBytes(const QByteArray &bytes, MeasurementRecord &record)
{
    DataLineReader reader;
    reader.setBytes(bytes);
    return loadRecord(reader, record);
}

// ---------------------------------------------------------------------------
// Writing

QString BuildDataFileBaseName(const QStringList &reply)
{
    auto field = [&reply](int element) {
        return element < reply.size() ? HeaderValueOf(reply[element]) : QString();
    };
    const QString date = field(1);
    const QString time = field(2);
    QString name = date.mid(0, 4) + date.mid(5, 2) + date.mid(8, 2) + time.mid(0, 2) + time.mid(3, 2) + time.mid(6, 2);
    const double number = RoundHalfEven(NumericValue(field(0)));
    if (std::fabs(number) < 1e15)
        name += FormatZeroPadded(static_cast<long long>(number), 3);
    else
        name += FormatGeneral(number);
    return name;
}

bool IsValidDataFileBaseName(const QString &baseName)
{
    if (baseName.size() != 17)
        return false;
    for (QChar c : baseName)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

namespace {

constexpr int kDeviceNameElement = 3;
constexpr int kFillFactorStcElement = 27;

// The FF(stc) line with a recomputed value when the instrument sent 0.
QString withFillFactor(const QStringList &reply)
{
    const QString &line = reply[kFillFactorStcElement];
    const QStringList fields = line.split(u',');
    const double isc = NumericValue(HeaderValueOf(reply[21]));
    const double voc = NumericValue(HeaderValueOf(reply[22]));
    const double pm = NumericValue(HeaderValueOf(reply[23]));
    return fields.value(0) + u',' + fields.value(1) + u',' + FormatFixed(RecomputedFillFactor(isc, voc, pm), 6);
}

QByteArray dataFileBytes(QStringList reply, const DataWriteContext &context, bool complete)
{
    if (reply.size() > kFillFactorStcElement && NumericValue(HeaderValueOf(reply[kFillFactorStcElement])) == 0.0)
        reply[kFillFactorStcElement] = withFillFactor(reply);

    QByteArray bytes = QByteArray(kDataFileHeader) + "\r\n";
    for (qsizetype k = 0; k < reply.size(); ++k) {
        const QString &line = reply[k];
        if (line.isEmpty())
            continue;
        if (line.contains(QLatin1String("End")))
            bytes += "End";
        else if (k == kDeviceNameElement && line.size() == 13)
            bytes += line.toLatin1() + ' ';   // the instrument's 13-character names get a blank
        else
            bytes += line.toLatin1();   // the instrument's bytes as they arrived
        bytes += "\r\n";
    }
    if (complete) {
        // Readers decide one encoding for the whole file: the program's own
        // lines follow the one of the instrument's bytes.
        const TextEncoding encoding = EncodingOf(bytes);
        const auto encoded = [encoding](const QString &text) {
            bool ok = false;
            const QByteArray b = EncodeAs(text, encoding, &ok);
            return ok ? b : text.toUtf8();
        };
        bytes += "Locate," + encoded(context.Location) + "\r\n";
        bytes += "Type," + encoded(context.DeviceType) + "\r\n";
    }
    return bytes;
}

}  // namespace

DataWriteResult WriteDataFile(const QStringList &reply, bool saveToDataFile, bool autoCsv,
                              const DataWriteContext &context, MeasurementRecord &record)
{
    DataWriteResult result;
    result.BaseName = BuildDataFileBaseName(reply);
    if (!IsValidDataFileBaseName(result.BaseName)) {
        result.Status = DataWriteStatus::BadName;
        return result;
    }
    result.Complete = reply.size() >= kCompleteReplyElements;
    if (saveToDataFile) {
        result.Path = JoinPath(context.DataFolder, result.BaseName + u'.' + QLatin1String(kDataFileExtension));
    } else {
        const QString folder = context.TemporaryFolder.isEmpty() ? QDir::currentPath() : context.TemporaryFolder;
        result.Path = JoinPath(folder, QLatin1String(kTemporaryDataFileName));
    }

    const QByteArray bytes = dataFileBytes(reply, context, result.Complete);
    MeasurementRecord check;
    const bool loads = result.Complete && LoadDataBytes(bytes, check);

    // A short reply, or one garbled on the line so that it does not load, must
    // not replace an earlier download of the same record. The temporary file
    // is scratch space and always takes the newest.
    if (!loads && saveToDataFile && QFileInfo::exists(result.Path)) {
        result.Status = result.Complete ? DataWriteStatus::UnreadableKept : DataWriteStatus::ShortKept;
        return result;
    }
    if (!ReplaceFile(result.Path, bytes, true)) {
        result.Status = DataWriteStatus::Failed;
        return result;
    }
    result.Written = true;
    result.Status = !result.Complete ? DataWriteStatus::ShortWritten
                    : loads          ? DataWriteStatus::Written
                                     : DataWriteStatus::UnreadableWritten;

    // A CSV from a record that did not load would carry the previous record's
    // content under this record's name: write it only after a good load.
    if (loads && saveToDataFile && autoCsv && LoadDataFile(result.Path, record)) {
        result.CsvPath = WriteRecordCsv(record, context.FilePrefix + result.BaseName + QStringLiteral(".csv"),
                                        context.ConvertedFolder, context.ProgramFolder);
    }
    return result;
}

}  // namespace vt27
