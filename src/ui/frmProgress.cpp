#include "ui/frmProgress.h"

#include "ui/DialogFrame.h"
#include "ui/LocalizeForm.h"
#include "common/UiText.h"

#include <QCoreApplication>
#include <QLabel>

namespace vt27 {

frmProgress::frmProgress(QWidget *owner) : QDialog(owner)
{
    SetupFixedDialog(this, 3840, 1380, false);
    setModal(false);
    ApplyDesignFont(this);
    setWindowTitle(UiText(8501));
    Label[0] = new QLabel(this);
    Label[0]->setGeometry(TwipsRect(240, 180, 3270, 255));
    Label[1] = new QLabel(this);
    Label[1]->setGeometry(TwipsRect(240, 540, 1455, 255));
    Label[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label[2] = new QLabel(this);
    Label[2]->setGeometry(TwipsRect(1800, 540, 1455, 255));
}

void frmProgress::UpdateLabel(int index, const QString &text)
{
    if (index < 0 || index >= int(Label.size()))
        return;
    Label[std::size_t(index)]->setText(text);
    Label[std::size_t(index)]->repaint();
    // Paint only: a click meanwhile must not start a second run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace vt27
