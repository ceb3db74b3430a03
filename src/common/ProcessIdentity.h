#pragma once
// Telling whether the process that left something behind (a temporary file,
// an office with its private profile) still runs. A process id alone may be
// reused; with its start stamp it names one process for good.

#include <QtGlobal>

namespace vt27 {

// When the process started, in the system's own unit; 0 when no such process
// runs (or the system does not say).
quint64 ProcessStartStamp(qint64 pid);

// True while a process of that id runs (any process: the id may be reused).
bool ProcessRunning(qint64 pid);

}  // namespace vt27
