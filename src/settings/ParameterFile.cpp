/*
 * Saves and loads a PvParameters set as a header line followed by one label,value line per field.
 * The lines() table drives both directions. Its order is the order of the lines in the file, and
 * each entry's member pointer picks the field, and through the variant, how its value is formatted
 * and parsed. Loading reads label and value items in turn and assigns the values by table
 * position. It stops at the first missing or unreadable value, and fields read before that point
 * keep their new values.
 */
#include "settings/ParameterFile.h"

#include "common/Conventions.h"
#include "common/FileReplace.h"
#include "settings/DelimitedText.h"
#include "settings/TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>
#include <variant>
#include <vector>

namespace vt27 {

namespace {

// A parameter file is a few hundred bytes; reading stops long before a file
// that is not one could exhaust memory.
constexpr qint64 kMaxReadBytes = 1 << 20;

using Field = std::variant<double PvParameters::*, std::int16_t PvParameters::*, QString PvParameters::*>;

// One table row: the label written before the value, and the member that the value goes to.
struct Line {
    const char *label;
    Field field;
};

// Lines 2 to 17, in the order of the file.
const std::vector<Line> &lines()
{
    static const std::vector<Line> table = {
        {"Alpha", &PvParameters::Alpha},
        {"Area", &PvParameters::DeviceArea},
        {"Beta", &PvParameters::Beta},
        {"Er", &PvParameters::IrradianceAveraging},
        {"K", &PvParameters::Kappa},
        {"Pyrano CAL", &PvParameters::PyranometerConstant},
        {"Ref. CAL", &PvParameters::ReferenceCellConstant},
        {"Rs", &PvParameters::Rs},
        {"Sensor select", &PvParameters::SensorSelect},
        {"Temperature leveling times", &PvParameters::TemperatureAveraging},
        {"Threshold", &PvParameters::IrradianceThreshold},
        {"Type", &PvParameters::DeviceType},
        {"Location", &PvParameters::Location},
        {"Name", &PvParameters::DeviceName},
        {"Series", &PvParameters::SeriesCount},
        {"Parallel", &PvParameters::ParallelCount},
    };
    return table;
}

// The shortest general form when it reads back as the same number; else
// enough digits that it does.
QString formatNumber(double value)
{
    const QString general = FormatGeneral(value);
    // The check reads the short form back. If FormatGeneral dropped digits that change the number,
    // 17 significant digits are written instead, which is enough for any double to read back
    // exactly.
    if (NumericValue(general) == value)
        return general;
    return QString::number(value, 'g', 17);
}

QString formatField(const PvParameters &p, const Field &field)
{
    if (const auto *d = std::get_if<double PvParameters::*>(&field))
        return formatNumber(p.*(*d));
    if (const auto *i = std::get_if<std::int16_t PvParameters::*>(&field))
        return QString::number(p.*(*i));
    // Text fields are quoted so that commas and quotes in a name survive; numbers are written
    // bare.
    return QuoteDelimited(p.*std::get<QString PvParameters::*>(field));
}

// Stores the item in the field; false when it cannot be read as the field's type.
bool assignField(PvParameters &p, const Field &field, const QString &item)
{
    if (const auto *s = std::get_if<QString PvParameters::*>(&field)) {
        p.*(*s) = item;
        return true;
    }
    // A numeric field rejects text that is not a number, and NaN or infinity, and is then left
    // unchanged.
    if (!IsNumeric(item))
        return false;
    const double value = NumericValue(item);
    if (!std::isfinite(value))
        return false;
    if (const auto *d = std::get_if<double PvParameters::*>(&field)) {
        p.*(*d) = value;
        return true;
    }
    // The value is rounded before the range check, so a number that rounds outside -32768..32767
    // is rejected rather than wrapped.
    const double r = RoundHalfEven(value);
    if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max())
        return false;
    p.*std::get<std::int16_t PvParameters::*>(field) = static_cast<std::int16_t>(r);
    return true;
}

}  // namespace

bool SaveParameterFile(const QString &path, const PvParameters &parameters)
{
    // Each line ends in CRLF, and the text is written as UTF-8 through ReplaceFile with a durable
    // write.
    QString text = QuoteDelimited(QString::fromLatin1(kParameterFileHeader)) + QStringLiteral("\r\n");
    for (const Line &line : lines())
        text += QuoteDelimited(QString::fromLatin1(line.label)) + u',' + formatField(parameters, line.field)
                + QStringLiteral("\r\n");
    return ReplaceFile(path, text.toUtf8(), /*durable=*/true);
}

ParameterFileLoad LoadParameterFile(const QString &path, PvParameters &parameters)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return ParameterFileLoad::NotOpened;
    // At most kMaxReadBytes (1 MiB) are read, so a longer file is parsed from its beginning only.
    const QByteArray bytes = file.read(kMaxReadBytes);
    file.close();
    return ReadParameterBytes(bytes, parameters);
}

ParameterFileLoad ReadParameterBytes(const QByteArray &bytes, PvParameters &parameters)
{
    DelimitedReader reader(DecodeFileText(bytes));
    const std::optional<QString> header = reader.readLine();
    // The header only has to appear somewhere on the first line, so quotes around it or other text
    // beside it are accepted.
    if (!header || !header->contains(QLatin1String(kParameterFileHeader)))
        return ParameterFileLoad::NoHeader;

    for (const Line &line : lines()) {
        const std::optional<QString> label = reader.readItem();
        // The label is read and discarded. A missing label also counts as a missing value.
        const std::optional<QString> value = label ? reader.readItem() : std::nullopt;
        if (!value || !assignField(parameters, line.field, *value))
            return ParameterFileLoad::Incomplete;
    }
    return ParameterFileLoad::Loaded;
}

}  // namespace vt27
