/*
 * Builds a fixed-size question dialog with a centred prompt and two buttons whose captions follow
 * the current language. Yes sets fYesNo and accepts; No clears it and rejects. A caller can
 * therefore read either the exec result or fYesNo.
 */
#include "ui/frmYesNo.h"

#include "ui/DialogFrame.h"
#include "ui/LocalizeForm.h"
#include "common/UiText.h"

#include <QLabel>
#include <QPushButton>

namespace vt27 {

frmYesNo::frmYesNo(QWidget *owner) : QDialog(owner)
{
    SetupFixedDialog(this, 4545, 1515, false);
    ApplyDesignFont(this);
    setWindowTitle(LocalizedCaption(10, DesignText(10)));
    Label1 = new QLabel(UiText(8000), this);
    Label1->setAlignment(Qt::AlignCenter);
    QFont big = Label1->font();
    big.setPointSizeF(11.25);
    Label1->setFont(big);
    Label1->setGeometry(TwipsRect(60, 120, 4335, 375));
    // The language is read once, at construction. Both captions keep their &Y and &N mnemonics in
    // either language.
    const bool japanese = IsJapanese();
    cmdYesNo[0] = new QPushButton(japanese ? QStringLiteral("はい(&Y)") : QStringLiteral("Yes(&Y)"), this);
    cmdYesNo[1] = new QPushButton(japanese ? QStringLiteral("いいえ(&N)") : QStringLiteral("No(&N)"), this);
    cmdYesNo[0]->setGeometry(TwipsRect(600, 600, 1335, 435));
    cmdYesNo[1]->setGeometry(TwipsRect(2520, 600, 1335, 435));
    connect(cmdYesNo[0], &QPushButton::clicked, this, [this] { fYesNo = true; accept(); });
    // fYesNo starts false and only Yes sets it, so a new dialog closed any other way also reads
    // false.
    connect(cmdYesNo[1], &QPushButton::clicked, this, [this] { fYesNo = false; reject(); });
}

}  // namespace vt27
