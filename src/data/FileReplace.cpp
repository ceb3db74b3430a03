#include "data/FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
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
    const QFileInfo target(path);
    if (target.isDir())
        return false;
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(true);
    if (!file.open())
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    // A temporary file is private to its owner; give the new file the old
    // one's permissions, or those of an ordinary new file.
    file.setPermissions(target.exists() ? QFile::permissions(path)
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                              | QFile::ReadGroup | QFile::ReadOther);
    file.close();
    std::error_code error;
    std::filesystem::rename(nativePath(file.fileName()), nativePath(path), error);
    if (error)
        return false;
    file.setAutoRemove(false);
    return true;
}

}  // namespace vt27
