/*
 * Shows one centred label in a fixed-size dialog. As a progress window, callers feed it text
 * through SetProgress. After ArmErase, its one-shot timer runs the stored erase routine once,
 * shows the erase label and closes the dialog as Accepted.
 */
#include "ui/frmUPLOAD.h"

#include "ui/DialogFrame.h"
#include "ui/LocalizeForm.h"
#include "common/UiText.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace vt27 {

frmUPLOAD::frmUPLOAD(QWidget *owner) : QDialog(owner)
{
    SetupFixedDialog(this, 3840, 960, false);
    ApplyDesignFont(this);
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    QFont big = Label1->font();
    big.setPointSizeF(15.75);
    Label1->setFont(big);
    // The label covers the whole client area, so its centred text sits in the middle of the
    // window.
    Label1->setGeometry(rect());
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frmUPLOAD::tick);
}

void frmUPLOAD::ArmErase(const QString &label, std::function<void()> erase)
{
    m_eraseLabel = label;
    m_erase = std::move(erase);
    // The 100 ms delay lets the dialog appear, for example through exec, before tick runs the
    // erase.
    Timer1->start(100);
}

void frmUPLOAD::SetProgress(const QString &text)
{
    Label1->setText(text);
    // The repaint and processEvents calls draw the text at once, because the calling upload loop
    // keeps the event loop from running between updates.
    Label1->repaint();
    setFocus();
    QApplication::processEvents();
}

void frmUPLOAD::tick()
{
    Timer1->stop();
    Label1->setText(m_eraseLabel);
    Label1->repaint();
    if (m_erase)
        m_erase();
    // Clearing the routine keeps a later timeout from running the erase a second time.
    m_erase = nullptr;
    // The dialog closes through done, because reject is overridden here to do nothing.
    QDialog::done(QDialog::Accepted);
}

}  // namespace vt27
