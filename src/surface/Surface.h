#pragma once
// What every graph draws on: a surface measured in twips (1440 per inch),
// origin at the top-left corner, y growing downward. Pen widths are device
// pixels of the surface; text is placed by its top-left corner in the font
// selected last, and rotated text (angle 90) reads upward from its anchor.

#include "common/AppTables.h"

#include <QString>

namespace vt27 {

// Screen pictures: 15 twips are one (logical) pixel.
constexpr double kTwipsPerScreenPixel = 15.0;
constexpr double kTwipsPerInch = 1440.0;

class Surface {
public:
    virtual ~Surface() = default;

    // Selects the font for the following prints and measurements. The cell
    // height is in screen pixels (12 in every graph); every surface realises
    // it at the same physical size (12 x 15 twips), the printer included.
    virtual void selectFont(const QString &face, int cellHeight, int angleDegrees) = 0;
    // Extent of a text in the selected font, twips, as if it were upright.
    virtual double textWidth(const QString &text) = 0;
    virtual double textHeight(const QString &text) = 0;
    // Prints a text with its top-left corner (before rotation) at (x, y).
    virtual void printText(double x, double y, const QString &text) = 0;

    virtual void setDrawWidth(int pixels) = 0;
    virtual int drawWidth() const = 0;
    // Both end points drawn, in the current pen width.
    virtual void line(double x1, double y1, double x2, double y2, Colour colour) = 0;
    // Outline of a circle of radius r twips, in the current pen width.
    virtual void circle(double x, double y, double r, Colour colour) = 0;
    // One dot whose size is the current pen width.
    virtual void pset(double x, double y, Colour colour) = 0;
    // Rectangle outline from (x1, y1) to (x2, y2): four lines.
    void box(double x1, double y1, double x2, double y2, Colour colour);

    // Size in twips. A canvas can grow (the superimposed graph's picture);
    // a page cannot, and ignores the request.
    virtual double width() const = 0;
    virtual double height() const = 0;
    double scaleHeight() const { return height(); }
    virtual void setSize(double width, double height) = 0;

    // An empty surface in its background colour.
    virtual void clear() = 0;
};

}  // namespace vt27
