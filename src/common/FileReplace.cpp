#include "common/FileReplace.h"

#include "common/StalePartFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QCoreApplication>
#include <atomic>
#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vt27 {

namespace {

#ifdef Q_OS_WIN
std::filesystem::path nativePath(const QString &path) { return std::filesystem::path(path.toStdWString()); }
#endif

// Pushes the file's written bytes from the system's cache to the disk; false
// when the system reports that they did not all get there.
bool syncToDisk(QFileDevice &file)
{
#ifdef Q_OS_WIN
    Q_UNUSED(file);
    return true;   // commit() flushes the file's buffers itself
#else
    const int fd = file.handle();
    if (fd < 0)
        return false;
    for (;;) {
#ifdef Q_OS_LINUX
        const int result = ::fdatasync(fd);
#else
        const int result = ::fsync(fd);
#endif
        if (result == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
#endif
}

bool replaceDurably(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile::commit() renames even when its own last flush failed (a full
    // disk): every byte is pushed out and synced here, while cancelling still
    // keeps the old file.
    if (file.write(bytes) != bytes.size() || !file.flush() || !syncToDisk(file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

#ifndef Q_OS_WIN

// The Convert command replaces a file per record: plain system calls keep the
// cost beside the rename to one look at the old file, the new file's open,
// write and close (QFile and QFileInfo add several checks per file).
bool replaceQuickly(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return false;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    const QByteArray name = slash < 0 ? target : target.mid(slash + 1);
    // A new file of a name no one else uses (the process id and a counter),
    // created exclusively beside the old one.
    static const long pid = long(::getpid());
    static std::atomic<unsigned> counter{0};
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + '.' + name + '.' + QByteArray::number(qlonglong(pid)) + '-'
                    + QByteArray::number(counter++) + ".part";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;   // not a name clash: the folder cannot be written
    }
    if (fd < 0)
        return false;
    bool written = true;
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            written = false;
    }
    // A new file gets the process's default permissions; give it the old
    // file's when they differ (each change costs the file system a write).
    if (written && exists) {
        static std::atomic<int> defaultMode{-1};
        if (defaultMode.load() < 0) {
            struct stat created {};
            if (::fstat(fd, &created) == 0)
                defaultMode = int(created.st_mode & 07777);
        }
        const int oldMode = int(old.st_mode & 07777);
        if (oldMode != defaultMode.load())
            written = ::fchmod(fd, mode_t(oldMode)) == 0;
    }
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

#endif

}  // namespace

bool ReplaceFile(const QString &path, const QByteArray &bytes, bool durable)
{
    RemoveStalePartFilesOnce(QFileInfo(path).absolutePath());
    if (durable)
        return replaceDurably(path, bytes);
#ifndef Q_OS_WIN
    return replaceQuickly(path, bytes);
#else
    const QFileInfo target(path);   // one look at the old file
    if (target.isDir())
        return false;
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
        if (target.exists() && target.permissions() != QFileInfo(temporary).permissions())
            QFile::setPermissions(temporary, target.permissions());
        std::filesystem::rename(nativePath(temporary), nativePath(path), error);
    }
    if (!written || error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
#endif
}

}  // namespace vt27
