#pragma once
// The communication log: every command and reply, with a millisecond time
// stamp, appended to one file per run ("VT-27_yyyymmddhhnnss.log", named at the
// first entry). Level 0 logs nothing; 1 commands, replies and download errors;
// 2 also every block of a successful download.

#include <QString>

namespace vt27 {

class Clock;
struct Settings;

class CommLog {
public:
    // Level and folder are read from the settings at every entry (CommandLog,
    // LogFolder); the settings object must outlive the log.
    CommLog(const Settings &settings, const Clock &clock);

    int level() const;

    // Appends LogTimestamp() followed by the text, adding no line end. A
    // missing log folder falls back to the program's folder. An entry that
    // cannot be written is dropped: the log never stops an exchange.
    void WriteLog(const QString &text);

    // "hh:nn:ss mmm " of the local time.
    QString LogTimestamp() const;

    // The file of this run; empty until the first entry.
    QString CurrentLogFile() const { return m_currentFile; }

private:
    const Settings &m_settings;
    const Clock &m_clock;
    QString m_currentFile;
};

}  // namespace vt27
