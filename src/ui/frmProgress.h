#pragma once
// The progress of a report run: "In Processing...", the running number and
// "/ " with the count. Only a display: it has no close box and no cancel.

#include <QDialog>
#include <array>

class QLabel;

namespace vt27 {

class frmProgress : public QDialog {
    Q_OBJECT
public:
    explicit frmProgress(QWidget *owner);
    // Label 0 to 2; the new text is painted at once (the run keeps the
    // event loop busy).
    void UpdateLabel(int index, const QString &text);
    // Stays false: there is no way to cancel.
    bool IsCancel() const { return false; }
    std::array<QLabel *, 3> Label{};

protected:
    // Closed by the run when it ends, never by Escape.
    void reject() override {}
};

}  // namespace vt27
