#pragma once
// Text files are written as UTF-8; a file that is not valid UTF-8 was written
// on a Japanese Windows system and is read as Shift_JIS.

#include <QByteArray>
#include <QString>

namespace vt27 {

bool IsValidUtf8(const QByteArray &bytes);

// The text of a file's bytes: UTF-8 when valid, else Shift_JIS (bytes that are
// neither become replacement characters).
QString DecodeFileText(const QByteArray &bytes);

// The bytes as UTF-8: unchanged when already valid UTF-8, converted when they
// are clean Shift_JIS, and unchanged (so that nothing is lost) when they are
// neither.
QByteArray RecodeToUtf8(const QByteArray &bytes);

}  // namespace vt27
