#pragma once
// Ties an office process to the life of this program, and ends the offices
// that earlier runs left behind.
//
// The office is started through a launcher that forks the real office, so a
// parent-death signal set between fork and exec would reach the launcher
// only (the kernel clears it in a forked child, and it follows the thread
// that forked, not the process). Instead a small guardian, forked in the
// launcher's process group before the exec, waits on a pipe whose writing
// end only this program holds: however the program ends, the kernel closes
// that end and the guardian kills the group. Being a member, the guardian
// also keeps the group's id from being reused while it waits.
// On Windows a job object that kills its processes when its last handle
// closes does the same.

#include <QString>
#include <QtGlobal>

namespace vt27::uno {

class OfficeLifeline {
public:
    OfficeLifeline() = default;
    ~OfficeLifeline() { Release(); }
    OfficeLifeline(const OfficeLifeline &) = delete;
    OfficeLifeline &operator=(const OfficeLifeline &) = delete;

    // Before the start.
    bool Prepare(QString *error);
    // In the child between fork and exec: only async-signal-safe calls.
    // Makes the child a process group of its own with the guardian in it.
    void InChild() const noexcept;
    // After the start, with the launcher's process id.
    void Started(qint64 pid);
    // Once the office is gone (the guardian then ends as well).
    void Release();

private:
#ifdef Q_OS_WIN
    void *m_job = nullptr;
#else
    int m_read = -1;
    int m_write = -1;
#endif
};

// The private profile folder's name pattern for QTemporaryDir: it names the
// owning process and its start, which tells a leftover from a live run's
// office and from a user's own.
QString OwnProfileFolderPattern();

// Ends office processes whose private profile belongs to a run that has
// ended and removes such profiles; a user's own office and those of runs
// still going are left alone. Returns how many processes were ended.
int EndLeftoverOffices();

}  // namespace vt27::uno
