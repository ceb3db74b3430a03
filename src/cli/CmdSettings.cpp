// vt27-tool settings: loads the settings as start-up does (creating and
// repairing VT27.INI in the program folder) and prints them as JSON.

#include "cli/CliCommand.h"
#include "settings/Settings.h"
#include "common/ProgramFolder.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <utility>
#include <vector>

namespace vt27::cli {
namespace {

QString jsonText(const QJsonValue &value)
{
    // QJsonDocument holds arrays and objects only: wrap and unwrap.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Keys in the order of the settings, which QJsonObject would sort.
QString settingsJson(const Settings &s)
{
    QJsonArray colours;
    for (Colour c : s.CurveColors)
        colours.append(c);
    const std::vector<std::pair<const char *, QJsonValue>> fields = {
        {"PortNumber", s.PortNumber},
        {"PortName", s.PortName},
        {"DataFolder", s.DataFolder},
        {"ConvertedFolder", s.ConvertedFolder},
        {"CsvExtension", s.CsvExtension},
        {"UseBuiltInLogo", s.UseBuiltInLogo},
        {"LogoFile", s.LogoFile},
        {"AutoMode", s.AutoMode},
        {"StartTime", s.StartTime},
        {"EndTime", s.EndTime},
        {"IntervalTime", s.IntervalTime},
        {"CurveColors", colours},
        {"AutoCsv", s.AutoCsv},
        {"UseSensorUnit", s.UseSensorUnit},
        {"ManualRange", s.ManualRange},
        {"VoltageRangeText", s.VoltageRangeText},
        {"CurrentRangeText", s.CurrentRangeText},
        {"FilePrefix", s.FilePrefix},
        {"CommandLog", s.CommandLog},
        {"LogFolder", s.LogFolder},
    };
    QString out = QStringLiteral("{\n");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out += QStringLiteral("  \"%1\": %2").arg(QString::fromLatin1(fields[i].first), jsonText(fields[i].second));
        out += i + 1 < fields.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
    }
    return out + QStringLiteral("}\n");
}

int runSettings(CliArgs &args)
{
    if (!args.positional().isEmpty())
        throw UsageError("takes no arguments");
    const QString home = ProgramFolder();
    if (!QFileInfo(home).isDir())
        throw CommandError(QStringLiteral("program folder %1 does not exist").arg(home).toStdString());

    Settings settings;
    const bool saved = LoadSettings(settings, home);
    PrintOut(settingsJson(settings));
    if (!saved) {
        PrintErr(QStringLiteral("vt27-tool settings: %1 could not be written\n").arg(SettingsFilePath(home)));
        return kExitError;
    }
    return kExitOk;
}

const Registration registration("settings", "settings [--home DIR]", runSettings);

}  // namespace
}  // namespace vt27::cli
