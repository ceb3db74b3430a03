/*
 * Identifies a process by its id plus its start time and tests whether an id is in use. Windows
 * reads the creation time and uses it for both; other systems read /proc and send a null signal.
 */
#include "common/ProcessIdentity.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace vt27 {

quint64 ProcessStartStamp(qint64 pid)
{
    if (pid <= 0)
        return 0;
#ifdef Q_OS_WIN
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    DWORD code = 0;
    quint64 stamp = 0;
    // An exited process can still be opened while handles to it remain, so the creation time
    // counts only when the exit code reads STILL_ACTIVE.
    if (::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE
        && ::GetProcessTimes(process, &created, &exited, &kernel, &user))
        stamp = (quint64(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    ::CloseHandle(process);
    return stamp;
#else
    // Field 22 of /proc/PID/stat, counted after the command name, which
    // may itself hold blanks and parentheses.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The last parenthesis closes the command name, whatever the name itself holds.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3 (the state); a zombie has ended.
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return 0;
    return fields[19].toULongLong();
#endif
}

bool ProcessRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    return ProcessStartStamp(pid) != 0;
#else
    // EPERM means the id exists but belongs to a process this one may not signal.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

}  // namespace vt27
