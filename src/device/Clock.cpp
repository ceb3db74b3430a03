/*
 * Supplies the real clock and event pump. SystemClock counts steady-clock milliseconds from its
 * own construction, reads wall time from Qt and sleeps the calling thread. QtEventPump processes
 * Qt events only when an application object exists, then sleeps half a millisecond.
 */
#include "device/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <thread>

namespace vt27 {

namespace {
qint64 SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

SystemClock::SystemClock() : m_origin(SteadyMs()) {}

qint64 SystemClock::monotonicMs() const
{
    return SteadyMs() - m_origin;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

void SystemClock::sleepMs(qint64 ms)
{
    // Zero or negative pauses return at once.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void QtEventPump::pump()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
}

}  // namespace vt27
