#include "data/FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QCoreApplication>
#include <atomic>
#include <filesystem>
#include <system_error>

namespace vt27 {

namespace {

std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

bool replaceDurably(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

bool ReplaceFile(const QString &path, const QByteArray &bytes, bool durable)
{
    if (durable)
        return replaceDurably(path, bytes);
    const QFileInfo target(path);   // one look at the old file
    if (target.isDir())
        return false;
    // A new file of a name no one else uses (the process id and a counter),
    // created exclusively beside the old one.
    static std::atomic<unsigned> counter{0};
    QFile file;
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.setFileName(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                         + QStringLiteral(".%1-%2.part").arg(QCoreApplication::applicationPid()).arg(counter++));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!QFileInfo::exists(file.fileName()))
            return false;   // not a name clash: the folder cannot be written
    }
    if (!file.isOpen())
        return false;
    const QString temporary = file.fileName();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    std::error_code error;
    if (written) {
        // A new file gets the process's default permissions; give it the old
        // file's when they differ (each change costs the file system a write).
        static std::atomic<int> defaultPermissions{-1};
        if (defaultPermissions.load() < 0)
            defaultPermissions = int(QFileInfo(temporary).permissions());
        if (target.exists() && int(target.permissions()) != defaultPermissions.load())
            QFile::setPermissions(temporary, target.permissions());
        std::filesystem::rename(nativePath(temporary), nativePath(path), error);
    }
    if (!written || error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

}  // namespace vt27
