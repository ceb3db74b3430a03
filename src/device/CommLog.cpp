/*
 * Writes communication log entries. Each entry opens the run's file in append mode, writes the
 * time stamp and text as UTF-8, and closes the file again, so nothing stays open between entries.
 * The file name comes from the clock at the first entry and is reused for the rest of the run.
 */
#include "device/CommLog.h"

#include "common/Conventions.h"
#include "device/Clock.h"
#include "settings/Settings.h"
#include "common/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vt27 {

CommLog::CommLog(const Settings &settings, const Clock &clock) : m_settings(settings), m_clock(clock) {}

int CommLog::level() const
{
    return m_settings.CommandLog;
}

QString CommLog::LogTimestamp() const
{
    const QTime t = m_clock.now().time();
    return FormatTimeFixed(t) + u' ' + FormatZeroPadded(t.msec(), 3) + u' ';
}

void CommLog::WriteLog(const QString &text)
{
    if (level() == 0)
        return;
    // The name is empty before the first entry and so does not end in "log"; once built, the name
    // is never rebuilt.
    if (!m_currentFile.endsWith(QStringLiteral("log"))) {
        QString folder = m_settings.LogFolder;
        // The folder is checked only when the name is built, so a folder that disappears later
        // makes entries fail to open and be dropped.
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = ProgramFolder();
        m_currentFile = JoinPath(folder, QStringLiteral("VT-27_") + FormatStamp(m_clock.now())
                                             + QStringLiteral(".log"));
    }
    QFile file(m_currentFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((LogTimestamp() + text).toUtf8());
    file.close();
}

}  // namespace vt27
