/*
 * Deletes temporary .part files left by writers that no longer run, reading each writer's id from
 * the file name. The Once variant scans a given folder at most once per run.
 */
#include "common/StalePartFiles.h"

#include "common/ProcessIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace vt27 {

int RemoveStalePartFiles(const QString &folder)
{
    // The names FileReplace gives its temporary files: "." NAME "." PID "-" N ".part".
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.(\\d+)-\\d+\\.part$"));
    const qint64 self = QCoreApplication::applicationPid();
    int removed = 0;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        // This process's own files may still be in use. A reused id also keeps a leftover until
        // that id is free.
        if (pid == self || ProcessRunning(pid))
            continue;
        if (QFile::remove(QDir(folder).filePath(name)))
            ++removed;
    }
    return removed;
}

void RemoveStalePartFilesOnce(const QString &folder)
{
    static QMutex mutex;
    static QSet<QString> seen;
    const QString key = QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).absoluteFilePath();
    {
        QMutexLocker lock(&mutex);
        if (seen.contains(key))
            return;
        // The key is marked before the scan, and the scan runs outside the lock, so a concurrent
        // call for the same folder returns without scanning twice.
        seen.insert(key);
    }
    RemoveStalePartFiles(key);
}

}  // namespace vt27
