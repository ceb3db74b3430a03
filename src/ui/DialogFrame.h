#pragma once
// The dialogs' fixed frames: sizes are given as outer sizes in twips; the
// client area is what is left inside the border and the caption bar.

#include "ui/Twips.h"

#include <QDialog>
#include <QPushButton>

namespace vt27 {

constexpr double kFrameWidthTwips = 90;
constexpr double kFrameHeightTwips = 420;

// A fixed dialog frame without minimise and maximise buttons, not in the
// task bar; withCloseBox false also drops the close box.
inline void SetupFixedDialog(QDialog *dialog, double outerWidth, double outerHeight, bool withCloseBox = true)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (withCloseBox)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    dialog->setWindowFlags(flags);
    dialog->setFixedSize(TwipsToPixels(outerWidth - kFrameWidthTwips), TwipsToPixels(outerHeight - kFrameHeightTwips));
    dialog->setModal(true);
}

// Enter in a box presses `confirm` (OK, Print), or nothing when there is
// none; never the first push button after the box, which Qt would otherwise
// take (Browse, Measure, Download). A button with the focus still takes Enter
// while `confirm` is set.
inline void SetEnterButton(QDialog *dialog, QPushButton *confirm)
{
    if (confirm) {
        confirm->setDefault(true);
        return;
    }
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        button->setAutoDefault(false);
}

}  // namespace vt27
