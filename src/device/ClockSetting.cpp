/*
 * Sets the instrument's clock. ClockCommand formats the computer's local time into the set
 * command, and ClockDifferenceSeconds parses the time the instrument reports back and compares it
 * with the computer's. SetClock runs the exchange on a connected link and repeats until the
 * read-back time is within tolerance or the attempts run out. A Main Unit whose version is not
 * above the read-back threshold is taken as set after the first send.
 */
#include "device/ClockSetting.h"

#include "common/Conventions.h"
#include "common/UiText.h"

namespace vt27 {

namespace {

// Main Units up to this version cannot read their clock back.
constexpr double kLastVersionWithoutClockRead = 2.03;
// Returned for an unparsable field; it lies outside the 30 s tolerance, so an unreadable reply
// counts as a failed attempt.
constexpr qint64 kInvalidDifference = 1000;

}  // namespace

QString ClockCommand(const QDateTime &now)
{
    // The result is "T," then eight date digits, a literal 0 and six time digits, 17 characters in
    // all.
    return QStringLiteral("T,") + now.date().toString(QStringLiteral("yyyyMMdd")) + u'0' +
           now.time().toString(QStringLiteral("HHmmss"));
}

qint64 ClockDifferenceSeconds(const QString &field2, const QDateTime &now)
{
    // Characters 1-8 the date, 9 the separating 0, 10-15 the time.
    const QString text = field2.left(8) + field2.mid(9, 6);
    const QDateTime instrument = QDateTime::fromString(text, QStringLiteral("yyyyMMddHHmmss"));
    // Both checks must pass; a field shorter than 15 characters yields fewer than 14 characters of
    // text.
    if (text.size() != 14 || !instrument.isValid())
        return kInvalidDifference;
    // Milliseconds are dropped from the computer's time, so both sides are compared in whole
    // seconds.
    const QDateTime computer(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return computer.secsTo(instrument);
}

bool SetClock(OperationContext &ctx)
{
    DeviceLink &link = ctx.link;
    MainWindowView &view = ctx.view;
    link.SetState(DeviceState::Communicating);
    view.SetControlsEnabled(false);
    bool done = false;
    if (Connect(link, view)) {
        try {
            for (int attempt = 0; attempt < kClockAttempts && !done; ++attempt) {
                link.SendAndWait(ClockCommand(link.GetClock().now()));
                // Any version not strictly above 2.03 counts as unable to read back, so the first
                // send is accepted and no K,16 is sent.
                if (!(NumericValue(view.MainVersion()) > kLastVersionWithoutClockRead)) {
                    done = true;
                    break;
                }
                link.SendAndWait(QStringLiteral("K,16"));
                const ReplyFieldArray &f = link.ReplyFields();
                // A reply that is not K, or whose field 2 is too short for date and time, uses up
                // an attempt without a comparison.
                if (f[0].toUpper() != QStringLiteral("K") || f[2].size() < 15)
                    continue;
                const qint64 difference = ClockDifferenceSeconds(f[2], link.GetClock().now());
                // A difference from -30 to 30 seconds, both ends included, ends the loop.
                done = difference >= -kClockToleranceSeconds && difference <= kClockToleranceSeconds;
            }
            if (!done)
                view.ShowError(view.Caption(), UiText(kClockErrorTextId));
        } catch (const PortError &) {
        }
    }
    // Controls and state are restored on every path, including a failed Connect and a port error.
    view.SetControlsEnabled(true);
    link.SetState(DeviceState::Stopping);
    return done;
}

}  // namespace vt27
