#pragma once
// The link to a real serial port, put together once: the system's clock, Qt's
// event processing and the communication log, on the given settings (which
// must outlive it).

#include "device/Clock.h"
#include "device/CommLog.h"
#include "device/DeviceLink.h"
#include "device/SerialPort.h"

namespace vt27 {

struct SystemLink {
    explicit SystemLink(const Settings &settings) : log(settings, clock), link(port, clock, pump, log, settings) {}
    SystemLink(const SystemLink &) = delete;
    SystemLink &operator=(const SystemLink &) = delete;

    QtSerialPortDevice port;
    SystemClock clock;
    QtEventPump pump;
    CommLog log;
    DeviceLink link;
};

}  // namespace vt27
