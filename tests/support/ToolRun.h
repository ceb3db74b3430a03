#pragma once
// Runs the built vt27-tool with a program folder and English texts.

#include "support/TempDir.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace vt27::test {

struct ToolRun {
    int status = -1;   // exit code, -1 when it crashed or hung
    QByteArray out, err;
};

inline ToolRun RunTool(const TempDir &home, QStringList args)
{
    args << QStringLiteral("--home") << home.path() << QStringLiteral("--lang") << QStringLiteral("en");
    QProcess p;
    p.start(QStringLiteral(VT27_BIN_DIR "/vt27-tool"), args);
    ToolRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

}  // namespace vt27::test
