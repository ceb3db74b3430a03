#pragma once
// The file prefix box of the Save tab: its text starts the names of the
// converted files. Typing gives letters A to Z, digits, "-" and "_"; any
// text (pasted, from the settings file) keeps what a file name on Windows or
// Linux can hold, and never starts with "-" or "_".

#include <QChar>
#include <QString>

namespace vt27 {

// A typed character: control characters (backspace...) pass; letters and
// digits pass; "-" and "_" only after some text.
bool FilePrefixAccepts(QChar typed, bool boxEmpty);

// The box's text after a change (typing, pasting, the settings file): what
// cannot stand in a file name (\ / : * ? " < > | and control characters) is
// dropped, then dots and blanks at either end; a text that starts with "-"
// or "_" is cleared. Everything else stays, Japanese included.
QString FilePrefixAfterChange(const QString &text);

}  // namespace vt27
