#pragma once
// The font of the graphs as the surfaces realise it: a face and a cell
// height in screen pixels, given a pixel size in twips (one screen pixel is
// 15 twips on every surface, so printed text keeps the screen's size).

#include <QFont>
#include <QString>

namespace vt27 {

// The cell (ascent + descent) of the font is made cellHeight x 15 twips, as
// a font asked for by cell height is; fonts with a very tall cell are not
// made smaller than 85 % of it, so that their text stays readable. The
// faces the texts name are substituted by installed faces of like width
// ("MS UI Gothic" by a sans face of Arial's metrics, the Japanese face by a
// CJK face).
QFont MakeTwipsFont(const QString &face, int cellHeight);

}  // namespace vt27
