/*
 * Gives the simulator the master side of a Unix pseudo-terminal, whose slave path the application
 * opens as its serial port. create() must succeed before read() and write() do anything, since
 * both return at once while m_fd is -1. The descriptor is switched to raw mode and non-blocking,
 * so reads wait only through poll() and writes never hang when nobody reads the other end. close()
 * resets m_fd, so calling it again, as create() and the destructor do, is harmless.
 */
#include "PseudoTerminal.h"

#include "device/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace vt27::sim {

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::create(QString &error)
{
    // Releases any terminal left from an earlier call, so the object holds one descriptor at most.
    close();
    m_fd = posix_openpt(O_RDWR | O_NOCTTY);
    // The errno message is taken before close(), because close() could change errno.
    if (m_fd < 0 || grantpt(m_fd) != 0 || unlockpt(m_fd) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    }
    const char *name = ptsname(m_fd);
    if (!name) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    }
    m_path = QString::fromLocal8Bit(name);
    // Raw mode stops echo and line editing from altering the bytes; if tcgetattr fails, the
    // terminal keeps its default mode and create still succeeds.
    termios tio{};
    if (tcgetattr(m_fd, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B38400);
        cfsetospeed(&tio, B38400);
        tcsetattr(m_fd, TCSANOW, &tio);
    }
    // Non-blocking, so write() gets EAGAIN instead of blocking when the line buffer is full.
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    return true;
}

void PseudoTerminal::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

QByteArray PseudoTerminal::read(int timeoutMs)
{
    if (m_fd < 0)
        return {};
    pollfd p{m_fd, POLLIN, 0};
    // A timeout and a poll error both give an empty result.
    const int ready = poll(&p, 1, timeoutMs);
    if (ready <= 0)
        return {};
    char buffer[4096];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    // At most 4096 bytes per call; anything beyond that is left for the next read.
    if (n > 0)
        return QByteArray(buffer, int(n));
    // EIO: nobody has the other end open. Wait instead of spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 20));
    return {};
}

void PseudoTerminal::write(const QByteArray &bytes, bool paced)
{
    if (m_fd < 0)
        return;
    using clock = std::chrono::steady_clock;
    // 10 bits per character at 38400 baud.
    const auto slot = std::chrono::nanoseconds(1'000'000'000LL * 10 / kBaudRate);
    // Pacing uses absolute deadlines: with kBaudRate at 38400 a slot is 260416 ns, and a late
    // wake-up is made up by the following bytes instead of adding up.
    auto next = clock::now();
    auto stuckSince = clock::now();
    qsizetype done = 0;
    while (done < bytes.size()) {
        // An unpaced write offers the whole remainder, and a partial write just loops for the
        // rest.
        const qsizetype count = paced ? 1 : bytes.size() - done;
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(count));
        if (n > 0) {
            done += n;
            // Reset on every bit of progress, so the two-second limit counts only time spent
            // stuck.
            stuckSince = clock::now();
        } else if ((errno == EAGAIN || errno == EINTR) && clock::now() - stuckSince < std::chrono::seconds(2)) {
            // Nobody reads the other end; a full line buffer drops the rest.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        } else {
            return;   // the other end is gone; the bytes are lost as on a real line
        }
        if (paced) {
            next += slot;
            std::this_thread::sleep_until(next);
        }
    }
}

}  // namespace vt27::sim
