/*
 * Builds the parameter dialog and serves as the view that the parameter transfer code reads and
 * fills. Seven coefficient boxes are built: indices 0 to 4 sit in captioned rows with units, and 5
 * and 6 sit in a combination group. Three comment boxes sit in their own group. Controls are
 * created first, then localized, then filled from m_ctx.parameters. Download and Upload both first
 * run the pending focus-loss rules, so the box that still has the focus is normalized before the
 * transfer code reads or overwrites the boxes.
 */
#include "ui/frmParameter.h"

#include "ui/BoxBehaviour.h"
#include "ui/DialogFrame.h"
#include "ui/LocalizeForm.h"
#include "device/OperationContext.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vt27 {

frmParameter::frmParameter(QWidget *owner, OperationContext &ctx) : QDialog(owner), m_ctx(ctx)
{
    SetupFixedDialog(this, 4920, 5235);
    ApplyDesignFont(this);
    SetTextId(this, 2000);

    struct CoefRow {
        int captionId;
        int unitId;
        const char *unit;
    };
    // Only the first row has a literal unit with no text id (-1); the other rows take their unit
    // text from DesignText(unitId).
    const std::array<CoefRow, 5> rows{{{2003, -1, "m^2"}, {2004, 41, nullptr}, {2005, 45, nullptr},
                                       {2006, 43, nullptr}, {2007, 44, nullptr}}};
    for (int i = 0; i < 5; ++i) {
        // Rows are 390 twips apart: for i = 2, y = 900. Captions and units sit 30 lower so they
        // line up with the 315-high box.
        const double y = 120 + i * 390;
        const CoefRow &row = rows[std::size_t(i)];
        TaggedLabel(this, row.captionId, DesignText(row.captionId), TwipsRect(120, y + 30, 2655, 255));
        TextCOEF[std::size_t(i)] = new QLineEdit(this);
        TextCOEF[std::size_t(i)]->setGeometry(TwipsRect(2820, y, 1035, 315));
        // Each row box takes at most 8 typed characters.
        SetTypingLimit(TextCOEF[std::size_t(i)], 8);
        TaggedLabel(this, row.unitId, row.unit ? QString::fromLatin1(row.unit) : DesignText(row.unitId),
              TwipsRect(3900, y + 30, 900, 255));
    }

    auto *combination = Tagged<QGroupBox>(this, 2020, TwipsRect(120, 2070, 4575, 705));
    for (int i = 0; i < 2; ++i) {
        // The two group boxes start at x = 240 and 2520, each with its box 1140 to the right of
        // its caption.
        const double x = 240 + i * 2280;
        TaggedLabel(combination, 2021 + i, DesignText(2021 + i), TwipsRect(x, 330, 1095, 255));
        TextCOEF[std::size_t(5 + i)] = new QLineEdit(combination);
        TextCOEF[std::size_t(5 + i)]->setGeometry(TwipsRect(x + 1140, 300, 615, 315));
        // The combination boxes take only 2 characters.
        SetTypingLimit(TextCOEF[std::size_t(5 + i)], 2);
    }
    for (QLineEdit *box : TextCOEF)
        box->setAlignment(Qt::AlignRight);

    auto *comments = Tagged<QGroupBox>(this, 2010, TwipsRect(120, 2850, 4575, 1380));
    // Typing limits per comment box, in order: 11, 8 and 11.
    const std::array<int, 3> lengths{11, 8, 11};
    for (int i = 0; i < 3; ++i) {
        const double y = 300 + i * 360;
        TaggedLabel(comments, 2011 + i, DesignText(2011 + i), TwipsRect(240, y + 30, 1815, 255));
        TextCOMMENT[std::size_t(i)] = new QLineEdit(comments);
        TextCOMMENT[std::size_t(i)]->setGeometry(TwipsRect(2160, y, 2175, 315));
        SetTypingLimit(TextCOMMENT[std::size_t(i)], lengths[std::size_t(i)]);
    }

    Command1 = Tagged<QPushButton>(this, 2030, TwipsRect(120, 4320, 1455, 435));
    Command3 = Tagged<QPushButton>(this, 2031, TwipsRect(1680, 4320, 1455, 435));
    Command4 = Tagged<QPushButton>(this, 32, TwipsRect(3240, 4320, 1455, 435));

    for (int i = 0; i < kCoefBoxCount; ++i) {
        SelectAllOnFocus(TextCOEF[std::size_t(i)]);
        // i is captured by value, so NormalizeCoefText knows which box's rules apply when that box
        // loses focus.
        NormalizeOnFocusLoss(TextCOEF[std::size_t(i)], [i](const QString &t) { return NormalizeCoefText(i, t); });
    }
    for (QLineEdit *box : TextCOMMENT)
        SelectAllOnFocus(box);

    connect(Command1, &QPushButton::clicked, this, [this] {
        ApplyFocusLossRules(this);
        DownloadPvParameters(m_ctx, *this);
    });
    connect(Command3, &QPushButton::clicked, this, [this] {
        ApplyFocusLossRules(this);
        UploadParameterButton(m_ctx, *this);
    });
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    // No button is set as the Enter button here, unlike the print, radiation and temperature
    // dialogs.
    SetEnterButton(this, nullptr);

    LocalizeForm(this);
    // Filling comes last, after localization, so the loaded values are not replaced by design
    // texts.
    FillParameterDialog(m_ctx.parameters, *this);
}

QString frmParameter::CoefText(int index) const
{
    // An index out of range gives an empty string instead of touching the array.
    return index >= 0 && index < kCoefBoxCount ? TextCOEF[std::size_t(index)]->text() : QString();
}

void frmParameter::SetCoefText(int index, const QString &text)
{
    // An index out of range is silently ignored.
    if (index >= 0 && index < kCoefBoxCount)
        SetBoxText(TextCOEF[std::size_t(index)], text);
}

QString frmParameter::CommentText(int index) const
{
    return index >= 0 && index < kCommentBoxCount ? TextCOMMENT[std::size_t(index)]->text() : QString();
}

void frmParameter::SetCommentText(int index, const QString &text)
{
    if (index >= 0 && index < kCommentBoxCount)
        SetBoxText(TextCOMMENT[std::size_t(index)], text);
}

void frmParameter::CloseDialog()
{
    // The transfer code ends the dialog through this call, with the Accepted result.
    accept();
}

}  // namespace vt27
