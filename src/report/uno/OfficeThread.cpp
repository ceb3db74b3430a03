#include "OfficeThread.h"

#include <algorithm>
#include <chrono>

namespace vt27::uno {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(50);
// A report takes well under a second: one in progress when the user
// cancels is let finish rather than cut off.
constexpr auto kCancelGrace = std::chrono::milliseconds(2000);
}  // namespace

OfficeThread::OfficeThread() : m_thread([this] { Loop(); }) {}

OfficeThread::~OfficeThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void OfficeThread::Loop()
{
    for (;;) {
        std::packaged_task<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

OfficeThread::End OfficeThread::Run(const std::function<void()> &job, int limitMs,
                                    const std::function<bool()> &isCancelled, const std::function<void()> &abandon)
{
    if (std::this_thread::get_id() == m_thread.get_id()) {
        job();   // already here: waiting for itself would never end
        return End::Done;
    }
    std::packaged_task<void()> task(job);
    std::future<void> done = task.get_future();
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(task));
    }
    m_wake.notify_one();

    auto deadline = limitMs > 0 ? Clock::now() + std::chrono::milliseconds(limitMs) : Clock::time_point::max();
    bool cancelled = false;
    bool abandoned = false;
    while (done.wait_for(kPoll) != std::future_status::ready) {
        if (!cancelled && isCancelled && isCancelled()) {
            cancelled = true;
            deadline = std::min(deadline, Clock::now() + kCancelGrace);
        }
        if (Clock::now() >= deadline) {
            abandoned = true;
            if (abandon)
                abandon();
            break;
        }
    }
    // After an abandon the job returns as soon as the office is gone.
    done.wait();
    done.get();
    // A job that finished within the cancel's grace stands; the caller
    // sees the cancel before its next call.
    if (!abandoned)
        return End::Done;
    return cancelled ? End::Cancelled : End::Expired;
}

}  // namespace vt27::uno
