// The block receiver of a record download on arbitrary blocks arriving in
// arbitrary pieces; what it stores goes to the temporary data file.

#include "FuzzSupport.h"
#include "device/DataDownload.h"
#include "support/OpsFixture.h"

#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vt27;
    fuzz::InitQt();
    static QTemporaryDir folder;
    Settings settings;
    settings.PortName = QStringLiteral("/dev/fuzz");
    settings.DataFolder = folder.path();
    settings.ConvertedFolder = folder.path();
    FakeClock clock;
    // Coarse passes: the limits are the same, the fuzzer gets through more inputs.
    FakeEventPump pump(clock, 250);
    test::ScriptedPort port(clock);
    CommLog log(settings, clock);
    DeviceLink link(port, clock, pump, log, settings);
    test::FakeMainWindow main;
    PvParameters parameters;
    MeasurementRecord record;
    OperationContext ctx{link, main, settings, parameters, record};
    ctx.temporaryFolder = folder.path();
    ctx.state.SaveToDataFile = false;   // one file, however many names the blocks carry
    link.OpenPort();
    port.answerPieces(QStringLiteral("D,1"), fuzz::SplitIntoPieces(data, size));
    link.SendCommand(QStringLiteral("D,1"));
    const bool stored = ReceiveDataBlock(ctx);
    if (stored != (ctx.state.DownloadError == kDownloadOk))
        std::abort();
    return 0;
}
