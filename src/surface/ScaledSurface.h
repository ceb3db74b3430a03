#pragma once
// A surface that draws onto another one at a reduced scale: a drawing laid
// out in its own twips lands k times as large on the inner surface. Text is
// realised in the largest whole cell height not above k times the one asked
// for and measured back in the drawing's twips, so the layout the drawing
// makes from its text extents stays consistent and never grows.

#include "surface/Surface.h"

namespace vt27 {

class ScaledSurface : public Surface {
public:
    // k in (0, 1]; the inner surface must outlive this one.
    ScaledSurface(Surface &inner, double k);

    double scale() const { return m_k; }

    void selectFont(const QString &face, int cellHeight, int angleDegrees) override;
    double textWidth(const QString &text) override;
    double textHeight(const QString &text) override;
    void printText(double x, double y, const QString &text) override;
    void setDrawWidth(int pixels) override;
    int drawWidth() const override;
    void line(double x1, double y1, double x2, double y2, Colour colour) override;
    void circle(double x, double y, double r, Colour colour) override;
    void pset(double x, double y, Colour colour) override;
    double width() const override;
    double height() const override;
    void setSize(double width, double height) override;
    void clear() override;

private:
    Surface &m_inner;
    double m_k;
};

}  // namespace vt27
