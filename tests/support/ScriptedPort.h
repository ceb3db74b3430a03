#pragma once
// A serial port for tests that answers commands from a script, on a FakeClock.
//
// A command is recognised when its CR LF has been written. Its answer is a
// list of pieces, each arriving a given number of milliseconds after the
// previous one (the first after the command's end). Answers given for the same
// command are used in order; the last one repeats. A command without answer
// gets silence. Everything written is recorded.

#include "device/Clock.h"
#include "device/SerialPort.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vt27::test {

struct Piece {
    qint64 delayMs = 0;
    QByteArray text;
};
using Answer = QList<Piece>;

class ScriptedPort final : public SerialPort {
public:
    explicit ScriptedPort(FakeClock &clock);

    // Scripting.
    void answer(const QString &command, const QByteArray &text, qint64 delayMs = 0);
    void answerPieces(const QString &command, Answer pieces);
    void silence(const QString &command);
    // Computes the answer for commands without a scripted one (nullopt: silence).
    void setResponder(std::function<std::optional<Answer>(const QString &command)> responder);
    // Text that arrives now, unasked.
    void inject(const QByteArray &text);
    // Port faults.
    void setOpenFails(bool fails) { m_openFails = fails; }
    void setBroken(bool broken) { m_broken = broken; }   // every access throws
    void setOutputStuck(bool stuck) { m_outputStuck = stuck; }   // written characters never leave

    // What was sent.
    QStringList sentCommands() const { return m_sentCommands; }   // without CR LF
    // The commands sent that start with the prefix.
    QStringList sentStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &command : m_sentCommands)
            if (command.startsWith(prefix))
                found << command;
        return found;
    }
    QByteArray sentBytes() const { return m_sentBytes; }
    int openCount() const { return m_openCount; }
    QString openedName() const { return m_openedName; }
    // Largest number of characters ever waiting in the output buffer.
    int maxOutputQueued() const { return m_maxQueued; }
    int clearCount() const { return m_clearCount; }

    // SerialPort.
    void open(const QString &portName) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    qint64 bytesAvailable() override;
    QByteArray readAll() override;
    qint64 bytesToWrite() override;
    void write(const QByteArray &bytes) override;
    void clear() override;

private:
    struct Pending {
        qint64 atMs;
        QByteArray text;
    };
    void check(const char *what) const;
    void deliverDue();
    void drainOutput();
    void commandReceived(const QString &command);

    FakeClock &m_clock;
    QMap<QString, QList<Answer>> m_answers;
    std::function<std::optional<Answer>(const QString &)> m_responder;
    QList<Pending> m_pending;
    QByteArray m_input;
    QByteArray m_output;        // written, not yet on the line
    QByteArray m_lineSoFar;     // on the line, command not yet complete
    QStringList m_sentCommands;
    QByteArray m_sentBytes;
    QString m_openedName;
    bool m_open = false;
    bool m_openFails = false;
    bool m_broken = false;
    bool m_outputStuck = false;
    int m_openCount = 0;
    int m_maxQueued = 0;
    int m_clearCount = 0;
};

}  // namespace vt27::test
