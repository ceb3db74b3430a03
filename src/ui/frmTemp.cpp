/*
 * Builds the temperature dialog and serves as the view for MeasureTemperature. Two framed rows,
 * one for input 1 and one for input 2, each hold a read-only reading box and a Measure button.
 * Each button passes its input number to MeasureTemperature, which writes back through
 * SetTemperatureText. The averaging box is filled from the parameters after localization. OK
 * applies the pending focus-loss rules, stores the boxes through AcceptTemperatureDialog and
 * closes with accept.
 */
#include "ui/frmTemp.h"

#include "ui/BoxBehaviour.h"
#include "ui/DialogFrame.h"
#include "ui/LocalizeForm.h"
#include "device/OperationContext.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vt27 {

namespace {
// Builds a sunken, right-aligned reading box drawn black on white whatever the theme is.
QLabel *ReadingBox(QWidget *owner, QRect where)
{
    auto *box = new QLabel(owner);
    box->setGeometry(where);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setAutoFillBackground(true);
    QPalette white = box->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(white);
    return box;
}
}  // namespace

frmTemp::frmTemp(QWidget *owner, OperationContext &ctx) : QDialog(owner), m_ctx(ctx)
{
    SetupFixedDialog(this, 4545, 3960);
    ApplyDesignFont(this);
    SetTextId(this, 3000);

    // Pointers to the member pointers let the loop set Label2, Label5, Command1 and Command2 by
    // index.
    QLabel **readings[2] = {&Label2, &Label5};
    QPushButton **buttons[2] = {&Command1, &Command2};
    for (int i = 0; i < 2; ++i) {
        // The frames sit at y = 120 and 1260, each 1020 twips high.
        auto *frame = Tagged<QGroupBox>(this, i == 0 ? 3001 : 3004, TwipsRect(120, 120 + i * 1140, 4215, 1020));
        // The inner captions are hidden at load.
        TaggedLabel(frame, i == 0 ? 3002 : 3004, TwipsRect(120, 420, 1095, 255))->hide();
        *readings[i] = ReadingBox(frame, TwipsRect(240, 390, 1695, 345));
        TaggedLabel(frame, 42, TwipsRect(2040, 420, 615, 255));
        *buttons[i] = Tagged<QPushButton>(frame, 3003, TwipsRect(2760, 330, 1335, 435));
    }

    TaggedLabel(this, 3007, TwipsRect(120, 2490, 2175, 255))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text1 = new QLineEdit(this);
    Text1->setGeometry(TwipsRect(2400, 2460, 495, 315));
    // The averaging count takes at most 2 typed characters.
    SetTypingLimit(Text1, 2);
    Text1->setAlignment(Qt::AlignRight);
    TaggedLabel(this, 3008, TwipsRect(3000, 2490, 1215, 255));

    Command3 = Tagged<QPushButton>(this, 31, TwipsRect(1080, 2940, 1455, 435));
    Command4 = Tagged<QPushButton>(this, 32, TwipsRect(2760, 2940, 1455, 435));

    SelectAllOnFocus(Text1);
    NormalizeOnFocusLoss(Text1, NormalizeAveragingText);
    connect(Command1, &QPushButton::clicked, this, [this] { MeasureTemperature(m_ctx, *this, 1); });
    connect(Command2, &QPushButton::clicked, this, [this] { MeasureTemperature(m_ctx, *this, 2); });
    connect(Command3, &QPushButton::clicked, this, [this] {
        ApplyFocusLossRules(this);
        AcceptTemperatureDialog(m_ctx.parameters, *this);
        accept();
    });
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    SetEnterButton(this, Command3);

    LocalizeForm(this);
    // Filled after localization so the stored count is what shows.
    SetBoxText(Text1, QString::number(m_ctx.parameters.TemperatureAveraging));
}

QString frmTemp::AveragingText() const
{
    return Text1->text();
}

// Input 1 goes to Label2; any other input number goes to Label5.
void frmTemp::SetTemperatureText(int input, const QString &text)
{
    (input == 1 ? Label2 : Label5)->setText(text);
}

}  // namespace vt27
