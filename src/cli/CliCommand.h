#pragma once
// Subcommands of vt27-tool register themselves here; main() dispatches.
//
// Exit status: 0 success, 1 an error (message on standard error), 2 a usage
// error. Every subcommand accepts --home DIR and --lang en|ja, which main()
// applies before the subcommand runs.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <map>
#include <stdexcept>

namespace vt27::cli {

constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

// Thrown by the argument helpers and by subcommands for a usage error.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Thrown by subcommands for an error; main() prints it and exits with 1.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments after the subcommand's name. Options are taken out by name;
// what remains is positional. finish() rejects leftover options.
class CliArgs {
public:
    explicit CliArgs(QStringList args) : m_args(std::move(args)) {}
    bool takeFlag(const QString &name);
    // The value of --name VALUE or --name=VALUE; the last one given wins.
    std::optional<QString> takeOption(const QString &name);
    QStringList takeAll(const QString &name);
    QStringList positional();   // also checks that no unknown option is left
private:
    QStringList m_args;
};

using CommandFn = std::function<int(CliArgs &)>;

struct CommandInfo {
    QString usage;
    CommandFn run;
};

std::map<QString, CommandInfo> &Commands();

struct Registration {
    Registration(const char *name, const char *usage, CommandFn fn);
};

// Output helpers: UTF-8 to standard output / standard error, or to the
// sinks set (tests run the operations in their own process).
void PrintOut(const QString &text);
void PrintErr(const QString &text);
using ConsoleSink = std::function<void(const QString &)>;
void SetConsoleSinks(ConsoleSink out, ConsoleSink err);

// A path given on the command line, resolved against the folder the tool was
// started in (loading the settings changes the current folder).
QString CommandLinePath(const QString &path);
// The --port value: a path as above, a bare device name as given.
QString CommandLinePortName(const QString &port);

}  // namespace vt27::cli
