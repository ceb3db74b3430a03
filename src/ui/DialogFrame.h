#pragma once
// The dialogs' fixed frames: sizes are given as outer sizes in twips; the
// client area is what is left inside the border and the caption bar.

#include "ui/Twips.h"

#include <QDialog>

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

}  // namespace vt27
