#pragma once
// The file prefix box of the Save tab: its text starts the names of the
// converted files, so it holds only letters A to Z, digits, "-" and "_",
// and never starts with "-" or "_".

#include <QChar>
#include <QString>

namespace vt27 {

// A typed character: control characters (backspace...) pass; letters and
// digits pass; "-" and "_" only after some text.
bool FilePrefixAccepts(QChar typed, bool boxEmpty);

// The box's text after a change (typing, pasting, the settings file):
// characters the keys would refuse are dropped, and a text that starts with
// "-" or "_" is cleared.
QString FilePrefixAfterChange(const QString &text);

}  // namespace vt27
