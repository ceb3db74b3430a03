#pragma once
// Pictures drawn for a window take its theme: the window colour behind the
// drawing and the window-text colour for its text (light on a dark theme).

#include "common/AppTables.h"

#include <QPalette>
#include <QWidget>

namespace vt27 {

inline Colour WindowColour(const QWidget &window, QPalette::ColorRole role)
{
    const QColor c = window.palette().color(role);
    return Rgb(c.red(), c.green(), c.blue());
}

}  // namespace vt27
