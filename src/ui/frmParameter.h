#pragma once
// PV device parameters: edited here, read from the instrument (Download) or
// sent to it (Upload); both end the dialog.

#include "device/PvParameterTransfer.h"

#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;

namespace vt27 {

struct OperationContext;

class frmParameter : public QDialog, public ParameterDialogView {
    Q_OBJECT
public:
    frmParameter(QWidget *owner, OperationContext &ctx);

    std::array<QLineEdit *, kCoefBoxCount> TextCOEF{};
    std::array<QLineEdit *, kCommentBoxCount> TextCOMMENT{};
    QPushButton *Command1;   // Download
    QPushButton *Command3;   // Upload
    QPushButton *Command4;   // Cancel

    QString CoefText(int index) const override;
    void SetCoefText(int index, const QString &text) override;
    QString CommentText(int index) const override;
    void SetCommentText(int index, const QString &text) override;
    void CloseDialog() override;

private:
    OperationContext &m_ctx;
};

}  // namespace vt27
