#pragma once
// Reply fields as the operations read them. The last field of a reply keeps
// the line end (and whatever followed it in the same read); these helpers
// look past that line end where a field's emptiness or text matters.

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

}  // namespace vt27
