/*
 * Reads and writes the program's settings in VT27.INI in the program folder. LoadSettings loads
 * the file through ProfileFile, fills a Settings with ReadSettings and replaces folders that name
 * no directory. It then writes everything straight back with SaveSettings, so keys that were
 * absent get added. Every key is read through readKey, which cuts the stored or default text to a
 * fixed capacity. Each setting then decides what an empty, non-numeric or out-of-range text means.
 * SaveSettings loads the existing file first so that comments and unknown entries survive, and it
 * refuses to overwrite a file it cannot read.
 */
#include "settings/Settings.h"

#include "common/Conventions.h"
#include "settings/ProfileFile.h"
#include "common/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>
#include <cmath>
#include <limits>
#include <optional>

namespace vt27 {

namespace {

const QString kCommunication = QStringLiteral("Communication");
const QString kFolder = QStringLiteral("Folder");
const QString kAuto = QStringLiteral("Auto Measurement");
const QString kColor = QStringLiteral("Color");
const QString kParameter = QStringLiteral("Parameter");

// What a read of one key gives: the text (cut to the buffer's capacity) and
// its length; the default text stands in for an absent key.
struct Read {
    QString text;
    // The length after cutting. Zero means the stored value, or the default for an absent key, was
    // empty.
    qsizetype count;
};

QString cutToCapacity(QString text, int capacity)
{
    // The capacity counts a terminating character, so at most capacity - 1 characters are kept:
    // with capacity 8, "123456789" becomes "1234567".
    const qsizetype limit = capacity - 1;
    if (text.size() <= limit)
        return text;
    qsizetype n = limit;
    // When the cut would split a surrogate pair, its high half is dropped too, leaving one
    // character fewer than the limit.
    if (n > 0 && text[n - 1].isHighSurrogate())
        --n;   // never keep half of a character
    text.truncate(n);
    return text;
}

Read readKey(const ProfileFile &file, const QString &section, const QString &key, const QString &defaultText,
             int capacity)
{
    const std::optional<QString> stored = file.value(section, key);
    const QString text = cutToCapacity(stored ? *stored : defaultText, capacity);
    return {text, text.size()};
}

// An integer setting from a number; nullopt when it does not fit, so that the
// setting keeps what it had (the read fails as a whole).
std::optional<std::int16_t> toInt16(double value)
{
    // Rounding comes before the range check, so 32767.4 is accepted as 32767 while 32767.6 is
    // refused; NaN and infinities are refused.
    const double r = RoundHalfEven(value);
    if (!std::isfinite(r) || r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::optional<std::int32_t> toInt32(double value)
{
    const double r = RoundHalfEven(value);
    if (!std::isfinite(r) || r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

// The numeric value of the text, or `whenEmpty` when nothing was read.
void readNumber(const ProfileFile &file, const QString &section, const QString &key, const char *defaultText,
                std::int16_t whenEmpty, std::int16_t &target)
{
    // Capacity 8 keeps at most seven characters, so a longer stored number is parsed from its
    // first seven characters only.
    const Read r = readKey(file, section, key, QString::fromLatin1(defaultText), 8);
    // An empty value gives whenEmpty. A non-empty text that toInt16 refuses leaves target
    // unchanged.
    if (r.count == 0) {
        target = whenEmpty;
        return;
    }
    if (const auto v = toInt16(NumericValue(r.text)))
        target = *v;
}

// SU and Range: a numeric text above 1 is replaced by `aboveOne`; anything
// that is not a number gives the default.
std::int16_t readGuardedFlag(const ProfileFile &file, const QString &key, std::int16_t fallback, std::int16_t aboveOne,
                             std::int16_t current)
{
    const Read r = readKey(file, kParameter, key, QString::number(fallback), 8);
    if (r.count == 0 || !IsNumeric(r.text))
        return fallback;
    const double v = RoundHalfEven(NumericValue(r.text));
    // The test uses the rounded value: 1.4 rounds to 1 and is kept, while 1.6 rounds to 2 and
    // becomes aboveOne.
    if (v > 1)
        return aboveOne;
    // Here v is at most 1, so only a value below -32768 reaches value_or and returns current.
    return toInt16(v).value_or(current);
}

QString readText(const ProfileFile &file, const QString &section, const QString &key, const QString &defaultText,
                 int capacity, const QString &whenEmpty)
{
    const Read r = readKey(file, section, key, defaultText, capacity);
    // An absent key gives defaultText, and only an empty result is replaced by whenEmpty.
    return r.count == 0 ? whenEmpty : r.text;
}

// A folder that names no existing directory is replaced by the program
// folder. The current directory follows every folder it can change to.
void checkFolder(QString &folder, const QString &programFolder)
{
    // Existence is tested before the current directory changes. setCurrent is tried even for a
    // path that is no directory, and its result is ignored.
    const bool exists = !folder.isEmpty() && QFileInfo(folder).isDir();
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    if (!exists)
        folder = programFolder;
}

// An entry that is not a number keeps what the table held.
void readCurveColours(const ProfileFile &file, CurveColourTable &colours)
{
    // A slot whose name is empty is skipped, so it keeps whatever the table held.
    for (int i = 0; i < 12; ++i) {
        const QString name = QString::fromLatin1(kCurveColorNames[i]);
        if (name.isEmpty())
            continue;
        // An empty value restores the slot's default colour. A number outside the 32-bit range
        // leaves the slot unchanged, as a non-number does.
        const Read r = readKey(file, kColor, name, QString::number(kDefaultCurveColors[i]), 32);
        if (r.count == 0) {
            colours[i] = kDefaultCurveColors[i];
        } else if (IsNumeric(r.text)) {
            if (const auto c = toInt32(NumericValue(r.text)))
                colours[i] = *c;
        }
    }
}

}  // namespace

// FormatSystemTime formats these defaults, so their text follows the system's time format for
// 6:00, 18:00 and ten minutes.
QString DefaultStartTimeText() { return FormatSystemTime(QTime(6, 0, 0)); }
QString DefaultEndTimeText() { return FormatSystemTime(QTime(18, 0, 0)); }
QString DefaultIntervalText() { return FormatSystemTime(QTime(0, 10, 0)); }

QString SettingsFilePath(const QString &programFolder) { return JoinPath(programFolder, QStringLiteral("VT27.INI")); }

bool LoadSettings(Settings &s, const QString &programFolder, bool *fileIgnored)
{
    ProfileFile file;
    // An unreadable file reads as if every key were absent.
    const bool ignored = file.load(SettingsFilePath(programFolder)) == ProfileFile::LoadResult::Unreadable;
    if (fileIgnored)
        *fileIgnored = ignored;
    ReadSettings(file, programFolder, s);

    // Folders are checked after reading, so an empty or vanished folder is saved back as the
    // program folder. The current directory ends at the last of these folders that it could change
    // to.
    checkFolder(s.DataFolder, programFolder);
    checkFolder(s.ConvertedFolder, programFolder);
    checkFolder(s.LogFolder, programFolder);

    // The result is that of the save. Writing back adds the keys that were absent, and an
    // unreadable file makes this return false without being replaced.
    return SaveSettings(s, programFolder);
}

void ReadSettings(const ProfileFile &file, const QString &programFolder, Settings &s)
{
    readNumber(file, kCommunication, QStringLiteral("Port Number"), "1", 1, s.PortNumber);
    // An absent Port Name gives an empty name, and SaveSettings then leaves the key out.
    s.PortName = readText(file, kCommunication, QStringLiteral("Port Name"), QString(), 4096, QString());

    s.DataFolder = readText(file, kFolder, QStringLiteral("Data"), programFolder, 4096, QString());
    s.ConvertedFolder = readText(file, kFolder, QStringLiteral("Slit"), programFolder, 4096, QString());
    s.CsvExtension = readText(file, kFolder, QStringLiteral("Extension"), QStringLiteral("CSV"), 8, QString());

    // Logo: absent means the built-in picture; a stored "default" is a file
    // of that name.
    const QString logo = readKey(file, kFolder, QStringLiteral("Logo"), QStringLiteral("default"), 4096).text;
    // Absent key: the first read gives "default" and the second gives "default2", so the built-in
    // picture is used. A stored "default" reads the same both times, so it is taken as a file
    // name. Any other text is a file name at once.
    if (logo != QLatin1String("default")) {
        s.UseBuiltInLogo = false;
        s.LogoFile = logo;
    } else if (readKey(file, kFolder, QStringLiteral("Logo"), QStringLiteral("default2"), 4096).text
               == QLatin1String("default2")) {
        s.UseBuiltInLogo = true;
    } else {
        s.UseBuiltInLogo = false;
        s.LogoFile = logo;
    }

    readNumber(file, kAuto, QStringLiteral("Flag"), "0", 0, s.AutoMode);
    s.StartTime = readText(file, kAuto, QStringLiteral("Beginning time"), DefaultStartTimeText(), 32, DefaultStartTimeText());
    s.EndTime = readText(file, kAuto, QStringLiteral("End time"), DefaultEndTimeText(), 32, DefaultEndTimeText());
    s.IntervalTime = readText(file, kAuto, QStringLiteral("Interval"), DefaultIntervalText(), 32, DefaultIntervalText());

    readCurveColours(file, s.CurveColors);

    readNumber(file, kParameter, QStringLiteral("Auto CSV"), "1", 1, s.AutoCsv);
    // SU falls back to 1 and Range to 0 when the value is empty or not numeric. Above 1, SU
    // becomes 1 and Range becomes 0.
    s.UseSensorUnit = readGuardedFlag(file, QStringLiteral("SU"), 1, 1, s.UseSensorUnit);
    s.ManualRange = readGuardedFlag(file, QStringLiteral("Range"), 0, 0, s.ManualRange);
    s.VoltageRangeText = readText(file, kParameter, QStringLiteral("VRange"), QStringLiteral("1000"), 8, QStringLiteral("1000"));
    s.CurrentRangeText = readText(file, kParameter, QStringLiteral("IRange"), QStringLiteral("30"), 8, QStringLiteral("30"));
    s.FilePrefix = readText(file, kFolder, QStringLiteral("Prefix String"), QString(), 32, QString());
    readNumber(file, kParameter, QStringLiteral("CMD Log"), "0", 0, s.CommandLog);
    s.LogFolder = readText(file, kFolder, QStringLiteral("Log"), programFolder, 4096, QString());
}

CurveColourTable ReadCurveColors(const QString &programFolder)
{
    ProfileFile file;
    file.load(SettingsFilePath(programFolder));
    // Starting from the default table lets slots the file does not set keep their defaults, and a
    // missing or unreadable file gives the defaults alone.
    CurveColourTable colours = Settings().CurveColors;
    readCurveColours(file, colours);
    return colours;
}

bool SaveSettings(const Settings &s, const QString &programFolder)
{
    const QString path = SettingsFilePath(programFolder);
    ProfileFile file;
    // A file that exists but cannot be read is not replaced: what it holds
    // would be lost.
    if (file.load(path) == ProfileFile::LoadResult::Unreadable)
        return false;

    file.setValue(kCommunication, QStringLiteral("Port Number"), QString::number(s.PortNumber));
    // A blank port name removes the key. Otherwise a new Port Name is placed right after Port
    // Number.
    if (s.PortName.trimmed().isEmpty())
        file.remove(kCommunication, QStringLiteral("Port Name"));
    else
        file.setValueAfter(kCommunication, QStringLiteral("Port Name"), s.PortName, QStringLiteral("Port Number"));

    file.setValue(kFolder, QStringLiteral("Data"), s.DataFolder);
    file.setValue(kFolder, QStringLiteral("Slit"), s.ConvertedFolder);
    file.setValue(kFolder, QStringLiteral("Extension"), s.CsvExtension);

    file.setValue(kAuto, QStringLiteral("Flag"), QString::number(s.AutoMode));
    file.setValue(kAuto, QStringLiteral("Beginning time"), s.StartTime);
    file.setValue(kAuto, QStringLiteral("End time"), s.EndTime);
    file.setValue(kAuto, QStringLiteral("Interval"), s.IntervalTime);

    // Each named colour slot is written, so the file ends up with a key for every named slot even
    // when it was absent before.
    for (int i = 0; i < 12; ++i) {
        const QString name = QString::fromLatin1(kCurveColorNames[i]);
        if (!name.isEmpty())
            file.setValue(kColor, name, QString::number(s.CurveColors[i]));
    }

    file.setValue(kParameter, QStringLiteral("Auto CSV"), QString::number(s.AutoCsv));
    file.setValue(kParameter, QStringLiteral("SU"), QString::number(s.UseSensorUnit));
    file.setValue(kParameter, QStringLiteral("Range"), QString::number(s.ManualRange));
    file.setValue(kParameter, QStringLiteral("VRange"), s.VoltageRangeText);
    file.setValue(kParameter, QStringLiteral("IRange"), s.CurrentRangeText);
    // Prefix String is stored in the Folder section, which ProfileFile adds to if it already
    // exists.
    file.setValue(kFolder, QStringLiteral("Prefix String"), s.FilePrefix);

    // False when the file could not be written; the earlier file then stays.
    return file.save(path);
}

}  // namespace vt27
