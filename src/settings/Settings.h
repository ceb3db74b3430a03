#pragma once
// The in-memory settings of the program, read from VT27.INI in the program's
// folder at start-up and written back after changes and at shutdown.

#include "common/AppTables.h"

#include <QString>
#include <cstdint>

namespace vt27 {

class ProfileFile;

struct Settings {
    // [Communication]
    std::int16_t PortNumber = 1;
    QString PortName;             // a device path; wins over PortNumber when set
    // [Folder]
    QString DataFolder;
    QString ConvertedFolder;
    QString CsvExtension = QStringLiteral("CSV");
    QString LogoFile;
    bool UseBuiltInLogo = true;
    QString FilePrefix;
    QString LogFolder;
    // [Auto Measurement]
    std::int16_t AutoMode = 0;
    QString StartTime;            // times of day as text ("hh:nn:ss" when the dialog wrote them)
    QString EndTime;
    QString IntervalTime;
    // [Color]
    CurveColourTable CurveColors{};
    // [Parameter]
    std::int16_t AutoCsv = 1;
    std::int16_t UseSensorUnit = 1;
    std::int16_t ManualRange = 0;
    QString VoltageRangeText = QStringLiteral("1000");
    QString CurrentRangeText = QStringLiteral("30");
    std::int16_t CommandLog = 0;
};

// The settings file's path: the program folder followed by VT27.INI.
QString SettingsFilePath(const QString &programFolder);

// Reads every setting (defaults for missing keys), replaces folders that do
// not exist by the program folder, then writes the file back. Leaves the
// process's current directory at the last folder it could change to (the
// temporary data file is written there). Returns the result of the save.
// A file that exists but cannot be read (no text) gives the defaults and is
// left as it is, here and by every later save; fileIgnored tells.
bool LoadSettings(Settings &settings, const QString &programFolder, bool *fileIgnored = nullptr);

// The curve colours of the settings file as LoadSettings reads them, without
// touching the file or the current directory (the command-line tool).
CurveColourTable ReadCurveColors(const QString &programFolder);
// Only the reading step of LoadSettings: folders are taken as they stand.
void ReadSettings(const ProfileFile &file, const QString &programFolder, Settings &settings);

// Writes the persisted keys in their order; Logo, CMD Log and Log never. Other
// sections, keys and comments of the file are kept. Returns false when the
// file could not be written (it is then left as it was).
bool SaveSettings(const Settings &settings, const QString &programFolder);

// The time texts the settings start from: 06:00:00, 18:00:00 and 00:10:00 in
// the system's time format.
QString DefaultStartTimeText();
QString DefaultEndTimeText();
QString DefaultIntervalText();

}  // namespace vt27
