#pragma once
// A writer killed between writing its temporary ".NAME.PID-N.part" file and
// renaming it leaves that file behind; the next writer into the folder
// removes those whose process has gone.

#include <QString>

namespace vt27 {

// Removes the folder's temporary files of writers no longer running. Looks
// at each folder once per run of the program (a later leftover can only come
// from a writer that is killed while this program runs).
void RemoveStalePartFilesOnce(const QString &folder);

// The same, every time it is called; returns how many files went.
int RemoveStalePartFiles(const QString &folder);

}  // namespace vt27
