// The argument helpers, the command registry and the console of vt27-tool.

#include "cli/CliCommand.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace vt27::cli {

bool CliArgs::takeFlag(const QString &name)
{
    const qsizetype i = m_args.indexOf(name);
    if (i < 0)
        return false;
    m_args.removeAt(i);
    return true;
}

std::optional<QString> CliArgs::takeOption(const QString &name)
{
    std::optional<QString> value;
    for (qsizetype i = 0; i < m_args.size();) {
        if (m_args[i] == name) {
            if (i + 1 >= m_args.size())
                throw UsageError(QStringLiteral("%1 needs a value").arg(name).toStdString());
            value = m_args[i + 1];
            m_args.remove(i, 2);
        } else if (m_args[i].startsWith(name + u'=')) {
            value = m_args[i].mid(name.size() + 1);
            m_args.removeAt(i);
        } else {
            ++i;
        }
    }
    return value;
}

QStringList CliArgs::takeAll(const QString &name)
{
    QStringList values;
    while (auto v = takeOption(name))
        values << *v;
    return values;
}

QStringList CliArgs::positional()
{
    for (const QString &a : m_args) {
        if (a.startsWith(QStringLiteral("--")) && a.size() > 2)
            throw UsageError(QStringLiteral("unknown option %1").arg(a).toStdString());
    }
    return m_args;
}

std::map<QString, CommandInfo> &Commands()
{
    static std::map<QString, CommandInfo> commands;
    return commands;
}

Registration::Registration(const char *name, const char *usage, CommandFn fn)
{
    Commands()[QString::fromUtf8(name)] = CommandInfo{QString::fromUtf8(usage), std::move(fn)};
}

namespace {

void Write(std::FILE *stream, const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stream);
    std::fflush(stream);
}

ConsoleSink &OutSink()
{
    static ConsoleSink sink;
    return sink;
}

ConsoleSink &ErrSink()
{
    static ConsoleSink sink;
    return sink;
}

// Loading the settings moves the current directory into the configured
// folders; paths on the command line mean the folder the tool started in.
const QString g_startDirectory = QDir::currentPath();

}  // namespace

void PrintOut(const QString &text)
{
    if (OutSink())
        OutSink()(text);
    else
        Write(stdout, text);
}

void PrintErr(const QString &text)
{
    if (ErrSink())
        ErrSink()(text);
    else
        Write(stderr, text);
}

void SetConsoleSinks(ConsoleSink out, ConsoleSink err)
{
    OutSink() = std::move(out);
    ErrSink() = std::move(err);
}

QString CommandLinePath(const QString &path)
{
    return QDir(g_startDirectory).absoluteFilePath(path);
}

QString CommandLinePortName(const QString &port)
{
    // A bare device name ("ttyUSB0", "COM3") is the serial port library's to
    // resolve; a path, or a file beside the caller, is taken as a path.
    if (port.contains(u'/') || QFileInfo::exists(CommandLinePath(port)))
        return CommandLinePath(port);
    return port;
}

}  // namespace vt27::cli
