#include "device/SerialPort.h"

#include "settings/Settings.h"

#include <QSerialPort>

namespace vt27 {

QString PortNameFromSettings(const Settings &settings)
{
    if (!settings.PortName.trimmed().isEmpty())
        return settings.PortName.trimmed();
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(settings.PortNumber);
#else
    return QStringLiteral("/dev/ttyS%1").arg(settings.PortNumber - 1);
#endif
}

QtSerialPortDevice::QtSerialPortDevice() : m_port(std::make_unique<QSerialPort>())
{
    // A vanished far end makes QtSerialPort repeat these errors endlessly
    // while the port stays open.
    QObject::connect(m_port.get(), &QSerialPort::errorOccurred, m_port.get(),
                     [this](QSerialPort::SerialPortError error) {
                         if ((error == QSerialPort::ReadError || error == QSerialPort::ResourceError)
                             && m_port->isOpen())
                             m_port->close();
                     });
}

QtSerialPortDevice::~QtSerialPortDevice()
{
    if (m_port->isOpen())
        m_port->close();
}

void QtSerialPortDevice::open(const QString &portName)
{
    if (m_port->isOpen())
        throw PortError("port already open");
    m_port->setPortName(portName);
    m_port->setBaudRate(kBaudRate);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    m_port->setReadBufferSize(0);   // unlimited: never drop input
    if (!m_port->open(QIODevice::ReadWrite))
        throw PortError(QStringLiteral("cannot open %1: %2").arg(portName, m_port->errorString()).toStdString());
    // Settings applied before opening take effect at open; apply them again
    // in case the driver reset them, ignoring refusals of pseudo-terminals.
    m_port->setBaudRate(kBaudRate);
    m_port->clearError();
}

void QtSerialPortDevice::close()
{
    if (m_port->isOpen())
        m_port->close();
}

bool QtSerialPortDevice::isOpen() const
{
    return m_port->isOpen();
}

void QtSerialPortDevice::requireOpen(const char *what) const
{
    if (!m_port->isOpen())
        throw PortError(std::string(what) + ": port not open");
}

void QtSerialPortDevice::checkError(const char *what)
{
    const auto error = m_port->error();
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError) {
        m_port->clearError();
        return;
    }
    const std::string message = std::string(what) + ": " + m_port->errorString().toStdString();
    m_port->clearError();
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError
        || error == QSerialPort::WriteError) {
        close();
    }
    throw PortError(message);
}

qint64 QtSerialPortDevice::bytesAvailable()
{
    requireOpen("InBufferCount");
    // Pull what the line delivered into the buffer without waiting, so the
    // count is right also without an event loop.
    m_port->waitForReadyRead(0);
    checkError("InBufferCount");
    requireOpen("InBufferCount");
    return m_port->bytesAvailable();
}

QByteArray QtSerialPortDevice::readAll()
{
    requireOpen("Input");
    QByteArray bytes = m_port->readAll();
    checkError("Input");
    return bytes;
}

qint64 QtSerialPortDevice::bytesToWrite()
{
    requireOpen("OutBufferCount");
    if (m_port->bytesToWrite() > 0) {
        // write() only buffers; hand the bytes to the line.
        m_port->flush();
        checkError("OutBufferCount");
        requireOpen("OutBufferCount");
    }
    return m_port->bytesToWrite();
}

void QtSerialPortDevice::write(const QByteArray &bytes)
{
    requireOpen("Output");
    if (m_port->write(bytes) != bytes.size())
        checkError("Output");
    m_port->flush();
    checkError("Output");
}

void QtSerialPortDevice::clear()
{
    requireOpen("clear");
    m_port->clear(QSerialPort::AllDirections);
    // Input the driver has but Qt has not read yet is stale too.
    m_port->waitForReadyRead(0);
    m_port->readAll();
    m_port->clear(QSerialPort::Input);
    checkError("clear");
}

}  // namespace vt27
