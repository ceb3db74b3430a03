/*
 * Carries commands and replies over the serial port for all operations. SendCommand logs the line
 * and writes it one character at a time, waiting for each to drain. ReceiveReply collects input
 * until a line end or the time limit and splits it into the shared field array that ReplyFields
 * exposes. SendAndWait pauses between the two. Every wait uses the injected Clock and EventPump,
 * so tests drive time without sleeping. OpenPort and ClosePort swallow port errors, while a
 * stalled output throws PortError to the caller.
 */
#include "device/DeviceLink.h"

#include "settings/Settings.h"

namespace vt27 {

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
// With no flow control a character leaves at once; an output that does not
// drain for this long means a dead port, not a slow one.
constexpr qint64 kOutputStallMs = kReplyTimeoutSeconds * 1000;
}  // namespace

DeviceLink::DeviceLink(SerialPort &port, Clock &clock, EventPump &pump, CommLog &log, const Settings &settings)
    : m_port(port), m_clock(clock), m_pump(pump), m_log(log), m_settings(settings)
{
}

void DeviceLink::OpenPort()
{
    // Closing first lets the port open again under the name now in the settings; OpenPort swallows
    // both failures, so callers check PortOpen afterwards.
    try {
        if (m_port.isOpen())
            m_port.close();
    } catch (const PortError &) {
    }
    try {
        m_port.open(PortNameFromSettings(m_settings));
    } catch (const PortError &) {
    }
}

void DeviceLink::ClosePort()
{
    try {
        m_port.close();
    } catch (const PortError &) {
    }
}

bool DeviceLink::PortOpen() const
{
    return m_port.isOpen();
}

void DeviceLink::SendCommand(const QString &command)
{
    // Example: "J,1" goes out as five bytes, J , 1 CR LF, and is logged with its line end.
    const QString line = command + kLineEnd;
    m_log.WriteLog(QStringLiteral("C ") + line);
    m_port.clear();
    const QByteArray bytes = line.toLatin1();
    qsizetype next = 0;
    qint64 lastProgress = m_clock.monotonicMs();
    while (next < bytes.size()) {
        m_pump.pump();
        // A byte is written only when nothing is waiting, so at most one character is queued, and
        // the stall timer restarts with each byte.
        if (m_port.bytesToWrite() == 0) {
            m_port.write(bytes.mid(next, 1));
            ++next;
            lastProgress = m_clock.monotonicMs();
        } else if (m_clock.monotonicMs() - lastProgress >= kOutputStallMs) {
            throw PortError("output does not drain");
        }
    }
    // After the last byte the fixed command pause passes without pumping events.
    WaitMilliseconds(kCommandPauseMs);
}

int DeviceLink::ReadInput(QString &text)
{
    const qint64 waiting = m_port.bytesAvailable();
    if (waiting <= 0)
        return 0;
    const QByteArray bytes = m_port.readAll();
    // Latin-1 maps each byte to one character, so the returned count equals the text length.
    text = QString::fromLatin1(bytes);
    return static_cast<int>(bytes.size());
}

int DeviceLink::ReceiveReply()
{
    int result = kReplyOk;
    // Fields are cleared first, so fields past the reply's count read as empty, and a failed reply
    // leaves every field empty.
    for (QString &f : m_fields)
        f.clear();
    QString collected;
    const qint64 start = Now();
    try {
        for (;;) {
            m_pump.pump();
            QString text;
            if (ReadInput(text) > 0) {
                collected += text;
                // Collection stops once CR LF appears anywhere; anything after it in the same read
                // stays in the reply text.
                if (collected.contains(kLineEnd))
                    break;
            }
            // Checked on every pass. A timed-out partial reply still ends in the result none but
            // is split into the fields below.
            if (ElapsedSeconds(start, kReplyTimeoutSeconds) || m_appClosing) {
                result = kReplyNone;
                break;
            }
        }
    } catch (const PortError &) {
        m_log.WriteLog(QStringLiteral("R ") + collected);
        return kReplyNone;
    }

    m_log.WriteLog(QStringLiteral("R ") + collected);
    if (collected.isEmpty())
        return kReplyNone;   // no field at all

    // Example: "OK,1,2\r\n" gives OK, 1 and "2\r\n"; the line end stays on the last field.
    const QStringList fields = collected.split(u',');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // A reply with more fields than the array holds is none, and the fields filled so far are
        // kept.
        if (i >= kReplyFieldCount)
            return kReplyNone;
        m_fields[static_cast<size_t>(i)] = fields[i];
    }
    // OK in field 0 gives kReplyOk even after a timeout; otherwise a reply that ended on its line
    // end is other, and a timed-out one stays none.
    if (m_fields[0] == QStringLiteral("OK"))
        result = kReplyOk;
    else if (result == kReplyOk)
        result = kReplyOther;
    return result;
}

void DeviceLink::SendAndWait(const QString &command)
{
    SendCommand(command);
    // The pause is measured as the wall clock's seconds since midnight.
    const auto secondsSinceMidnight = [this] {
        return m_clock.now().time().msecsSinceStartOfDay() / 1000.0;
    };
    const double start = secondsSinceMidnight();
    for (;;) {
        const double now = secondsSinceMidnight();
        // A time earlier than the start, as when midnight passes, also ends the pause, so it can
        // never last a day.
        if (now - start > kSendAndWaitPauseMs / 1000.0 || now < start)
            break;
        // Sleeping in 1 ms steps processes no events during the pause.
        m_clock.sleepMs(1);
    }
    ReceiveReply();
}

void DeviceLink::WaitMilliseconds(qint64 ms)
{
    const qint64 start = m_clock.monotonicMs();
    // Sleeps for what is left until the monotonic counter has moved by ms, sleeping again after a
    // sleep that returns early; zero or negative waits return at once.
    for (qint64 left = ms; left > 0; left = ms - (m_clock.monotonicMs() - start))
        m_clock.sleepMs(left);
}

qint64 DeviceLink::Now() const
{
    return m_clock.monotonicMs();
}

bool DeviceLink::ElapsedSeconds(qint64 start, double seconds) const
{
    // The comparison is in milliseconds and includes the limit: start 1000, now 6000 and 5 s give
    // true.
    return static_cast<double>(m_clock.monotonicMs() - start) >= seconds * 1000.0;
}

}  // namespace vt27
