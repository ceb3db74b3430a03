#pragma once
// How a port failure travels: every access to the serial port that fails
// (port closed, missing, in use, unplugged, read or write error) throws
// PortError. The command exchange lets it pass out of SendCommand and
// ReadInput; ReceiveReply turns it into result 0. Each instrument operation
// catches PortError in one place (Connect reports it as message 9000, the
// other operations end silently), so no caller checks error codes.

#include <stdexcept>
#include <string>

namespace vt27 {

struct PortError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace vt27
