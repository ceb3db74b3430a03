#pragma once
// What the instrument link is doing, shown by the status indicator.

namespace vt27 {

enum class DeviceState : int {
    Stopping = 0,       // idle
    Waiting = 1,        // daily schedule armed
    Measuring = 2,
    Communicating = 3,
};

}  // namespace vt27
