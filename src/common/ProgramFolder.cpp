/*
 * Resolves the program folder in a fixed order of precedence and joins names onto folders. The
 * explicit folder is a function-local static and stays empty until SetProgramFolder runs.
 */
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vt27 {
namespace {
QString &explicitFolder()
{
    static QString folder;
    return folder;
}
}  // namespace

void SetProgramFolder(const QString &folder) { explicitFolder() = QDir::cleanPath(QDir(folder).absolutePath()); }

QString ProgramFolder()
{
    if (!explicitFolder().isEmpty())
        return explicitFolder();
    const QString home = qEnvironmentVariable("VT27_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    // Before the application object exists its folder is unknown, so this step is skipped.
    if (QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (QFileInfo(exeDir).isWritable())
            return exeDir;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The data folder is created when missing; a failed mkpath still returns its path.
    QDir().mkpath(data);
    return data;
}

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + QDir::separator() + name;
}

}  // namespace vt27
