#include "OfficeLifeline.h"

#include "common/ProcessIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vt27::uno {

namespace {

const QString kProfilePrefix = QStringLiteral("vt27-office-");

// "vt27-office-OWNERPID-OWNERSTART-XXXXXX": the owner and when it started.
bool ProfileOwnerGone(const QString &folderName)
{
    static const QRegularExpression pattern(QStringLiteral("^vt27-office-(\\d+)-(\\d+)-"));
    const QRegularExpressionMatch match = pattern.match(folderName);
    if (!match.hasMatch())
        return false;   // not one of ours, or of a version that did not name its owner
    const quint64 stamp = ProcessStartStamp(match.captured(1).toLongLong());
    return stamp == 0 || stamp != match.captured(2).toULongLong();
}

}  // namespace

QString OwnProfileFolderPattern()
{
    const qint64 self = QCoreApplication::applicationPid();
    return QDir::tempPath() + u'/' + kProfilePrefix
           + QStringLiteral("%1-%2-XXXXXX").arg(self).arg(ProcessStartStamp(self));
}

#ifdef Q_OS_WIN

// Untested: the job's last handle is this process's, so the system ends the
// office with it. The launcher should be created suspended and resumed after
// the assignment, or a child it starts at once escapes the job.
bool OfficeLifeline::Prepare(QString *error)
{
    Release();
    m_job = ::CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!m_job || !::SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        *error = QStringLiteral("no job object for the office");
        Release();
        return false;
    }
    return true;
}

void OfficeLifeline::InChild() const noexcept {}

void OfficeLifeline::Started(qint64 pid)
{
    HANDLE process = ::OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (process) {
        ::AssignProcessToJobObject(m_job, process);
        ::CloseHandle(process);
    }
}

void OfficeLifeline::Release()
{
    if (m_job)
        ::CloseHandle(m_job);
    m_job = nullptr;
}

int EndLeftoverOffices()
{
    return 0;   // a job object leaves none
}

#else

bool OfficeLifeline::Prepare(QString *error)
{
    Release();
    int ends[2];
    // Close-on-exec: no other program this one starts may keep the guardian waiting.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe for the office's guardian");
        return false;
    }
    m_read = ends[0];
    m_write = ends[1];
    return true;
}

void OfficeLifeline::InChild() const noexcept
{
    ::setpgid(0, 0);
    if (m_read < 0)
        return;
    if (::_Fork() != 0)
        return;   // the launcher (or no guardian when the fork failed); both ends close at exec
    // The guardian keeps nothing of this program but the reading end.
    if (m_read > 0)
        ::close_range(0, unsigned(m_read) - 1, 0);
    ::close_range(unsigned(m_read) + 1, ~0U, 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // An orphaned group with a stopped member gets SIGHUP: that must not end the guardian first.
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE})
        ::sigaction(signal, &ignore, nullptr);
    char byte;
    for (;;) {
        const ssize_t n = ::read(m_read, &byte, 1);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        break;   // end of file: the program ended or let the office go
    }
    ::kill(0, SIGKILL);
    ::_exit(0);
}

void OfficeLifeline::Started(qint64) {}

void OfficeLifeline::Release()
{
    for (int *fd : {&m_read, &m_write}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

int EndLeftoverOffices()
{
    // Offices by the private profile on their command line.
    QSet<pid_t> leftovers;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray cmdline = file.readAll();
        if (!cmdline.contains(kProfilePrefix.toLatin1()))
            continue;
        for (const QByteArray &arg : cmdline.split('\0')) {
            static const QByteArray option("-env:UserInstallation=");
            if (!arg.startsWith(option))
                continue;
            const QString profile = QUrl(QString::fromLocal8Bit(arg.mid(option.size()))).toLocalFile();
            if (ProfileOwnerGone(QDir(profile).dirName()))
                leftovers.insert(pid);
        }
    }
    for (const pid_t pid : std::as_const(leftovers)) {
        // The group as well when one of them leads it: its guardian and helpers.
        const pid_t group = ::getpgid(pid);
        if (group > 1 && leftovers.contains(group))
            ::kill(-group, SIGKILL);
        ::kill(pid, SIGKILL);
    }

    // Profiles of ended runs.
    QDir temp(QDir::tempPath());
    const QStringList profiles = temp.entryList({kProfilePrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : profiles) {
        if (ProfileOwnerGone(name))
            QDir(temp.filePath(name)).removeRecursively();
    }
    return int(leftovers.size());
}

#endif

}  // namespace vt27::uno
