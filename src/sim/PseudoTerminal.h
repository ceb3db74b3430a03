#pragma once
// The simulator's end of a pseudo-terminal: the application opens the other
// end as its serial port.

#include <QByteArray>
#include <QString>

namespace vt27::sim {

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Creates a new terminal in raw mode; false with a message on failure.
    bool create(QString &error);
    void close();
    QString path() const { return m_path; }

    // Waits up to timeoutMs for input and returns what arrived (maybe
    // nothing). While the application has its end closed the line reports
    // errors: that is no input, not a failure.
    QByteArray read(int timeoutMs);
    // Writes the bytes; paced, one byte per character time at 38400 baud.
    void write(const QByteArray &bytes, bool paced);

private:
    int m_fd = -1;
    QString m_path;
};

}  // namespace vt27::sim
