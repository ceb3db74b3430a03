#pragma once
// Window places are given in twips; on the screen 15 twips are one pixel.

#include <QRect>
#include <QWidget>
#include <cmath>

namespace vt27 {

inline int TwipsToPixels(double twips)
{
    return int(std::lround(twips / 15.0));
}

inline QRect TwipsRect(double x, double y, double w, double h)
{
    return QRect(TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(w), TwipsToPixels(h));
}

inline void PlaceTwips(QWidget *widget, double x, double y, double w, double h)
{
    widget->setGeometry(TwipsRect(x, y, w, h));
}

}  // namespace vt27
