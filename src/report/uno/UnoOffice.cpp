/*
 * Starts a headless office with a private temporary profile and a pipe name unique to this start,
 * connects to it through the UNO URL resolver, and later stops it. Start first stops any earlier
 * office, bootstraps the local UNO context, ends leftover offices, and prepares the lifeline and
 * profile. It then launches the process and polls the pipe until it connects, the time runs out or
 * the office exits. Stop asks the desktop to terminate, kills the process group when needed, and
 * then drops the lifeline and the profile. m_pid is atomic because Kill reads it from a thread
 * other than the one that calls Start and Stop.
 */
#include "UnoOffice.h"
#include "UnoUtil.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/ustring.hxx>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace vt27::uno {

using rtl::OUString;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

namespace {

// The local end of the bridge, made once per process. URE_BOOTSTRAP points
// the bootstrap at the installed office instead of this plugin's folder.
Reference<css::uno::XComponentContext> LocalContext(QString *error)
{
    // Static: once bootstrapped, the context serves every later Start; a failed bootstrap leaves
    // it null, so the next call tries again.
    static Reference<css::uno::XComponentContext> context;
    if (context.is())
        return context;
    // A URE_BOOTSTRAP already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("URE_BOOTSTRAP"))
        qputenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" VT27_OFFICE_PROGRAM_DIR "/fundamentalrc");
    try {
        context = cppu::defaultBootstrap_InitialComponentContext();
    } catch (const css::uno::Exception &e) {
        *error = QStringLiteral("UNO bootstrap failed: ") + Q(e.Message);
    } catch (...) {
        *error = QStringLiteral("UNO bootstrap failed");
    }
    // Null when the bootstrap threw, with *error set.
    return context;
}

// The bridge writes to the office's pipe; when the office quits or dies
// first, that write must fail with an error the bridge turns into an
// exception, not end this process by SIGPIPE. A handler the host program
// set on purpose is left alone.
void IgnoreBrokenPipes()
{
    struct sigaction current {};
    // Only the default action is replaced; an installed handler or an existing SIG_IGN stays.
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

QString DefaultOfficeProgram()
{
    // A non-empty VT27_OFFICE takes precedence over the built-in office folder.
    const QString env = qEnvironmentVariable("VT27_OFFICE");
    if (!env.isEmpty())
        return env;
    return QStringLiteral(VT27_OFFICE_PROGRAM_DIR "/soffice");
}

UnoOffice::UnoOffice() = default;

UnoOffice::~UnoOffice()
{
    Stop(5000);
}

bool UnoOffice::Start(const QString &program, int timeoutMs, QString *error)
{
    // A second Start ends the previous office first, so one object never holds two offices.
    Stop(5000);
    const QString exe = program.isEmpty() ? DefaultOfficeProgram() : program;
    if (!QFileInfo(exe).isExecutable()) {
        *error = QStringLiteral("no office at %1").arg(exe);
        return false;
    }
    IgnoreBrokenPipes();
    const Reference<css::uno::XComponentContext> local = LocalContext(error);
    if (!local.is())
        return false;

    // Runs before this run's own profile exists, so only profiles and offices of ended runs are
    // removed.
    EndLeftoverOffices();
    if (!m_lifeline.Prepare(error))
        return false;
    // The folder name carries this process's id and start stamp, by which a later run's
    // EndLeftoverOffices recognises it.
    m_profile = std::make_unique<QTemporaryDir>(OwnProfileFolderPattern());
    if (!m_profile->isValid()) {
        *error = QStringLiteral("no temporary folder for the office profile");
        return false;
    }
    // The process id plus the current milliseconds gives, for example, "vt27_4242_<ms>", distinct
    // for each start.
    const QString pipe = QStringLiteral("vt27_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch());
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(exe);
    m_process->setArguments({QStringLiteral("--headless"), QStringLiteral("--invisible"),
                             QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                             QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                             QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(m_profile->path()).toString(QUrl::FullyEncoded),
                             QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe)});
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // Its own process group: the launcher forks the real office, and a kill
    // must reach both.
    m_process->setChildProcessModifier([lifeline = &m_lifeline] { lifeline->InChild(); });
    m_process->start();
    // On a failed launch the lifeline is released; the profile folder remains until the next Stop.
    if (!m_process->waitForStarted(timeoutMs)) {
        *error = QStringLiteral("the office did not start: ") + m_process->errorString();
        m_process.reset();
        m_lifeline.Release();
        return false;
    }
    // Stored before Started so that Kill can reach the group during the connection loop.
    m_pid = m_process->processId();
    m_lifeline.Started(m_pid);

    QElapsedTimer clock;
    clock.start();
    const OUString url = U(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe));
    try {
        const Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local);
        for (;;) {
            // waitForFinished(0) lets QProcess notice an exit it has not yet processed, so a
            // crashed office ends the loop at once.
            if (m_process->state() == QProcess::NotRunning || m_process->waitForFinished(0)) {
                *error = QStringLiteral("the office ended during start-up");
                break;
            }
            try {
                // A NoConnectException only means the pipe is not accepting yet; it is retried
                // every 100 ms until timeoutMs, counted from the launch, has passed.
                m_remote.set(resolver->resolve(url), UNO_QUERY_THROW);
                return true;
            } catch (const css::connection::NoConnectException &) {
            }
            if (clock.elapsed() > timeoutMs) {
                *error = QStringLiteral("the office did not answer within %1 ms").arg(timeoutMs);
                break;
            }
            QThread::msleep(100);
        }
    } catch (const css::uno::Exception &e) {
        *error = QStringLiteral("connecting to the office failed: ") + Q(e.Message);
    }
    // Every failure after the launch goes through Stop, which kills the group and removes the
    // profile.
    Stop(2000);
    return false;
}

bool UnoOffice::Alive() const
{
    // An office that has exited but not yet been reaped also counts as dead here.
    return m_process && m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(0);
}

qint64 UnoOffice::ProcessId() const
{
    // 0 once the process has ended, even though m_pid still holds the old id.
    return Alive() ? m_pid.load() : 0;
}

void UnoOffice::Kill() const
{
    const qint64 pid = m_pid;
    // A negative id signals the whole process group that the launcher leads, so the office it
    // forked is killed too.
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

void UnoOffice::Stop(int timeoutMs)
{
    if (m_remote.is()) {
        try {
            const Reference<css::frame::XDesktop2> desktop = css::frame::Desktop::create(m_remote);
            desktop->terminate();
        } catch (...) {
            // A bridge that goes down while the office quits throws; so does a dead one.
        }
        m_remote.clear();
    }
    if (m_process) {
        // With timeoutMs 0 an office still running is killed at once.
        if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(timeoutMs)) {
            Kill();
            // Gives the killed launcher up to 3 s to be reaped.
            m_process->waitForFinished(3000);
        } else {
            // The launcher has gone; make sure no office child of it lingers.
            Kill();
        }
        m_process.reset();
        // Zero keeps a later Kill from signalling a group id the system may have reused.
        m_pid = 0;
    }
    // Only after the process has gone: closing the write end lets the guardian kill whatever is
    // left of the group, and the profile is then removed.
    m_lifeline.Release();
    m_profile.reset();
}

}  // namespace vt27::uno
