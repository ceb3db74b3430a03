#pragma once
// Reply fields as the operations read them. The last field of a reply keeps
// the line end (and whatever followed it in the same read); these helpers
// look past that line end where a field's emptiness or text matters.

#include "settings/TextEncoding.h"

#include <QString>

namespace vt27 {

// The field up to its first CR or LF.
inline QString FieldText(const QString &field)
{
    qsizetype end = 0;
    while (end < field.size() && field[end] != u'\r' && field[end] != u'\n')
        ++end;
    return field.left(end);
}

// True when nothing but a line end is in the field.
inline bool FieldIsEmpty(const QString &field)
{
    return FieldText(field).isEmpty();
}

// Instrument text (a name) as shown: the field's bytes by the rule for any
// data file (UTF-8 when valid, else Shift_JIS).
inline QString InstrumentText(const QString &field)
{
    return DecodeFileText(FieldText(field).toLatin1());
}

// Text for the instrument as line characters, one per byte: ASCII as it is,
// anything beyond in Shift_JIS as the instrument's own names arrive (UTF-8
// for characters Shift_JIS does not have).
inline QString InstrumentBytes(const QString &text)
{
    bool ok = false;
    const QByteArray sjis = EncodeAs(text, TextEncoding::ShiftJis, &ok);
    return QString::fromLatin1(ok ? sjis : text.toUtf8());
}

}  // namespace vt27
