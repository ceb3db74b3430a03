#include "ui/frmProgress.h"

#include "ui/DialogFrame.h"
#include "ui/LocalizeForm.h"
#include "common/UiText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace vt27 {

frmProgress::frmProgress(QWidget *owner) : QDialog(owner)
{
    SetupFixedDialog(this, 3840, 2070, false);
    // The run owns the program while it goes: only Cancel takes input.
    setModal(false);
    setWindowModality(Qt::ApplicationModal);
    ApplyDesignFont(this);
    setWindowTitle(UiText(8501));
    Label[0] = new QLabel(this);
    Label[0]->setGeometry(TwipsRect(240, 180, 3270, 255));
    Label[1] = new QLabel(this);
    Label[1]->setGeometry(TwipsRect(240, 540, 1455, 255));
    Label[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label[2] = new QLabel(this);
    Label[2]->setGeometry(TwipsRect(1800, 540, 1455, 255));
    Command1 = Tagged<QPushButton>(this, 32, TwipsRect(1080, 960, 1455, 495));
    LocalizeForm(this);
    connect(Command1, &QPushButton::clicked, this, &frmProgress::reject);
}

void frmProgress::reject()
{
    m_cancel = true;
    Command1->setEnabled(false);   // taken: the run ends as soon as it can
}

void frmProgress::UpdateLabel(int index, const QString &text)
{
    if (index < 0 || index >= int(Label.size()))
        return;
    Label[std::size_t(index)]->setText(text);
    Label[std::size_t(index)]->repaint();
    // Paint only: input is taken while the office works.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace vt27
