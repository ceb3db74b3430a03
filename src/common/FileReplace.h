#pragma once
// Replacing a file's content so that a crash or a full disk never leaves a
// half-written file under the real name: the bytes go to a new file in the
// same folder, which is then renamed over the old one.

#include <QByteArray>
#include <QString>

namespace vt27 {

// durable: also flushes the new file to the disk before the rename (QSaveFile);
// for data files, which may be the only copy of a record. Without it (CSV
// files, which can be made again) the rename alone keeps the old or the new
// content whole. False when the file could not be written; the old file is
// then unchanged.
bool ReplaceFile(const QString &path, const QByteArray &bytes, bool durable);

}  // namespace vt27
