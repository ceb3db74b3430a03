#pragma once
// Upload of a data file into the instrument and the two erasures.

#include "device/OperationContext.h"

#include <QString>

namespace vt27 {

enum class UploadMode : int {
    Upload = 0,            // lines 2..441 of the first selected file, "U,441," n
    EraseUploaded = 1,     // "E," n (0 erases all uploaded data)
    EraseMeasured = 2,     // "X"
};

constexpr int kUploadLines = 440;
constexpr int kMaxUploadNumber = 120;
constexpr int kEraseReplyReads = 3;

// txtUPLOAD losing the focus: its integer value within 0..120.
QString NormalizeUploadNumber(const QString &text);

// btnUPLOAD(0/1) and the erase step of "Load data". Returns the number of
// data lines sent (upload) or whether the erase was answered, for the tool.
struct UploadEraseOutcome {
    bool Connected = false;
    int LinesSent = 0;          // upload: "U," lines sent
    int LinesRefused = 0;       // upload: lines answered with anything but "OK"
    int ClosingReply = 0;       // upload: ReceiveReply's result for "U,441," (kReplyNone when not sent)
    bool Finished = false;      // upload: "U,441," sent; erase: a reply came
    QString File;               // upload: the file sent
};
UploadEraseOutcome StartUploadOrErase(OperationContext &ctx, UploadMode mode);

}  // namespace vt27
