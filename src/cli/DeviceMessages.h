#pragma once
// What vt27-tool device says when an operation fails: the texts of the text
// table, filled in.

#include "device/PvParameterTransfer.h"

#include <QString>

namespace vt27 {
class DeviceLink;
}

namespace vt27::cli {

// The line lost on the way.
QString LineLostText();
// The name params-get prints for parameter n.
QString ParameterKey(int n);
// "Could not read <key> (parameter n) ...: <reason>".
QString ReadFailureText(const PvParameterReading &reading);
// Why a record was not stored, for a DownloadError other than 0, with its number.
QString DownloadErrorText(int error);
// The last reply as one line, without its line end.
QString ReplyLine(const DeviceLink &link);

}  // namespace vt27::cli
