#pragma once
// The progress of a report run: "In Processing...", the running number and
// "/ " with the count, and Cancel, which ends the run after the record in
// progress (or at once while the office does not answer).

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

namespace vt27 {

class frmProgress : public QDialog {
    Q_OBJECT
public:
    explicit frmProgress(QWidget *owner);
    // Label 0 to 2; the new text is painted at once (the run keeps the
    // event loop busy).
    void UpdateLabel(int index, const QString &text);
    // True once Cancel was pressed.
    bool IsCancel() const { return m_cancel; }
    std::array<QLabel *, 3> Label{};
    QPushButton *Command1 = nullptr;   // Cancel

protected:
    // Closed by the run when it ends; Escape counts as Cancel.
    void reject() override;

private:
    bool m_cancel = false;
};

}  // namespace vt27
