// vt27-tool: the command-line front end over the same library as the
// application, for scripts, tests and support.

#include "cli/CliCommand.h"
#include "common/ProgramFolder.h"
#include "common/UiText.h"
#include "common/Language.h"

#include <QGuiApplication>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>

namespace vt27::cli {

static void printUsage()
{
    QString text = QStringLiteral("usage: vt27-tool COMMAND [--home DIR] [--lang en|ja] ...\n\ncommands:\n");
    for (const auto &[name, info] : Commands())
        text += QStringLiteral("  %1\n").arg(info.usage);
    PrintErr(text);
}

}  // namespace vt27::cli

int main(int argc, char **argv)
{
    using namespace vt27::cli;
    // Drawing and fonts need a GUI application object; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Outside a desktop session there is no runtime folder; give Qt a private
    // one instead of a warning on every run.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QByteArray("/tmp/runtime-") + QByteArray::number(qulonglong(getuid()));
        if (::mkdir(dir.constData(), 0700) == 0 || errno == EEXIST)
            qputenv("XDG_RUNTIME_DIR", dir);
    }
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        printUsage();
        return args.isEmpty() ? kExitUsage : kExitOk;
    }
    const QString name = args.takeFirst();
    const auto it = Commands().find(name);
    if (it == Commands().end()) {
        PrintErr(QStringLiteral("vt27-tool: unknown command %1\n").arg(name));
        printUsage();
        return kExitUsage;
    }
    try {
        CliArgs cliArgs(args);
        if (auto home = cliArgs.takeOption(QStringLiteral("--home")))
            vt27::SetProgramFolder(*home);
        const auto lang = cliArgs.takeOption(QStringLiteral("--lang"));
        if (lang && *lang != QLatin1String("en") && *lang != QLatin1String("ja"))
            throw UsageError("--lang takes en or ja");
        vt27::SetLanguageOffset(lang ? (*lang == QLatin1String("ja") ? vt27::kJapaneseOffset : vt27::kEnglishOffset)
                                     : vt27::DetectLanguageOffset(false));
        return it->second.run(cliArgs);
    } catch (const UsageError &e) {
        PrintErr(QStringLiteral("vt27-tool %1: %2\nusage: vt27-tool %3\n")
                     .arg(name, QString::fromStdString(e.what()), it->second.usage));
        return kExitUsage;
    } catch (const std::exception &e) {
        PrintErr(QStringLiteral("vt27-tool %1: %2\n").arg(name, QString::fromStdString(e.what())));
        return kExitError;
    }
}
