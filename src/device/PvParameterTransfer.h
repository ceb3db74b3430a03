#pragma once
// frmParameter's routines: fill the dialog from PvParameters, read the
// parameters from the instrument into the dialog (and the range and sensor
// controls of the main window), copy the dialog back, send the parameters.

#include "device/OperationContext.h"

#include <QList>
#include <QString>

namespace vt27 {

// The dialog's boxes: TextCOEF(0..6) are Area, Alpha, Beta, Rs, Kappa,
// Series, Parallel; TextCOMMENT(0..2) are site name, device name, device type.
constexpr int kCoefBoxCount = 7;
constexpr int kCommentBoxCount = 3;

class ParameterDialogView {
public:
    virtual ~ParameterDialogView() = default;
    virtual QString CoefText(int index) const = 0;
    virtual void SetCoefText(int index, const QString &text) = 0;
    virtual QString CommentText(int index) const = 0;
    virtual void SetCommentText(int index, const QString &text) = 0;
    virtual void CloseDialog() = 0;
};

// Dialog load: the boxes from PvParameters (numbers in the general format).
void FillParameterDialog(const PvParameters &parameters, ParameterDialogView &dialog);
// The boxes into PvParameters (numeric values; the counts as integers).
void CopyParameterDialog(const ParameterDialogView &dialog, PvParameters &parameters);
// A numeric box losing the focus: its value in the general format; the count
// boxes (5, 6) show at least 1.
QString NormalizeCoefText(int index, const QString &text);

// Why a parameter could not be read back.
enum class PvReadFailure {
    None,
    NotConnected,     // Connect failed (it showed 9000)
    NoReply,          // nothing came
    Refused,          // field 0 is "NG"
    OtherParameter,   // a "B" reply for another number
    Malformed,        // neither "B" nor "NG"
    NoValue,          // field 2 is empty
    Unusable,         // a value the control cannot take
    LineLost,         // the port failed
};

// What a Download read: the parameter it stopped at (-1 when it read every
// one) and why. The parameters after it were not read either.
struct PvParameterReading {
    int FailedParameter = -1;
    PvReadFailure Failure = PvReadFailure::None;
    bool Complete() const { return Failure == PvReadFailure::None; }
};

// The parameter numbers a Download reads, in order.
const QList<int> &PvParameterNumbers();

// "B," n and, when the reply holds, its value into the dialog, the main
// window or PvParameters as the Download button takes it. Throws PortError.
PvReadFailure ReadPvParameter(OperationContext &ctx, ParameterDialogView &dialog, int n);

// ReadPvParameter for each number in order, up to the first that fails;
// a port failure is LineLost.
PvParameterReading ReadPvParameters(OperationContext &ctx, ParameterDialogView &dialog, const QList<int> &numbers);

// Download button: reads "B," 0..15 (without 10, 11) into the dialog and the
// main window, stopping at the first malformed read-back; then copies the
// dialog into PvParameters and closes it. Returns where the reading stopped.
PvParameterReading DownloadPvParameters(OperationContext &ctx, ParameterDialogView &dialog);

// Sends "P,3," .. "P,7," ("0.000000"), "P,12," name, "P,13,", "P,14,", then
// SendSensorUnitFlag. False when Connect failed.
bool UploadPvParameters(OperationContext &ctx);
// Upload button: copy the dialog, UploadPvParameters, close.
void UploadParameterButton(OperationContext &ctx, ParameterDialogView &dialog);

}  // namespace vt27
