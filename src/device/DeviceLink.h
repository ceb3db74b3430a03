#pragma once
// The command exchange with the instrument's Main Unit: one command at a time,
// strictly command then reply, on the caller's thread. A command is a text line
// ended by CR LF; a reply a comma-separated line whose fields are kept untrimmed
// in ReplyFields (the last one keeps the CR LF and whatever followed it).
//
// Text on the line is byte-for-byte Latin-1: each character of a command is
// one byte, each received byte one character.
//
// Failures: SendCommand and ReadInput throw PortError when the port is closed
// or fails; ReceiveReply never throws (result 0). See PortError.h.

#include "device/Clock.h"
#include "device/CommLog.h"
#include "device/DeviceState.h"
#include "device/PortError.h"
#include "device/SerialPort.h"

#include <QString>
#include <array>

namespace vt27 {

struct Settings;

// Results of ReceiveReply.
constexpr int kReplyOk = 1;        // field 0 is exactly "OK" (also a timed-out partial "OK...")
constexpr int kReplyOther = -1;    // a complete line with any other first field ("NG", "V", "B", ...)
constexpr int kReplyNone = 0;      // nothing usable: silence, timeout, closing, > 33 fields, port failure

constexpr int kReplyFieldCount = 33;
using ReplyFieldArray = std::array<QString, kReplyFieldCount>;

constexpr int kReplyTimeoutSeconds = 20;
constexpr int kCommandPauseMs = 100;       // after every command, no events processed
constexpr int kSendAndWaitPauseMs = 500;

class DeviceLink {
public:
    // Every part must outlive the link. The settings give the port (Port Name
    // or Port Number) at each OpenPort; the log reads its own settings.
    DeviceLink(SerialPort &port, Clock &clock, EventPump &pump, CommLog &log, const Settings &settings);

    // Closes the port when open, then opens it with the port of the settings.
    // Every error is ignored: a port that cannot be opened stays closed.
    void OpenPort();
    // Closes the port (shutdown); errors ignored.
    void ClosePort();
    bool PortOpen() const;

    // Logs "C " + command + CR LF, discards stale input and unsent output, sends
    // the line one character at a time (each when the output has drained,
    // pumping events meanwhile), then pauses 100 ms. Throws PortError.
    void SendCommand(const QString &command);

    // The number of characters waiting; when not 0, `text` receives them all
    // and they leave the receive buffer. Throws PortError.
    int ReadInput(QString &text);

    // Waits up to 20 s (from the call; arriving characters do not extend it)
    // for a line end, then fills ReplyFields. Returns kReplyOk, kReplyOther or
    // kReplyNone. Logs "R " + the collected text.
    int ReceiveReply();

    // SendCommand, a 0.5 s pause on the seconds-since-midnight clock (ended
    // early when that clock goes backwards at midnight), then ReceiveReply.
    // Callers look at ReplyFields. Throws PortError from SendCommand.
    void SendAndWait(const QString &command);

    // Fields of the last reply, slots 0..32, untrimmed; empty slots stay empty.
    const ReplyFieldArray &ReplyFields() const { return m_fields; }

    // A pause that processes no events.
    void WaitMilliseconds(qint64 ms);
    // A start mark for ElapsedSeconds (the monotonic clock, milliseconds).
    qint64 Now() const;
    // True when at least `seconds` have passed since `start` (from Now()).
    bool ElapsedSeconds(qint64 start, double seconds) const;

    // Set at shutdown; every receive loop ends at its next pass.
    bool AppClosing() const { return m_appClosing; }
    void SetAppClosing(bool closing) { m_appClosing = closing; }

    DeviceState State() const { return m_state; }
    void SetState(DeviceState state) { m_state = state; }

    // True after a version reading gave a non-zero Main Unit version; cleared
    // by a failed Connect.
    bool VersionsKnown() const { return m_versionsKnown; }
    void SetVersionsKnown(bool known) { m_versionsKnown = known; }

    SerialPort &Port() { return m_port; }
    Clock &GetClock() { return m_clock; }
    EventPump &Pump() { return m_pump; }
    CommLog &Log() { return m_log; }
    const Settings &GetSettings() const { return m_settings; }

private:
    SerialPort &m_port;
    Clock &m_clock;
    EventPump &m_pump;
    CommLog &m_log;
    const Settings &m_settings;
    ReplyFieldArray m_fields;
    bool m_appClosing = false;
    bool m_versionsKnown = false;
    DeviceState m_state = DeviceState::Stopping;
};

}  // namespace vt27
