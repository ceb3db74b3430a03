#pragma once
// The one thread every office call of a backend runs on, and the caller's
// limited wait for it.
//
// A UNO call blocks inside the bridge until the office answers; a stopped or
// hung office never does, and the bridge offers no time limit. So the calls
// run here while the caller waits with a deadline (and keeps its window
// alive through the cancel poll). On expiry the caller ends the office: its
// pipe closes, the bridge is disposed and the blocked call returns with an
// exception, after which the thread is free again. Running every call here,
// start and stop included, keeps the office's process and objects on one
// thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace vt27::uno {

class OfficeThread {
public:
    OfficeThread();
    ~OfficeThread();
    OfficeThread(const OfficeThread &) = delete;
    OfficeThread &operator=(const OfficeThread &) = delete;

    enum class End { Done, Expired, Cancelled };

    // Runs `job` here and waits at most `limitMs` (none when 0 or less),
    // polling `isCancelled` (may be empty) about every 50 ms. A cancel gives
    // the job a short grace to finish first. On expiry or cancel `abandon`
    // is called, which must make the job return (it ends the office), and the
    // wait goes on until it has. An exception of the job is thrown here.
    End Run(const std::function<void()> &job, int limitMs, const std::function<bool()> &isCancelled,
            const std::function<void()> &abandon);

private:
    void Loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_jobs;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace vt27::uno
