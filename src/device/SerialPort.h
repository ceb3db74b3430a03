#pragma once
// The serial port as the command exchange needs it: open with the fixed line
// settings, close, the waiting counts, read everything waiting, write, and
// discard both buffers. Every failing access throws PortError (PortError.h).

#include "device/PortError.h"

#include <QByteArray>
#include <QString>
#include <memory>

QT_BEGIN_NAMESPACE
class QSerialPort;
QT_END_NAMESPACE

namespace vt27 {

struct Settings;

// Line settings of the instrument: 38400 baud, 8 data bits, no parity, one
// stop bit, no flow control. The instrument's receive buffer is 8192 bytes;
// the QtSerialPort side is left uncapped (never smaller), since a capped Qt
// buffer only moves the overflow into the driver, where it is dropped.
constexpr int kBaudRate = 38400;
constexpr int kReceiveBufferSize = 8192;

class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens the named port with the line settings above. Throws PortError when
    // it cannot be opened, also when it is already open.
    virtual void open(const QString &portName) = 0;
    // Closes the port; closing a closed port does nothing.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Characters received and not yet read (polls the line). Throws when closed.
    virtual qint64 bytesAvailable() = 0;
    // Every waiting character, removed from the receive buffer. Throws when closed.
    virtual QByteArray readAll() = 0;
    // Characters written and not yet handed to the line. Throws when closed.
    virtual qint64 bytesToWrite() = 0;
    // Queues the bytes for sending. Throws when closed.
    virtual void write(const QByteArray &bytes) = 0;
    // Discards unsent output and everything received so far. Throws when closed.
    virtual void clear() = 0;
};

// The port name the settings choose: `Port Name` when set, otherwise the port
// number as "COM" + n on Windows and "/dev/ttyS" + (n - 1) elsewhere.
QString PortNameFromSettings(const Settings &settings);

// The real port on QtSerialPort. A read or resource error (the far end gone,
// the adapter unplugged) closes the port at once, so it does not keep
// signalling; the next handshake reopens it.
class QtSerialPortDevice final : public SerialPort {
public:
    QtSerialPortDevice();
    ~QtSerialPortDevice() override;

    void open(const QString &portName) override;
    void close() override;
    bool isOpen() const override;
    qint64 bytesAvailable() override;
    QByteArray readAll() override;
    qint64 bytesToWrite() override;
    void write(const QByteArray &bytes) override;
    void clear() override;

private:
    void requireOpen(const char *what) const;
    void checkError(const char *what);

    std::unique_ptr<QSerialPort> m_port;
};

}  // namespace vt27
