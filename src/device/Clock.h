#pragma once
// Time for the device link: a monotonic millisecond counter for pauses and
// time limits, the local wall clock for log stamps, the clock command and the
// pause of SendAndWait, and sleeping pauses that process no events. The event
// pump is what waiting loops call on every pass (the application processes
// Qt's events there). Tests use FakeClock and FakeEventPump, so a 20 s limit
// costs no real time.

#include <QDateTime>
#include <functional>

namespace vt27 {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes backwards.
    virtual qint64 monotonicMs() const = 0;
    // The local date and time.
    virtual QDateTime now() const = 0;
    // Returns after ms milliseconds, processing no events.
    virtual void sleepMs(qint64 ms) = 0;
};

class EventPump {
public:
    virtual ~EventPump() = default;
    // One pass of a waiting loop: process pending events.
    virtual void pump() = 0;
};

// The system's clocks.
class SystemClock final : public Clock {
public:
    SystemClock();
    qint64 monotonicMs() const override;
    QDateTime now() const override;
    void sleepMs(qint64 ms) override;

private:
    qint64 m_origin;
};

// Processes Qt's pending events, then yields the processor for a moment so
// that a waiting loop does not spin at full load.
class QtEventPump final : public EventPump {
public:
    void pump() override;
};

// A clock that moves only when told: sleeping advances it at once.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)))
        : m_start(std::move(start)) {}
    qint64 monotonicMs() const override { return m_ms; }
    QDateTime now() const override { return m_start.addMSecs(m_ms); }
    void sleepMs(qint64 ms) override { advance(ms); }

    void advance(qint64 ms) { if (ms > 0) m_ms += ms; }
    // Sets the wall clock; the monotonic counter keeps going.
    void setNow(const QDateTime &wall) { m_start = wall.addMSecs(-m_ms); }

private:
    QDateTime m_start;
    qint64 m_ms = 0;
};

// Each pass advances the fake clock by a step and then runs an optional hook
// (a test's "window events").
class FakeEventPump final : public EventPump {
public:
    explicit FakeEventPump(FakeClock &clock, qint64 stepMs = 10) : m_clock(clock), m_step(stepMs) {}
    void pump() override
    {
        ++m_passes;
        m_clock.advance(m_step);
        if (m_hook)
            m_hook();
    }
    void setHook(std::function<void()> hook) { m_hook = std::move(hook); }
    long long passes() const { return m_passes; }

private:
    FakeClock &m_clock;
    qint64 m_step;
    long long m_passes = 0;
    std::function<void()> m_hook;
};

}  // namespace vt27
