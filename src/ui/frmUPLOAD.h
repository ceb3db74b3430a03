#pragma once
// What the upload and the erasures are doing: the upload's progress (not
// modal, driven by the upload loop) or the erase (modal; its one-shot timer
// sends the command and closes the window).

#include <QDialog>
#include <functional>

class QLabel;
class QTimer;

namespace vt27 {

class frmUPLOAD : public QDialog {
    Q_OBJECT
public:
    explicit frmUPLOAD(QWidget *owner);
    // Erase mode: label and erase routine run by the one-shot 100 ms timer.
    void ArmErase(const QString &label, std::function<void()> erase);
    void SetProgress(const QString &text);
    QLabel *Label1;
    QTimer *Timer1;

protected:
    // The window closes itself when its work is done, never by Escape.
    void reject() override {}

private:
    void tick();
    QString m_eraseLabel;
    std::function<void()> m_erase;
};

}  // namespace vt27
