#pragma once
// Parameter files (extension VPF): one complete PvParameters set in the
// delimited text style, a header line and sixteen label/value lines.

#include "settings/PvParameters.h"

#include <QByteArray>
#include <QString>

namespace vt27 {

inline constexpr char kParameterFileHeader[] = "VT-27 Parameter File";
inline constexpr char kParameterFileExtension[] = "VPF";

// Writes the file (replacing an earlier one only once the new one is
// complete). False when it could not be written.
bool SaveParameterFile(const QString &path, const PvParameters &parameters);

enum class ParameterFileLoad {
    Loaded,       // all sixteen values taken
    NotOpened,    // missing or unreadable: nothing changed
    NoHeader,     // the first line lacks the header text: nothing changed
    Incomplete,   // a value was unreadable or the file ended early: the values before it were taken
};

// Fields are assigned by position; the labels are not looked at.
ParameterFileLoad LoadParameterFile(const QString &path, PvParameters &parameters);
// The same from the bytes of a whole file (NotOpened is never returned).
ParameterFileLoad ReadParameterBytes(const QByteArray &bytes, PvParameters &parameters);

}  // namespace vt27
