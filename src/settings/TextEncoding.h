#pragma once
// Text files are written as UTF-8; a file that is not valid UTF-8 was written
// on a Japanese Windows system and is read as Shift_JIS. Bytes that came from
// the instrument are stored as they arrived and follow the same rule when
// shown. The rule is decided once for the whole of a file's bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vt27 {

enum class TextEncoding { Utf8, ShiftJis };

bool IsValidUtf8(QByteArrayView bytes);
bool IsAscii(QByteArrayView bytes);

// UTF-8 when the bytes are valid UTF-8, else Shift_JIS.
TextEncoding EncodingOf(QByteArrayView bytes);

// The bytes in the given encoding (bytes that do not belong to it become
// replacement characters).
QString DecodeAs(QByteArrayView bytes, TextEncoding encoding);

// The text of a file's bytes by the rule above; a leading UTF-8 byte-order
// mark is not part of the text.
QString DecodeFileText(QByteArrayView bytes);

// The text in `encoding`; empty with *ok false when a character has no form
// in it (Shift_JIS).
QByteArray EncodeAs(const QString &text, TextEncoding encoding, bool *ok = nullptr);

// True when the bytes read as the same text under either decoding (ASCII
// apart from the few control codes the Shift_JIS table moves), so that a
// reader of these bytes alone need not know the file's decision.
bool DecodesAlike(QByteArrayView bytes);

// The bytes as UTF-8: unchanged when already valid UTF-8, converted when they
// are clean Shift_JIS, and unchanged (so that nothing is lost) when they are
// neither.
QByteArray RecodeToUtf8(const QByteArray &bytes);

// The UTF-8 byte-order mark.
inline constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// UTF-8 text as a spreadsheet program is to read it: with a byte-order mark
// in front when it holds anything beyond ASCII (without one a Japanese system
// takes it for Shift_JIS), unchanged when it is pure ASCII.
QByteArray WithBomUnlessAscii(QByteArray utf8);

}  // namespace vt27
