/*
 * Shows and drives the progress of a record download. A 10 ms timer takes the loader's progress
 * text and one more step on each tick. Cancel and Escape only tell the loader to stop. The dialog
 * closes itself with accept once Tick reports that nothing more is left.
 */
#include "ui/frmLoad.h"

#include "ui/DialogFrame.h"
#include "ui/LocalizeForm.h"
#include "device/DataDownload.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace vt27 {

frmLoad::frmLoad(QWidget *owner, RecordLoader &loader) : QDialog(owner), m_loader(loader)
{
    SetupFixedDialog(this, 3840, 2070, false);
    ApplyDesignFont(this);
    SetTextId(this, 103, QStringLiteral("Data Load"));
    Label1 = Tagged<QLabel>(this, 6001, TwipsRect(240, 180, 3255, 255));
    Label2 = new QLabel(this);
    Label2->setGeometry(TwipsRect(240, 540, 3255, 255));
    Label2->setAlignment(Qt::AlignCenter);
    Command1 = Tagged<QPushButton>(this, 32, TwipsRect(1080, 960, 1455, 495));
    Timer1 = new QTimer(this);
    Timer1->setInterval(10);
    LocalizeForm(this);
    connect(Command1, &QPushButton::clicked, this, [this] { m_loader.Cancel(); });
    connect(Timer1, &QTimer::timeout, this, &frmLoad::tick);
    Timer1->start();
}

void frmLoad::reject()
{
    // The base reject is not called, so the dialog stays open until the loader's Tick returns
    // false.
    m_loader.Cancel();
}

void frmLoad::tick()
{
    // A transfer processes events while it waits: ticks must not nest.
    if (m_inTick)
        return;
    m_inTick = true;
    Label2->setText(m_loader.ProgressText());
    const bool more = m_loader.Tick();
    m_inTick = false;
    if (!more) {
        Timer1->stop();
        accept();
    }
}

}  // namespace vt27
