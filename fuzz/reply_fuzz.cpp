// The reply parser on arbitrary replies arriving in arbitrary pieces.

#include "FuzzSupport.h"
#include "device/CommLog.h"
#include "device/DeviceLink.h"
#include "settings/Settings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vt27;
    fuzz::InitQt();
    Settings settings;
    settings.PortName = QStringLiteral("/dev/fuzz");
    FakeClock clock;
    // Coarse passes: the limits are the same, the fuzzer gets through more inputs.
    FakeEventPump pump(clock, 250);
    test::ScriptedPort port(clock);
    CommLog log(settings, clock);
    DeviceLink link(port, clock, pump, log, settings);
    link.OpenPort();
    port.answerPieces(QStringLiteral("V"), fuzz::SplitIntoPieces(data, size));
    link.SendAndWait(QStringLiteral("V"));
    // Whatever is left of the reply is stale input for the next exchange.
    for (int pass = 0; pass < 2; ++pass) {
        const int result = link.ReceiveReply();
        if (result != kReplyOk && result != kReplyOther && result != kReplyNone)
            std::abort();
    }
    return 0;
}
