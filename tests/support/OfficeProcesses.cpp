/*
 * Finds processes by scanning /proc for numeric entries whose command line contains a byte string.
 * It narrows that to office processes by the private-profile marker that holds an owner's process
 * id, polls until they are gone, and freezes them with SIGSTOP. It also writes a shell wrapper
 * that freezes its own process group once a trigger file appears.
 */
#include "support/OfficeProcesses.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>

namespace vt27::test {

QList<qint64> ProcessesWith(const QString &needle)
{
    QList<qint64> found;
    const QByteArray bytes = needle.toLocal8Bit();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // The command line is read as raw bytes, with arguments separated by NUL bytes, so the
        // needle is matched against bytes; an entry that cannot be opened is skipped.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(bytes))
            found << pid;
    }
    return found;
}

QList<qint64> OfficesOf(qint64 owner)
{
    return ProcessesWith(QStringLiteral("/vt27-office-%1-").arg(owner));
}

bool OfficesGoneWithin(qint64 owner, int ms)
{
    // Checks before sleeping, so an ms of 0 still checks once; in 100 ms steps an ms of 250 gives
    // its last check at about 300 ms before returning false.
    for (int waited = 0;; waited += 100) {
        if (OfficesOf(owner).isEmpty())
            return true;
        if (waited >= ms)
            return false;
        QThread::msleep(100);
    }
}

void StopOfficesOf(qint64 owner)
{
    for (qint64 pid : OfficesOf(owner))
        ::kill(pid_t(pid), SIGSTOP);
}

QString WriteStoppingOffice(const QString &folder, const QString &trigger)
{
    const QString path = QDir(folder).filePath(QStringLiteral("office-stops"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write(QStringLiteral("#!/bin/sh\n"
                                "( while [ ! -e '%1' ]; do sleep 0.05; done; kill -STOP 0 ) &\n"
                                "exec /usr/lib/libreoffice/program/soffice \"$@\"\n")
                     .arg(trigger)
                     .toLocal8Bit());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace vt27::test
