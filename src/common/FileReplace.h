#pragma once
// Replacing a file's content so that a crash or a full disk never leaves a
// half-written file under the real name: the bytes go to a new file in the
// same folder, which is then renamed over the old one.

#include <QByteArray>
#include <QString>

namespace vt27 {

// durable: also syncs the new file to the disk before the rename; for data,
// settings and parameter files, which may be the only copy. Without it (CSV
// and graph files, which can be made again) the rename alone keeps the old or
// the new content whole. False when any byte could not be written (a full
// disk included); the old file is then unchanged.
bool ReplaceFile(const QString &path, const QByteArray &bytes, bool durable);

}  // namespace vt27
