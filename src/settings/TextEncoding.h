#pragma once
// Text files are written as UTF-8; a file that is not valid UTF-8 was written
// on a Japanese Windows system and is read as Shift_JIS. The decision is made
// once per file and every reader of that file follows it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vt27 {

enum class FileTextEncoding { Utf8, ShiftJis };

bool IsValidUtf8(QByteArrayView bytes);

// The rule: UTF-8 when the bytes are valid UTF-8, else Shift_JIS.
FileTextEncoding DecideFileEncoding(QByteArrayView bytes);

// True when the bytes read as the same text under either decoding (ASCII
// apart from the few control codes the Shift_JIS table moves), so that a
// reader of these bytes alone need not know the file's decision.
bool DecodesAlike(QByteArrayView bytes);

// The bytes decoded as decided (bytes that are not valid in that encoding
// become replacement characters).
QString DecodeAs(QByteArrayView bytes, FileTextEncoding encoding);

// The text of a file's bytes, decided by the rule above.
QString DecodeFileText(const QByteArray &bytes);

// The bytes as UTF-8: unchanged when already valid UTF-8, converted when they
// are clean Shift_JIS, and unchanged (so that nothing is lost) when they are
// neither.
QByteArray RecodeToUtf8(const QByteArray &bytes);

}  // namespace vt27
