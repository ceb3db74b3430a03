// vt27-sim: a Main Unit on a pseudo-terminal, for running the application
// and the tool without an instrument.

#include "PseudoTerminal.h"

#include "device/Clock.h"
#include "sim/SimInstrument.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <cstdio>

using namespace vt27;
using namespace vt27::sim;

namespace {

// Set only by the signal handler and polled by the main loop and the delay loop. A volatile
// sig_atomic_t is the type a handler may write.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

void Print(FILE *stream, const QString &text)
{
    // Each message is flushed at once, so a script reading the terminal path from standard output
    // sees it immediately.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Points the link at the terminal; only a symbolic link or nothing may be in
// the way, never a file of the user's.
bool UpdateLink(const QString &link, const QString &target)
{
    // An empty path means no link was asked for, which counts as success.
    if (link.isEmpty())
        return true;
    const QFileInfo info(link);
    // Only an existing symbolic link, dangling ones included, or an empty spot is replaced. A
    // regular file or folder falls through to the error.
    if (info.isSymLink() || (!info.exists() && !info.isSymLink())) {
        QFile::remove(link);
        if (QFile::link(target, link))
            return true;
    }
    Print(stderr, QStringLiteral("vt27-sim: cannot make the link %1").arg(link));
    return false;
}

void RemoveLink(const QString &link)
{
    // The path is checked again at removal, so a file put there since is left alone.
    if (!link.isEmpty() && QFileInfo(link).isSymLink())
        QFile::remove(link);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vt27-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated VT-27 Main Unit on a pseudo-terminal. Prints the terminal's path; "
        "point the application or vt27-tool at it (or at --link)."));
    parser.addHelpOption();
    // A value name is set only when a value is given, so the other options stay plain switches
    // read with isSet.
    const auto opt = [&](const char *name, const char *help, const char *value = nullptr) {
        QCommandLineOption o(QString::fromLatin1(name), QString::fromLatin1(help));
        if (value)
            o.setValueName(QString::fromLatin1(value));
        parser.addOption(o);
        return o;
    };
    const auto link = opt("link", "keep a symbolic link PATH to the terminal", "PATH");
    const auto fast = opt("fast", "send without pacing to 38400 baud");
    const auto verbose = opt("verbose", "print every command and the start of its reply on standard error");
    const auto seed = opt("seed", "seed of the generated records and readings (default 1)", "N");
    const auto records = opt("records", "stored records 1..N to generate (default 5, at most 300)", "N");
    const auto testers = opt("testers", "tester records 1..N to generate (default 3, at most 20)", "N");
    const auto data = opt("data", "serve the data files (*.VDF) of DIR as stored records instead", "DIR");
    const auto day = opt("day", "serve a day of N scheduled measurements (07:00 to 17:00, 200 to 1100 W/m2, "
                               "15 to 65 degC) of one module instead; the records carry Rs and Kappa 0", "N");
    const auto measurementNoise = opt("measurement-noise", "relative noise of the day's readings (e.g. 0.002)", "P");
    const auto irradiance = opt("irradiance", "irradiance of new measurements in W/m2 (default 850)", "W");
    const auto temperature = opt("temperature", "PV device temperature in degC (default 45)", "C");
    const auto air = opt("air-temperature", "air temperature in degC (default 22)", "C");
    const auto sweep = opt("sweep-ms", "time a measurement takes before its reply (default 1000)", "MS");
    const auto mainVersion = opt("main-version", "Main Unit firmware version text (default Ver2.10)", "TEXT");
    const auto sensorVersion = opt("sensor-version", "Sensor Unit firmware version text (default Ver1.02)", "TEXT");
    const auto silent = opt("silent", "fault: answer nothing");
    const auto ngHandshake = opt("ng-handshake", "fault: refuse the handshake with NG");
    const auto refuse = opt("refuse", "fault: refuse measurements with these status bits", "BITS");
    const auto disagree = opt("disagree-versions", "fault: a different Main Unit version at every reading");
    const auto stall = opt("stall-block", "fault: blocks stop flowing half-way");
    const auto shortBlock = opt("short-block", "fault: blocks lack ten curve lines");
    const auto ngInBlock = opt("ng-in-block", "fault: an NG line inside every block");
    const auto badDate = opt("bad-date", "fault: blocks with an empty date");
    const auto clockOffset = opt("clock-offset", "fault: the clock runs this many seconds off after setting", "S");
    const auto noise = opt("noise", "fault: chance of each reply character being garbled (0 to 1)", "P");
    const auto disconnect = opt("disconnect-in-block", "fault: drop the line half-way through a block");
    parser.process(app);

    SimOptions options;
    // An unset option gives the fallback. A set but unreadable one exits with status 2 before any
    // terminal exists. Every number is read as a double and then truncated by its caller, so
    // --records 7.9 becomes 7.
    const auto number = [&](const QCommandLineOption &o, double fallback) {
        if (!parser.isSet(o))
            return fallback;
        bool ok = false;
        const double v = parser.value(o).toDouble(&ok);
        if (!ok) {
            Print(stderr, QStringLiteral("vt27-sim: --%1 needs a number").arg(o.names().first()));
            std::exit(2);
        }
        return v;
    };
    options.seed = quint32(number(seed, 1));
    options.storedRecords = int(number(records, 5));
    options.testerRecords = int(number(testers, 3));
    options.dataFolder = parser.value(data);
    options.day.records = int(number(day, 0));
    options.day.noise = number(measurementNoise, 0);
    options.irradiance = number(irradiance, 850);
    options.temperature = number(temperature, 45);
    options.airTemperature = number(air, 22);
    options.sweepMs = qint64(number(sweep, 1000));
    if (parser.isSet(mainVersion))
        options.mainVersion = parser.value(mainVersion);
    if (parser.isSet(sensorVersion))
        options.sensorVersion = parser.value(sensorVersion);
    SimFaults &f = options.faults;
    f.silent = parser.isSet(silent);
    f.ngHandshake = parser.isSet(ngHandshake);
    f.refuseStatus = int(number(refuse, 0));
    f.disagreeingVersions = parser.isSet(disagree);
    f.stallBlock = parser.isSet(stall);
    f.shortBlock = parser.isSet(shortBlock);
    f.ngInBlock = parser.isSet(ngInBlock);
    f.badDate = parser.isSet(badDate);
    f.clockOffsetSeconds = int(number(clockOffset, 0));
    f.noise = number(noise, 0);
    f.disconnectInBlock = parser.isSet(disconnect);
    // The folder is checked before a terminal or link is made, so a bad path leaves nothing
    // behind.
    if (!options.dataFolder.isEmpty() && !QFileInfo(options.dataFolder).isDir()) {
        Print(stderr, QStringLiteral("vt27-sim: no folder %1").arg(options.dataFolder));
        return 1;
    }

    SystemClock clock;
    SimInstrument instrument(options, clock);
    const bool paced = !parser.isSet(fast);
    const bool chatty = parser.isSet(verbose);
    const QString linkPath = parser.value(link);

    // These signals only set the stop flag, so the loop ends and the link is removed. SIGPIPE is
    // ignored so that writing to a closed far end does not end the process.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);

    PseudoTerminal terminal;
    QString error;
    if (!terminal.create(error)) {
        Print(stderr, QStringLiteral("vt27-sim: no pseudo-terminal: %1").arg(error));
        return 1;
    }
    // The link needs the terminal's path, so it comes after create. A failure here exits before
    // the path is printed.
    if (!UpdateLink(linkPath, terminal.path()))
        return 1;
    Print(stdout, terminal.path());
    if (chatty)
        Print(stderr, QStringLiteral("vt27-sim: Main Unit on %1, %2 stored records").arg(terminal.path()).arg(instrument.storedNumbers().size()));

    QByteArray pending;
    while (!g_stop) {
        // Bytes accumulate across reads, so a command split over several reads is handled once its
        // LF arrives.
        pending += terminal.read(50);
        // Each complete line is handled in order. The stop flag is checked between lines so a
        // signal ends the run without answering the rest.
        for (qsizetype end = pending.indexOf('\n'); end >= 0 && !g_stop; end = pending.indexOf('\n')) {
            QByteArray lineBytes = pending.left(end);
            pending.remove(0, end + 1);
            // Dropping a trailing CR makes CR LF and bare LF both end a command. Latin-1 maps
            // every byte to a character, so garbled input still reaches handle.
            if (lineBytes.endsWith('\r'))
                lineBytes.chop(1);
            const QString command = QString::fromLatin1(lineBytes);
            const SimReply reply = instrument.handle(command);
            if (chatty)
                Print(stderr, QStringLiteral("C %1 -> %2").arg(command, QString::fromLatin1(reply.text().left(60)).trimmed()));
            for (const SimChunk &chunk : reply.chunks) {
                // Delays are slept in 20 ms slices so a stop signal cuts them short: a 1000 ms
                // sweep is 50 slices.
                for (qint64 waited = 0; waited < chunk.delayMs && !g_stop; waited += 20)
                    QThread::msleep(ulong(std::min<qint64>(20, chunk.delayMs - waited)));
                terminal.write(chunk.bytes, paced);
            }
            if (reply.hangUp) {
                // Let the far end take what already went out, as bytes
                // received before a cable is pulled are not lost.
                QThread::msleep(300);
                terminal.close();
                // Bytes still pending came over the dropped line and are discarded. The new
                // terminal has a new path, which is linked and printed again.
                pending.clear();
                if (!terminal.create(error)) {
                    Print(stderr, QStringLiteral("vt27-sim: no pseudo-terminal: %1").arg(error));
                    RemoveLink(linkPath);
                    return 1;
                }
                // Unlike at start-up, a failed link is only reported and the simulator keeps
                // serving the new terminal.
                UpdateLink(linkPath, terminal.path());
                Print(stdout, terminal.path());
            }
        }
        // Caps the buffer at 64 KiB when no LF arrives.
        if (pending.size() > 65536)
            pending.clear();   // no line end in sight: noise, not a command
    }
    terminal.close();
    // On stop, the link is removed only if it is still a symbolic link.
    RemoveLink(linkPath);
    return 0;
}
