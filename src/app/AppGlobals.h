#pragma once
// The application-wide values that start-up creates and the windows share,
// and the start-up and shutdown steps that need no window.

#include "data/DataIndex.h"
#include "data/DataIndexCache.h"
#include "data/MeasurementRecord.h"
#include "device/DeviceState.h"
#include "settings/PvParameters.h"
#include "settings/Settings.h"
#include "common/AppTables.h"

#include <QLockFile>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

namespace vt27 {

class DeviceLink;

struct AppGlobals {
    QString programFolder;
    bool showTesterTab = false;
    Settings settings;
    QString ignoredSettingsFile;   // a settings file start-up could not read

    std::array<Colour, 9> statusColors = kStatusColors;
    PrintSettings print;
    PvParameters parameters;
    DataIndex index;
    SelectionFlags selection;
    DataIndexCache indexCache;   // what the scans read, kept in the user's cache folder
    MeasurementRecord record;   // the current record
};

// The keys held at start-up (sampled by the caller).
struct StartUpKeys {
    bool ctrlHeld = false;
    bool shiftHeld = false;
};

// Start-up steps 2 to 10: language, tester tab, tables, settings file, status
// colours, print settings, PV parameters, data folder index.
void InitializeApplication(AppGlobals &globals, const StartUpKeys &keys, const QString &programFolder);

// Rebuilds the index of the data folder of the settings, through the cache.
void RescanDataFolder(AppGlobals &globals);

// Shift held, or VT27_TESTER=1 (the offscreen platform reports no keys).
bool TesterTabWanted(bool shiftHeld);

// One running copy per user: a lock file in the temporary folder. A lock whose
// holder died is taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString &lockPath = DefaultLockPath());
    // False when another copy holds the lock.
    bool Acquire();
    static QString DefaultLockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};

// 1 for an existing non-directory, 0 for a directory, -1 when unreadable.
int IsExistingFile(const QString &path);
// The text before its first NUL.
QString TrimAtNul(const QString &text);
// The index a drop-down list selects: the first entry equal to value, else
// defaultIndex (-1 when that is outside the list).
int SelectComboEntry(const QString &value, const QStringList &entries, int defaultIndex);

// Copies a resource into a new file "tmp*" in the temporary folder; empty on
// failure. The caller deletes the file.
QString ExtractResourceToTemporaryFile(const QString &resourcePath);

// Where a logo picture goes in its designed box: scaled to touch the box on
// one side, aspect kept, in the box's top right corner. Nothing for an empty
// picture.
struct LogoPlacement {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};
std::optional<LogoPlacement> FitLogo(double boxLeft, double boxTop, double boxWidth, double boxHeight,
                                     QSizeF natural);

// Shutdown: a confirmation is asked only while measuring.
bool ShutDownNeedsConfirmation(DeviceState state);
// Shutdown steps 2, 4 and 5: AppClosing, port closed, settings written.
// Returns the result of writing the settings file.
bool FinishShutDown(DeviceLink &link, const Settings &settings, const QString &programFolder);

}  // namespace vt27
