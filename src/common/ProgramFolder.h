#pragma once
// The program's folder: where VT27.INI, the report template, the logo and the
// temporary report bitmap live.

#include <QString>

namespace vt27 {

// VT27_HOME when set; else the executable's folder when it is writable; else
// the per-user data folder. An explicit folder set with SetProgramFolder wins
// over all of them (the command-line tool's --home).
QString ProgramFolder();
void SetProgramFolder(const QString &folder);

// folder + separator + name, without doubling a separator.
QString JoinPath(const QString &folder, const QString &name);

}  // namespace vt27
