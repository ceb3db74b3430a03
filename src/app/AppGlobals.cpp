/*
 * Sets up and tears down the application's shared state and holds small helpers for the interface.
 * InitializeApplication fills AppGlobals in order, then scans the data folder. SingleInstance
 * guards one running copy per user with a lock file.
 */
#include "app/AppGlobals.h"

#include "device/DeviceLink.h"
#include "common/Language.h"
#include "common/UiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace vt27 {

void InitializeApplication(AppGlobals &g, const StartUpKeys &keys, const QString &programFolder)
{
    g.programFolder = programFolder;
    // The language is set before DefaultPrintSettings asks IsJapanese, and settings are loaded
    // before the rescan reads DataFolder.
    SetLanguageOffset(DetectLanguageOffset(keys.ctrlHeld));
    g.showTesterTab = TesterTabWanted(keys.shiftHeld);
    g.settings = Settings{};
    bool ignored = false;
    LoadSettings(g.settings, programFolder, &ignored);
    // Keeps the settings path only when LoadSettings sets the flag; otherwise it is empty.
    g.ignoredSettingsFile = ignored ? SettingsFilePath(programFolder) : QString();
    g.statusColors = kStatusColors;
    g.print = DefaultPrintSettings(IsJapanese());
    g.parameters = PvParameters{};
    RescanDataFolder(g);
}

void RescanDataFolder(AppGlobals &g)
{
    ScanDataFolder(g.settings.DataFolder, g.index, g.selection, &g.indexCache);
}

bool TesterTabWanted(bool shiftHeld)
{
    return shiftHeld || qEnvironmentVariable("VT27_TESTER") == QLatin1String("1");
}

SingleInstance::SingleInstance(const QString &lockPath) : m_lock(std::make_unique<QLockFile>(lockPath))
{
    // A stale time of 0 keeps the lock from being judged stale by its age.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::Acquire()
{
    if (m_lock->tryLock(0))
        return true;
    // A holder that died leaves its lock behind; QLockFile checks the process.
    return m_lock->removeStaleLockFile() && m_lock->tryLock(0);
}

QString SingleInstance::DefaultLockPath()
{
    // One copy per user: the temporary folder may be shared by every user.
    QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    // Removes characters a file name may not take; "a b" becomes "ab". With neither variable set,
    // the name has an empty user part.
    user.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")));
    return QDir::temp().filePath(QStringLiteral("vt27-application-%1.lock").arg(user));
}

int IsExistingFile(const QString &path)
{
    // Returns -1 for an empty or missing path, 0 for a folder and 1 for anything else.
    if (path.isEmpty())
        return -1;
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    return info.isDir() ? 0 : 1;
}

QString TrimAtNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

int SelectComboEntry(const QString &value, const QStringList &entries, int defaultIndex)
{
    const int found = int(entries.indexOf(value));
    if (found >= 0)
        return found;
    // Falls back to defaultIndex only when it is within range: with two entries, a default of 5
    // gives -1.
    return defaultIndex >= 0 && defaultIndex < entries.size() ? defaultIndex : -1;
}

QString ExtractResourceToTemporaryFile(const QString &resourcePath)
{
    QFile source(resourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = source.readAll();
    QTemporaryFile target(QDir::temp().filePath(QStringLiteral("tmpXXXXXX")));
    // The file outlives `target`, so the caller owns its deletion; any failure returns an empty
    // string, and a partly written file is removed.
    target.setAutoRemove(false);
    if (!target.open())
        return {};
    if (target.write(bytes) != bytes.size() || !target.flush()) {
        target.remove();
        return {};
    }
    target.close();
    return target.fileName();
}

std::optional<LogoPlacement> FitLogo(double boxLeft, double boxTop, double boxWidth, double boxHeight,
                                     QSizeF natural)
{
    if (natural.width() <= 0 || natural.height() <= 0)
        return std::nullopt;
    // The smaller scale keeps both sides inside the box while keeping the aspect ratio; the logo
    // is then aligned to the box's top-right corner.
    const double f = std::min(boxWidth / natural.width(), boxHeight / natural.height());
    LogoPlacement p;
    p.width = natural.width() * f;
    p.height = f * natural.height();
    p.left = boxLeft + boxWidth - p.width;
    p.top = boxTop;
    return p;
}

bool ShutDownNeedsConfirmation(DeviceState state)
{
    return state == DeviceState::Measuring;
}

bool FinishShutDown(DeviceLink &link, const Settings &settings, const QString &programFolder)
{
    // The closing flag is set before the port closes, and settings are saved whether or not a port
    // was open.
    link.SetAppClosing(true);
    if (link.PortOpen())
        link.ClosePort();
    return SaveSettings(settings, programFolder);
}

}  // namespace vt27
