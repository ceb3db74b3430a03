#pragma once
// A small file system of a test's own (tmpfs) that can be filled up, to run
// writers into a full disk. Mounting needs root; a test skips without it:
//     TinyDisk disk;
//     if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
// The file system is unmounted when the object goes, whether the test passed
// or failed.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vt27::test {

class TinyDisk {
public:
    explicit TinyDisk(qint64 sizeBytes = 512 * 1024);
    ~TinyDisk();
    TinyDisk(const TinyDisk &) = delete;
    TinyDisk &operator=(const TinyDisk &) = delete;

    bool mounted() const { return m_mounted; }
    // Why the file system could not be mounted.
    QString why() const { return m_why; }
    QString path() const { return m_mountPoint.path(); }
    QString file(const QString &name) const { return m_mountPoint.filePath(name); }

    // Takes all the free space with a filler file, then gives `leaveFree`
    // bytes of it back (whole pages of 4096 bytes on tmpfs). False when the
    // filler could not be made.
    bool fill(qint64 leaveFree = 0);
    // Removes the filler: the space is free again.
    void empty();
    // Remounts the file system read-only: no write succeeds, not even root's.
    bool makeReadOnly();

    // Writes a file as it is; reads one back (empty when it is missing).
    bool write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;
    // The names in the folder (hidden ones too) except the filler.
    QStringList names(const QString &folder = {}) const;

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    QString m_why;
};

// Bytes of a given size that are easy to tell apart from any other content.
QByteArray Pattern(const char *tag, qsizetype size);

}  // namespace vt27::test
