#pragma once
// frmParameter's routines: fill the dialog from PvParameters, read the
// parameters from the instrument into the dialog (and the range and sensor
// controls of the main window), copy the dialog back, send the parameters.

#include "device/OperationContext.h"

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

// Download button: reads "B," 0..15 (without 10, 11) into the dialog and the
// main window, stopping at the first malformed read-back; then copies the
// dialog into PvParameters and closes it. True when every value was read (the
// window ignores it; vt27-tool fails without it).
bool DownloadPvParameters(OperationContext &ctx, ParameterDialogView &dialog);

// Sends "P,3," .. "P,7," ("0.000000"), "P,12," name, "P,13,", "P,14,", then
// SendSensorUnitFlag. False when Connect failed.
bool UploadPvParameters(OperationContext &ctx);
// Upload button: copy the dialog, UploadPvParameters, close.
void UploadParameterButton(OperationContext &ctx, ParameterDialogView &dialog);

}  // namespace vt27
