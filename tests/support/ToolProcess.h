#pragma once
// Runs vt27-tool from the build's bin folder and collects what it printed.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vt27::test {

struct ToolResult {
    int status = -1;   // -1: it crashed or did not end in time
    QString out;
    QString err;
};

inline QString ToolProgram()
{
    const QString dir = qEnvironmentVariableIsSet("VT27_BIN_DIR") ? qEnvironmentVariable("VT27_BIN_DIR")
                                                                  : QStringLiteral(VT27_BIN_DIR);
    return QDir(dir).filePath(QStringLiteral("vt27-tool"));
}

inline ToolResult RunToolProcess(const QStringList &args, int timeoutMs = 120000)
{
    QProcess tool;
    tool.start(ToolProgram(), args);
    ToolResult result;
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(3000);
        return result;
    }
    if (tool.exitStatus() == QProcess::NormalExit)
        result.status = tool.exitCode();
    result.out = QString::fromUtf8(tool.readAllStandardOutput());
    result.err = QString::fromUtf8(tool.readAllStandardError());
    return result;
}

}  // namespace vt27::test
