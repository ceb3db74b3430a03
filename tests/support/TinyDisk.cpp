/*
 * Mounts a tmpfs of a given size on a temporary folder, and offers filling it, freeing it,
 * remounting it read-only, and writing and reading files inside it. The constructor leaves
 * m_mounted false and a reason in m_why when it cannot mount. Outside Linux nothing is mounted,
 * and fill and makeReadOnly return false. The filler file is left out of names, so tests see only
 * their own files.
 */
#include "support/TinyDisk.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace vt27::test {

namespace {
// The file that fill creates; names hides it and empty removes it.
const QString kFiller = QStringLiteral(".filler");
}

TinyDisk::TinyDisk(qint64 sizeBytes)
{
#ifdef Q_OS_LINUX
    if (!m_mountPoint.isValid()) {
        m_why = QStringLiteral("no folder to mount on");
        return;
    }
    // Checked before mounting, so a run without root gets a clear reason instead of a mount error.
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting a small file system needs root");
        return;
    }
    // size caps the file system (524288 bytes by default); mode=0777 lets any user write to its
    // root.
    const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0777";
    const QByteArray target = QFile::encodeName(path());
    if (::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_why = QStringLiteral("mount failed: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
#else
    Q_UNUSED(sizeBytes);
    m_why = QStringLiteral("needs Linux");
#endif
}

TinyDisk::~TinyDisk()
{
#ifdef Q_OS_LINUX
    // The QTemporaryDir member is destroyed after this body, so unmounting here comes before its
    // folder is removed.
    if (!m_mounted)
        return;
    const QByteArray target = QFile::encodeName(path());
    // A file still open somewhere keeps the file system busy: then it goes
    // when the last user lets go.
    if (::umount2(target.constData(), 0) != 0)
        ::umount2(target.constData(), MNT_DETACH);
#endif
}

bool TinyDisk::fill(qint64 leaveFree)
{
#ifdef Q_OS_LINUX
    const QByteArray filler = QFile::encodeName(file(kFiller));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray chunk(4096, 'f');
    // Appends 4096-byte chunks until a write fails.
    while (::write(fd, chunk.constData(), size_t(chunk.size())) > 0) {
    }
    // errno is read right after the failing write, before lseek or ftruncate can change it.
    const bool full = errno == ENOSPC;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // Shrinking the filler by leaveFree gives that space back: a size of 520000 with leaveFree
    // 8192 truncates to 511808, and a leaveFree above the size truncates to 0.
    const bool ok = full && size >= 0 && ::ftruncate(fd, std::max<off_t>(0, size - off_t(leaveFree))) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(leaveFree);
    return false;
#endif
}

void TinyDisk::empty()
{
    QFile::remove(file(kFiller));
}

bool TinyDisk::makeReadOnly()
{
#ifdef Q_OS_LINUX
    const QByteArray target = QFile::encodeName(path());
    // m_mounted is tested first, so only a file system this object mounted is remounted.
    return m_mounted && ::mount("tmpfs", target.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
#else
    return false;
#endif
}

bool TinyDisk::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    // True only when open, the whole write and the flush all succeed, so a full disk shows as
    // false.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

QByteArray TinyDisk::read(const QString &name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList TinyDisk::names(const QString &folder) const
{
    // An empty folder means the mount point itself; names come sorted by name.
    QStringList list = QDir(folder.isEmpty() ? path() : file(folder))
                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    list.removeAll(kFiller);
    return list;
}

QByteArray Pattern(const char *tag, qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size);
    // Lines of tag, space, line number and CR LF are added until size is reached, then cut to
    // exactly size bytes: tag "a" with size 10 gives "a 0\r\na 1\r\n".
    for (int line = 0; bytes.size() < size; ++line)
        bytes += QByteArray(tag) + ' ' + QByteArray::number(line) + "\r\n";
    bytes.truncate(size);
    return bytes;
}

}  // namespace vt27::test
