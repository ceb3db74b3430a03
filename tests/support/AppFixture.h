/*
 * Builds the whole application for one test: it initialises the globals in a temporary home,
 * points the port and the data folders at the test's own places, then creates and loads the main
 * window. Commands written to the scripted port go to the simulator, whose reply chunks return
 * with their delays on the fake clock. Message boxes and modal dialogs go to handlers that record
 * or answer them through the public fields. Members are built in declaration order, so clock and
 * globals exist before the pump, port, log and link that take them. The destructor tears the
 * window down first and then restores the process-wide handlers and the language.
 */
#pragma once
// The main window on a scripted port answered by the instrument simulator,
// on fake time: waiting loops process the window's events on every pass, and
// message boxes, file pickers and modal dialogs are answered by the test.

#include "ui/Dialogs.h"
#include "ui/LocalizeForm.h"
#include "device/Clock.h"
#include "device/CommLog.h"
#include "device/DeviceLink.h"
#include "sim/SimInstrument.h"
#include "app/AppGlobals.h"
#include "common/UiText.h"
#include "ui/frmMain.h"
#include "support/ScriptedPort.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

namespace vt27::test {

struct AppFixture {
    // The options go to the simulator; prepare gets the settings after the fixture's defaults are
    // set and before the window loads, so it can override any of them.
    explicit AppFixture(int languageOffset = kEnglishOffset, SimOptions options = {},
                        std::function<void(Settings &)> prepare = {})
    {
        RegisterFontSubstitutes();
        InitializeApplication(globals, {}, home.path());
        SetLanguageOffset(languageOffset);
        // The print defaults depend only on whether the language offset is non-zero.
        globals.print = DefaultPrintSettings(languageOffset != 0);
        globals.settings.PortName = QStringLiteral("/dev/scripted");
        globals.settings.DataFolder = data.path();
        globals.settings.ConvertedFolder = data.path();
        if (prepare)
            prepare(globals.settings);
        sim = std::make_unique<SimInstrument>(std::move(options), clock);
        // The responder runs on every command the link sends. A simulator reply with no chunks
        // means the instrument stays silent (nullopt); otherwise each chunk becomes one timed
        // piece of the answer.
        port.setResponder([this](const QString &command) -> std::optional<Answer> {
            const SimReply reply = sim->handle(command);
            if (reply.chunks.isEmpty())
                return std::nullopt;
            Answer answer;
            for (const SimChunk &chunk : reply.chunks)
                answer << Piece{chunk.delayMs, chunk.bytes};
            return answer;
        });
        // Each pass of a waiting loop first processes the window's pending Qt events and then runs
        // the test's onPump, if any.
        pump.setHook([this] {
            QCoreApplication::processEvents();
            if (onPump)
                onPump();
        });
        // Every message text is recorded; the answer is whatever answerYes holds when the box
        // appears.
        SetMessageHandler([this](const MessageRequest &request) {
            messages << request.text;
            return answerYes;
        });
        SetModalHandler([this](QDialog &dialog) {
            if (onModal)
                onModal(dialog);
        });
        // The window is created last because it holds references to the globals and the link set
        // up above.
        window = std::make_unique<frmMain>(globals, link);
        window->Load();
    }

    ~AppFixture()
    {
        // The window goes first, while the message and modal handlers still route to this fixture.
        window.reset();
        SetMessageHandler({});
        SetModalHandler({});
        SetFileHandler({});
        SetFolderHandler({});
        SetColourHandler({});
        // English is restored for the process, so the next fixture starts from the default
        // language.
        SetLanguageOffset(kEnglishOffset);
        ApplyToolkitLanguage();
    }

    // Commands sent that start with the prefix.
    QStringList sent(const QString &prefix) const { return port.sentStartingWith(prefix); }

    TempDir home;
    TempDir data;
    AppGlobals globals;
    FakeClock clock{QDateTime(QDate(2026, 6, 15), QTime(10, 7, 30))};
    FakeEventPump pump{clock};
    ScriptedPort port{clock};
    CommLog log{globals.settings, clock};
    DeviceLink link{port, clock, pump, log, globals.settings};
    std::unique_ptr<SimInstrument> sim;
    std::unique_ptr<frmMain> window;

    // Texts of all message boxes shown so far, in order.
    QStringList messages;
    bool answerYes = true;
    std::function<void()> onPump;
    std::function<void(QDialog &)> onModal;
};

}  // namespace vt27::test
