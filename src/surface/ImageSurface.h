#pragma once
// A screen picture: a QImage at 15 twips a logical pixel, with a device
// pixel ratio for high-dpi screens. It keeps its image, can grow, and is
// saved as PNG or BMP.

#include "surface/PainterSurface.h"

#include <QImage>

namespace vt27 {

class ImageSurface : public PainterSurface {
public:
    // Size in twips; the image has ceil(size / 15 x ratio) device pixels.
    ImageSurface(double widthTwips, double heightTwips, double devicePixelRatio = 1.0,
                 Colour background = Rgb(255, 255, 255));
    ~ImageSurface() override;

    // Growing keeps what was drawn; shrinking is ignored.
    void setSize(double width, double height) override;

    // The picture as it stands (painting stays possible afterwards).
    QImage image();
    // Saves as PNG or BMP after the file's extension; false on failure.
    bool save(const QString &path);

private:
    QImage m_image;
    double m_ratio = 1.0;
    Colour m_fill;
};

}  // namespace vt27
