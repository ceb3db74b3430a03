/*
 * Moves the PV parameters between three places: the instrument, the parameter dialog (through
 * ParameterDialogView) and PvParameters, with the dialog in the middle. A download sends "B,n" for
 * each number of PvParameterNumbers in turn and puts field 2 into a dialog box, a main-window
 * control or PvParameters. It stops at the first failure and then copies the whole dialog into
 * PvParameters. An upload copies the dialog into PvParameters first and sends the "P" commands
 * without read-back. Only "P,15" is verified, through SendSensorUnitFlag.
 */
#include "device/PvParameterTransfer.h"

#include "common/Conventions.h"
#include "device/MeasurementCycle.h"
#include "device/ReplyText.h"

namespace vt27 {

namespace {

constexpr int kSeriesBox = 5;
constexpr int kParallelBox = 6;

// Applies read-back value v of parameter n; false when the control cannot
// take it (the reading stops there).
bool ApplyParameter(OperationContext &ctx, ParameterDialogView &dialog, int n, const QString &field2)
{
    // Only parameter 12 uses the raw text; every other case works from this numeric value.
    const double v = NumericValue(field2);
    const int iv = RoundToInt32(v);
    switch (n) {
    case 0:
        if (iv != 0 && iv != 1)
            return false;
        // This setter runs the checkbox's click handling, so the value also reaches Settings.
        ctx.view.SetManualRangeChecked(iv == 1);
        return true;
    case 1:
        return ctx.view.SelectVoltageRangeIndex(iv);
    case 2:
        return ctx.view.SelectCurrentRangeIndex(iv);
    case 3: case 4: case 5: case 6: case 7:
        // Parameters 3..7 map to coefficient boxes 0..4: parameter 5 (Beta) goes to box 2.
        dialog.SetCoefText(n - 3, FormatGeneral(v));
        return true;
    case 8:
        ctx.parameters.SensorSelect = RoundToInt16(v);
        return true;
    case 9:
        // This relies on 8 being read before 9 in PvParameterNumbers, so that SensorSelect is
        // already updated when the constant is stored.
        if (ctx.parameters.SensorSelect == 0)
            ctx.parameters.PyranometerConstant = v;
        else
            ctx.parameters.ReferenceCellConstant = v;
        return true;
    case 12:
        // The name is cut at its first CR, which drops the line end kept in the last field.
        dialog.SetCommentText(1, field2.left(field2.indexOf(u'\r') < 0 ? field2.size() : field2.indexOf(u'\r')));
        return true;
    case 13:
        dialog.SetCoefText(kSeriesBox, FormatGeneral(v));
        return true;
    case 14:
        dialog.SetCoefText(kParallelBox, FormatGeneral(v));
        return true;
    case 15:
        if (iv != 0 && iv != 1)
            return false;
        ctx.view.SetUseSensorUnitChecked(iv == 1);
        return true;
    // Numbers without a case are accepted and ignored.
    default:
        return true;
    }
}

PvReadFailure ReadBackFailure(const ReplyFieldArray &f, int n)
{
    const QString first = FieldText(f[0]).toUpper();
    // Checked first: an empty reply would otherwise fall through as Malformed.
    if (f[0].isEmpty() && f[1].isEmpty())
        return PvReadFailure::NoReply;
    if (first == QStringLiteral("NG"))
        return PvReadFailure::Refused;
    if (first != QStringLiteral("B"))
        return PvReadFailure::Malformed;
    // FieldText is needed here because field 1 may hold the line end. For reply "B,9\r\n" read for
    // n = 9, field 1 is "9\r\n": it fails the exact test in ReadPvParameter but matches here, so
    // the result is NoValue.
    if (FieldText(f[1]) != QString::number(n))
        return PvReadFailure::OtherParameter;
    return PvReadFailure::NoValue;
}

}  // namespace

void FillParameterDialog(const PvParameters &p, ParameterDialogView &dialog)
{
    dialog.SetCoefText(0, FormatGeneral(p.DeviceArea));
    dialog.SetCoefText(1, FormatGeneral(p.Alpha));
    dialog.SetCoefText(2, FormatGeneral(p.Beta));
    dialog.SetCoefText(3, FormatGeneral(p.Rs));
    dialog.SetCoefText(4, FormatGeneral(p.Kappa));
    // The counts are written as integers, not in the general format.
    dialog.SetCoefText(kSeriesBox, QString::number(p.SeriesCount));
    dialog.SetCoefText(kParallelBox, QString::number(p.ParallelCount));
    dialog.SetCommentText(0, p.Location);
    dialog.SetCommentText(1, p.DeviceName);
    dialog.SetCommentText(2, p.DeviceType);
}

void CopyParameterDialog(const ParameterDialogView &dialog, PvParameters &p)
{
    p.DeviceArea = NumericValue(dialog.CoefText(0));
    p.Alpha = NumericValue(dialog.CoefText(1));
    p.Beta = NumericValue(dialog.CoefText(2));
    p.Rs = NumericValue(dialog.CoefText(3));
    p.Kappa = NumericValue(dialog.CoefText(4));
    // Counts are stored as 16-bit integers.
    p.SeriesCount = RoundToInt16(NumericValue(dialog.CoefText(kSeriesBox)));
    p.ParallelCount = RoundToInt16(NumericValue(dialog.CoefText(kParallelBox)));
    p.Location = dialog.CommentText(0);
    p.DeviceName = dialog.CommentText(1);
    p.DeviceType = dialog.CommentText(2);
}

QString NormalizeCoefText(int index, const QString &text)
{
    double value = NumericValue(text);
    // Box 5 holding "0" or "-3" becomes "1"; the other boxes keep any value.
    if ((index == kSeriesBox || index == kParallelBox) && value < 1)
        value = 1;
    return FormatGeneral(value);
}

const QList<int> &PvParameterNumbers()
{
    static const QList<int> numbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15};
    return numbers;
}

PvReadFailure ReadPvParameter(OperationContext &ctx, ParameterDialogView &dialog, int n)
{
    DeviceLink &link = ctx.link;
    link.SendAndWait(QStringLiteral("B,") + QString::number(n));
    const ReplyFieldArray &f = link.ReplyFields();
    // A value that is only the line end is no value.
    if (f[0].toUpper() != QStringLiteral("B") || f[1] != QString::number(n) || FieldIsEmpty(f[2]))
        return ReadBackFailure(f, n);
    return ApplyParameter(ctx, dialog, n, f[2]) ? PvReadFailure::None : PvReadFailure::Unusable;
}

PvParameterReading ReadPvParameters(OperationContext &ctx, ParameterDialogView &dialog, const QList<int> &numbers)
{
    for (const int n : numbers) {
        // A PortError leaves this initial value, so a lost port is reported as LineLost at the
        // parameter being read.
        PvReadFailure failure = PvReadFailure::LineLost;
        try {
            failure = ReadPvParameter(ctx, dialog, n);
        } catch (const PortError &) {
        }
        if (failure != PvReadFailure::None)
            return {n, failure};
    }
    // The default reading, -1 with None, means every number was read.
    return {};
}

PvParameterReading DownloadPvParameters(OperationContext &ctx, ParameterDialogView &dialog)
{
    // This value is kept when Connect fails; no parameter is read in that case.
    PvParameterReading reading{-1, PvReadFailure::NotConnected};
    ctx.link.SetState(DeviceState::Communicating);
    if (Connect(ctx.link, ctx.view))
        reading = ReadPvParameters(ctx, dialog, PvParameterNumbers());
    ctx.link.SetState(DeviceState::Stopping);
    // The copy runs even after a failure, so values read before the stop still reach PvParameters,
    // together with the dialog's other boxes.
    CopyParameterDialog(dialog, ctx.parameters);
    dialog.CloseDialog();
    return reading;
}

bool UploadPvParameters(OperationContext &ctx)
{
    if (!Connect(ctx.link, ctx.view))
        return false;
    const PvParameters &p = ctx.parameters;
    // Six decimals: 0.5 is sent as "0.500000".
    const auto fixed = [](double v) { return FormatFixed(v, 6); };
    try {
        DeviceLink &link = ctx.link;
        link.SendAndWait(QStringLiteral("P,3,") + fixed(p.DeviceArea));
        link.SendAndWait(QStringLiteral("P,4,") + fixed(p.Alpha));
        link.SendAndWait(QStringLiteral("P,5,") + fixed(p.Beta));
        link.SendAndWait(QStringLiteral("P,6,") + fixed(p.Rs));
        link.SendAndWait(QStringLiteral("P,7,") + fixed(p.Kappa));
        link.SendAndWait(QStringLiteral("P,12,") + p.DeviceName);
        link.SendAndWait(QStringLiteral("P,13,") + QString::number(p.SeriesCount));
        link.SendAndWait(QStringLiteral("P,14,") + QString::number(p.ParallelCount));
    } catch (const PortError &) {
        return false;
    }
    // The result of this call does not change the return value, which is true once the eight
    // commands were sent.
    SendSensorUnitFlag(ctx);
    return true;
}

void UploadParameterButton(OperationContext &ctx, ParameterDialogView &dialog)
{
    // The dialog is copied first so that the upload sends the values as edited; the dialog closes
    // whether or not the upload succeeded.
    CopyParameterDialog(dialog, ctx.parameters);
    UploadPvParameters(ctx);
    dialog.CloseDialog();
}

}  // namespace vt27
