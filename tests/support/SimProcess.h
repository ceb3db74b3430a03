#pragma once
// Runs vt27-sim for a test and hands out the path of its pseudo-terminal.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace vt27::test {

// Upper bound for anything a test awaits from the simulator or the line. Only
// a failing run waits it out; on a loaded CI machine (two test programs on
// two cores) a start-up or a hang-up can take seconds.
constexpr int kSimPatienceMs = 30000;

class SimProcess {
public:
    ~SimProcess() { stop(); }

    static QString program()
    {
        const QString dir = qEnvironmentVariableIsSet("VT27_BIN_DIR") ? qEnvironmentVariable("VT27_BIN_DIR")
                                                                      : QStringLiteral(VT27_BIN_DIR);
        return QDir(dir).filePath(QStringLiteral("vt27-sim"));
    }

    // Starts the simulator and waits for the first path it prints. Returns
    // false (with the reason in error()) when it does not come up.
    bool start(const QStringList &arguments)
    {
        m_process.setProgram(program());
        m_process.setArguments(arguments);
        m_process.start();
        if (!m_process.waitForStarted(kSimPatienceMs)) {
            m_error = m_process.errorString();
            return false;
        }
        m_path = nextPath(kSimPatienceMs);
        if (m_path.isEmpty())
            m_error = QStringLiteral("no path printed; stderr: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
        return !m_path.isEmpty();
    }

    // The next path line (after a dropped line the simulator prints its new
    // terminal); empty after the timeout.
    QString nextPath(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && timer.elapsed() < timeoutMs)
            m_process.waitForReadyRead(50);
        if (!m_process.canReadLine())
            return {};
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    QString path() const { return m_path; }
    QString error() const { return m_error; }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QString m_path;
    QString m_error;
};

}  // namespace vt27::test
