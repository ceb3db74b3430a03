/*
 * A fake serial port on a fake clock. Writes are split into CR LF-ended commands, and each command
 * is matched against queued scripted answers or, failing that, a responder. An answer's pieces are
 * scheduled at cumulative delays and reach the input buffer only when a read finds the clock past
 * their time. Every I/O call throws PortError while the port is closed or marked broken.
 */
#include "support/ScriptedPort.h"

namespace vt27::test {

ScriptedPort::ScriptedPort(FakeClock &clock) : m_clock(clock) {}

void ScriptedPort::answer(const QString &command, const QByteArray &text, qint64 delayMs)
{
    answerPieces(command, Answer{Piece{delayMs, text}});
}

void ScriptedPort::answerPieces(const QString &command, Answer pieces)
{
    // Answers for one command form a queue; commandReceived takes them in order.
    m_answers[command].append(std::move(pieces));
}

void ScriptedPort::silence(const QString &command)
{
    // An empty answer queues a turn with no reply, and because the queue is not empty, the
    // responder is not asked either.
    m_answers[command].append(Answer{});
}

void ScriptedPort::setResponder(std::function<std::optional<Answer>(const QString &)> responder)
{
    m_responder = std::move(responder);
}

void ScriptedPort::inject(const QByteArray &text)
{
    // Injected text is due at once and arrives at the next read, after any pending pieces ahead of
    // it.
    m_pending.append(Pending{m_clock.monotonicMs(), text});
}

void ScriptedPort::check(const char *what) const
{
    if (m_broken)
        throw PortError(std::string(what) + ": port failed");
    if (!m_open)
        throw PortError(std::string(what) + ": port not open");
}

void ScriptedPort::open(const QString &portName)
{
    if (m_broken || m_openFails)
        throw PortError("cannot open " + portName.toStdString());
    if (m_open)
        throw PortError("port already open");
    m_open = true;
    m_openedName = portName;
    ++m_openCount;
}

void ScriptedPort::close()
{
    m_open = false;
    // Drops buffered input, unsent output and every scheduled reply, but keeps the scripted
    // answers and the history of sent commands.
    m_input.clear();
    m_output.clear();
    m_pending.clear();
}

void ScriptedPort::deliverDue()
{
    const qint64 now = m_clock.monotonicMs();
    // Delivery stops at the first entry not yet due, so text arrives in the order it was queued.
    while (!m_pending.isEmpty() && m_pending.first().atMs <= now)
        m_input += m_pending.takeFirst().text;
}

qint64 ScriptedPort::bytesAvailable()
{
    check("InBufferCount");
    deliverDue();
    return m_input.size();
}

QByteArray ScriptedPort::readAll()
{
    check("Input");
    deliverDue();
    QByteArray bytes = m_input;
    m_input.clear();
    return bytes;
}

qint64 ScriptedPort::bytesToWrite()
{
    check("OutBufferCount");
    // While m_outputStuck is set, the bytes stay queued and bytesToWrite reports them as unsent.
    if (!m_outputStuck)
        drainOutput();
    return m_output.size();
}

void ScriptedPort::write(const QByteArray &bytes)
{
    check("Output");
    m_output += bytes;
    m_maxQueued = std::max(m_maxQueued, static_cast<int>(m_output.size()));
    // The line takes the characters at once.
    if (!m_outputStuck)
        drainOutput();
}

void ScriptedPort::clear()
{
    check("clear");
    ++m_clearCount;
    deliverDue();
    m_input.clear();
    m_output.clear();
}

void ScriptedPort::drainOutput()
{
    for (char c : std::as_const(m_output)) {
        m_sentBytes += c;
        m_lineSoFar += c;
        // A command is complete only at CR LF: "AB\r\n" gives "AB", while bytes without the ending
        // wait in m_lineSoFar across writes.
        if (m_lineSoFar.endsWith("\r\n")) {
            const QString command = QString::fromLatin1(m_lineSoFar.chopped(2));
            m_lineSoFar.clear();
            commandReceived(command);
        }
    }
    m_output.clear();
}

void ScriptedPort::commandReceived(const QString &command)
{
    m_sentCommands << command;
    std::optional<Answer> answer;
    auto it = m_answers.find(command);
    if (it != m_answers.end() && !it->isEmpty()) {
        // Queued answers are used once each in order, and the last one stays to answer every later
        // repeat: answers X then Y give X, Y, Y, Y.
        answer = it->size() > 1 ? it->takeFirst() : it->first();
    } else if (m_responder) {
        answer = m_responder(command);
    }
    if (!answer)
        return;
    qint64 at = m_clock.monotonicMs();
    for (const Piece &piece : *answer) {
        // Delays add up: pieces with delays 0, 50 and 20 sent at 1000 ms are due at 1000, 1050 and
        // 1070.
        at += piece.delayMs;
        m_pending.append(Pending{at, piece.text});
    }
}

}  // namespace vt27::test
