#include "cli/DeviceMessages.h"

#include "common/UiText.h"
#include "device/DataDownload.h"
#include "device/DeviceLink.h"
#include "device/ReplyText.h"

#include <QMap>
#include <QStringList>

namespace vt27::cli {

QString LineLostText()
{
    return UiText(9100);
}

QString ParameterKey(int n)
{
    static const QMap<int, QString> keys = {
        {0, QStringLiteral("ManualRange")},    {1, QStringLiteral("VoltageRange")},
        {2, QStringLiteral("CurrentRange")},   {3, QStringLiteral("DeviceArea")},
        {4, QStringLiteral("Alpha")},          {5, QStringLiteral("Beta")},
        {6, QStringLiteral("Rs")},             {7, QStringLiteral("Kappa")},
        {8, QStringLiteral("SensorSelect")},   {9, QStringLiteral("SensorConstant")},
        {12, QStringLiteral("DeviceName")},    {13, QStringLiteral("SeriesCount")},
        {14, QStringLiteral("ParallelCount")}, {15, QStringLiteral("UseSensorUnit")},
    };
    return keys.value(n, QString::number(n));
}

QString ReadFailureText(const PvParameterReading &reading)
{
    QString reason;
    switch (reading.Failure) {
    case PvReadFailure::NoReply: reason = UiText(9103); break;
    case PvReadFailure::Refused: reason = UiText(9104); break;
    case PvReadFailure::OtherParameter: reason = UiText(9105); break;
    case PvReadFailure::Malformed: reason = UiText(9106); break;
    case PvReadFailure::NoValue: reason = UiText(9107); break;
    case PvReadFailure::Unusable: reason = UiText(9108); break;
    case PvReadFailure::LineLost: reason = LineLostText(); break;
    case PvReadFailure::NotConnected: reason = UiText(9000); break;
    case PvReadFailure::None: break;
    }
    return UiText(9101).arg(ParameterKey(reading.FailedParameter)).arg(reading.FailedParameter).arg(reason);
}

QString DownloadErrorText(int error)
{
    QString reason;
    switch (error) {
    case kDownloadRefused: reason = UiText(9104); break;
    case kDownloadNgInBlock: reason = UiText(9122); break;
    case kDownloadShort: reason = UiText(9123); break;
    case kDownloadBadName: reason = UiText(9124); break;
    case kDownloadWriteFailed: reason = UiText(9125); break;
    case kDownloadUnreadable: reason = UiText(9127); break;
    default: reason = UiText(9121); break;
    }
    // The number is the one the communication log gives ("E Load Err=").
    return reason + u' ' + UiText(9128).arg(error);
}

QString ReplyLine(const DeviceLink &link)
{
    QStringList fields;
    for (const QString &field : link.ReplyFields())
        fields << field;
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return FieldText(fields.join(u','));
}

}  // namespace vt27::cli
