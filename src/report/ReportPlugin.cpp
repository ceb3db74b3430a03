/*
 * Finds the report plugin and the template on disk and loads a backend through the plugin's one
 * exported function. The plugin path is tried in a fixed order: a path set by SetReportPluginPath,
 * then the VT27_REPORT_PLUGIN variable, then the running program's folder when the file is there,
 * then ProgramBinFolder. The template is copied into the program folder only when it is missing
 * there.
 */
#include "report/ReportPlugin.h"

#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace vt27 {
namespace {
QString &explicitPluginPath()
{
    // Empty until SetReportPluginPath stores a non-empty path; storing an empty one brings the
    // search back.
    static QString path;
    return path;
}
}  // namespace

QString ProgramBinFolder()
{
    const QString env = qEnvironmentVariable("VT27_BIN_DIR");
    if (!env.isEmpty())
        return env;
    // Without a QCoreApplication there is no program folder, and the result is empty.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString ReportPluginPath()
{
    if (!explicitPluginPath().isEmpty())
        return explicitPluginPath();
    const QString env = qEnvironmentVariable("VT27_REPORT_PLUGIN");
    if (!env.isEmpty())
        return env;
    const QString beside = JoinPath(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(),
                                    QString::fromLatin1(kReportPluginFileName));
    if (QFileInfo::exists(beside))
        return beside;
    // This path is returned even when no file exists there.
    return JoinPath(ProgramBinFolder(), QString::fromLatin1(kReportPluginFileName));
}

void SetReportPluginPath(const QString &path) { explicitPluginPath() = path; }

std::unique_ptr<ReportBackend> LoadReportBackend(QString *error)
{
    const QString path = ReportPluginPath();
    // The library stays loaded for the life of the process: the office's
    // runtime keeps state that does not survive an unload.
    QLibrary library(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    // resolve loads the library itself. A missing file and a missing symbol both leave create null
    // and end in the same error, carrying QLibrary's reason.
    auto create = reinterpret_cast<CreateReportBackendFn>(library.resolve(kCreateReportBackendSymbol));
    if (!create) {
        if (error)
            *error = QStringLiteral("report plugin %1 not loaded: %2").arg(path, library.errorString());
        return nullptr;
    }
    // A null from create means the plugin refused kReportBackendInterfaceVersion.
    std::unique_ptr<ReportBackend> backend(create(kReportBackendInterfaceVersion));
    if (!backend && error)
        *error = QStringLiteral("report plugin %1 is of another version").arg(path);
    return backend;
}

QString EnsureReportTemplate(const QString &programFolder)
{
    const QString target = JoinPath(programFolder, QString::fromLatin1(kReportTemplateFileName));
    if (QFileInfo::exists(target))
        return target;
    QStringList sources;
    if (QCoreApplication::instance())
        sources << JoinPath(QCoreApplication::applicationDirPath(), QString::fromLatin1(kReportTemplateFileName));
    sources << JoinPath(ProgramBinFolder(), QString::fromLatin1(kReportTemplateFileName));
    for (const QString &source : sources) {
        // The first source that is a regular file and copies wins; a failed copy moves on to the
        // next source.
        if (QFileInfo(source).isFile() && QFile::copy(source, target)) {
            // The shipped copy may be read-only; the user's copy is theirs to edit.
            QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner);
            break;
        }
    }
    // The path is returned whether or not a copy succeeded.
    return target;
}

}  // namespace vt27
