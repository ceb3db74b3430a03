/*
 * Brings the link to a state where commands can be exchanged. Connect reopens the port, handshakes
 * and, on first use, reads the firmware versions into the view. CleanVersion turns a raw version
 * field into label text. A main version from the "V" readings is accepted only when two readings
 * agree. Once a nonzero main version is shown, VersionsKnown skips the reading on later connects
 * until a failed connect clears it.
 */
#include "device/Connection.h"

#include "common/Conventions.h"
#include "device/DeviceLink.h"
#include "settings/Settings.h"
#include "common/UiText.h"

namespace vt27 {

namespace {

struct VersionReading {
    QString main;
    QString sensor;
};

VersionReading ReadVersions(DeviceLink &link)
{
    link.SendAndWait(QStringLiteral("V"));
    return {link.ReplyFields()[1], link.ReplyFields()[2]};
}

void ReadAndShowVersions(DeviceLink &link, ConnectionView &view)
{
    // The labels show the unknown text until a valid reading replaces them, and they keep it when
    // the last reply is not V.
    view.SetMainVersion(kUnknownVersion);
    view.SetSensorVersion(kUnknownVersion);
    const VersionReading first = ReadVersions(link);
    const VersionReading second = ReadVersions(link);
    VersionReading result = first;
    // Equal first and second readings are taken as they are; otherwise a third reading decides,
    // and it wins only by matching one of the two.
    if (first.main != second.main) {
        const VersionReading third = ReadVersions(link);
        if (third.main != first.main && third.main != second.main)
            result = {QStringLiteral("0.000"), QStringLiteral("0.000")};
        else
            result = third;
    }
    // Only the last reply's first field is checked, and it decides whether any reading is shown.
    if (link.ReplyFields()[0].toUpper() != QStringLiteral("V"))
        return;
    view.SetMainVersion(CleanVersion(result.main));
    view.SetSensorVersion(CleanVersion(result.sensor));
    if (NumericValue(view.MainVersion()) != 0)
        link.SetVersionsKnown(true);
}

}  // namespace

bool Connect(DeviceLink &link, ConnectionView &view)
{
    try {
        link.OpenPort();
        if (!link.PortOpen())
            link.Port().open(PortNameFromSettings(link.GetSettings()));

        bool answered = false;
        for (int attempt = 0; attempt < 2 && !answered; ++attempt) {
            link.SendCommand(QStringLiteral("J,1"));
            // Any reply other than none counts, so even a refusal shows that the instrument is
            // listening.
            answered = link.ReceiveReply() != kReplyNone;
        }
        if (answered) {
            // After a short pause one more J,1 is exchanged; its reply is read but not checked.
            link.WaitMilliseconds(100);
            link.SendCommand(QStringLiteral("J,1"));
            link.ReceiveReply();
            if (!link.VersionsKnown())
                ReadAndShowVersions(link, view);
            return true;
        }
    } catch (const PortError &) {
    }

    // Reached after two silent handshakes or after any port error, including one during the
    // version reading.
    link.SetState(DeviceState::Stopping);
    view.SetMainVersion(kUnknownVersion);
    view.SetSensorVersion(kUnknownVersion);
    link.SetVersionsKnown(false);
    // OpenPort swallows its own errors, so this reopening cannot throw out of the failure path.
    link.OpenPort();
    view.ShowError(view.Caption(), UiText(kComPortErrorTextId));
    return false;
}

QString CleanVersion(const QString &text)
{
    if (text.isEmpty())
        return kUnknownVersion;
    qsizetype first = 0;
    // Example: "V1.05\r\n" skips the V and then loses its line end, giving "1.05".
    while (first < text.size() && !(text[first] >= u'0' && text[first] <= u'9'))
        ++first;
    if (first >= text.size())
        return kUnknownVersion;
    // The last field of a reply keeps its line end, which a label would
    // show as a second, cut-off line.
    QString rest = text.mid(first);
    while (!rest.isEmpty() && (rest.back() == u'\r' || rest.back() == u'\n'))
        rest.chop(1);
    // A text whose digits evaluate to zero, such as "0.000", is shown as unknown.
    return NumericValue(rest) != 0 ? rest : kUnknownVersion;
}

}  // namespace vt27
