/*
 * Runs the instrument's upload and its two erasures from one entry point. That entry point
 * disables the window's controls, sets the link state, connects, and afterwards restores both the
 * state and the controls. An upload skips the header line of the first selected data file and
 * sends the following lines as "U," commands, reading one reply per line, then closes with
 * "U,441," and the upload number. An erase sends "E," with the number, or "X", inside a window the
 * view runs, and it counts as finished once any reply arrives. Counts and results are collected in
 * UploadEraseOutcome for the caller.
 */
#include "device/UploadErase.h"

#include "common/Conventions.h"
#include "data/DataFile.h"
#include "common/UiText.h"

namespace vt27 {

namespace {

constexpr int kUploadCaptionId = 7000;
constexpr int kEraseUploadedCaptionId = 7001;
constexpr int kEraseMeasuredCaptionId = 7002;
constexpr int kEraseUploadedLabelId = 7010;
constexpr int kEraseMeasuredLabelId = 7011;

bool EraseAndRead(DeviceLink &link, const QString &command)
{
    link.SendCommand(command);
    // The reply is read up to kEraseReplyReads times; the first read that is not kReplyNone ends
    // the wait with true.
    for (int read = 0; read < kEraseReplyReads; ++read)
        if (link.ReceiveReply() != kReplyNone)
            return true;
    return false;
}

void Upload(OperationContext &ctx, UploadEraseOutcome &outcome)
{
    DeviceLink &link = ctx.link;
    const QString path = ctx.view.FirstSelectedDataFile();
    if (path.isEmpty())
        return;
    outcome.File = path;
    DataLineReader reader;
    if (!reader.open(path))
        return;
    QString line;
    if (!reader.readLine(line))
        return;   // the header line
    for (int j = 1; j <= kUploadLines; ++j) {
        // Progress is shown before each line: j = 110 gives 110 * 100 / 440 = 25, shown as "25%".
        ctx.view.SetUploadProgress(FormatFixed(j * 100.0 / kUploadLines, 0) + u'%');
        if (!reader.readLine(line))
            return;   // a short file ends the upload without its closing command
        link.SendCommand(QStringLiteral("U,") + line);
        ++outcome.LinesSent;
        const int reply = link.ReceiveReply();
        // No reply at all stops the upload without the closing command, so Finished stays false.
        // Any other non-OK reply only counts as refused, and the upload goes on.
        if (reply == kReplyNone)
            return;
        if (reply != kReplyOk)
            ++outcome.LinesRefused;
    }
    link.SendCommand(QStringLiteral("U,441,") + ctx.view.UploadNumberText());
    outcome.ClosingReply = link.ReceiveReply();
    outcome.Finished = true;
}

}  // namespace

QString NormalizeUploadNumber(const QString &text)
{
    // Out-of-range values are clamped: "150" becomes "120" and "-3" becomes "0".
    return QString::number(std::clamp(RoundToInt32(NumericValue(text)), 0, kMaxUploadNumber));
}

UploadEraseOutcome StartUploadOrErase(OperationContext &ctx, UploadMode mode)
{
    DeviceLink &link = ctx.link;
    MainWindowView &view = ctx.view;
    UploadEraseOutcome outcome;
    view.SetControlsEnabled(false);
    link.SetState(DeviceState::Communicating);
    if (Connect(link, view)) {
        outcome.Connected = true;
        try {
            if (mode == UploadMode::Upload) {
                view.ShowUploadWindow(UiText(kUploadCaptionId));
                Upload(ctx, outcome);
            } else {
                // The erase number is read from the same upload box; EraseMeasured sends "X" with
                // no number.
                const bool measured = mode == UploadMode::EraseMeasured;
                const QString command =
                    measured ? QStringLiteral("X")
                             : QStringLiteral("E,") + QString::number(RoundToInt32(NumericValue(view.UploadNumberText())));
                view.RunEraseWindow(UiText(measured ? kEraseMeasuredCaptionId : kEraseUploadedCaptionId),
                                    UiText(measured ? kEraseMeasuredLabelId : kEraseUploadedLabelId),
                                    [&] {
                                        try {
                                            outcome.Finished = EraseAndRead(link, command);
                                        } catch (const PortError &) {
                                        }
                                    });
            }
        } catch (const PortError &) {
        }
        // The upload window is closed even after a PortError, because the catch above lets control
        // reach this point.
        if (mode == UploadMode::Upload)
            view.CloseUploadWindow();
    }
    // The state and the controls are restored whether or not Connect succeeded.
    link.SetState(DeviceState::Stopping);
    view.SetControlsEnabled(true);
    return outcome;
}

}  // namespace vt27
