#include "surface/ImageSurface.h"

#include "common/FileReplace.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

namespace vt27 {

namespace {
QImage MakeImage(double widthTwips, double heightTwips, double ratio, Colour fill)
{
    const int w = std::max(1, static_cast<int>(std::ceil(widthTwips / kTwipsPerScreenPixel * ratio)));
    const int h = std::max(1, static_cast<int>(std::ceil(heightTwips / kTwipsPerScreenPixel * ratio)));
    QImage image(w, h, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(RedOf(fill), GreenOf(fill), BlueOf(fill)));
    return image;
}
}  // namespace

// The painter works in logical pixels (the image's ratio applied by Qt);
// one logical pixel is 15 twips.
ImageSurface::ImageSurface(double widthTwips, double heightTwips, double devicePixelRatio, Colour background)
    : PainterSurface(nullptr, widthTwips, heightTwips, kTwipsPerScreenPixel, 1.0 / kTwipsPerScreenPixel),
      m_ratio(devicePixelRatio > 0 ? devicePixelRatio : 1.0), m_fill(background)
{
    setBackground(background);
    m_image = MakeImage(widthTwips, heightTwips, m_ratio, m_fill);
    restart(&m_image, widthTwips, heightTwips);
}

ImageSurface::~ImageSurface()
{
    end();
}

void ImageSurface::setSize(double width, double height)
{
    if (width == this->width() && height == this->height())
        return;
    end();
    QImage grown = MakeImage(width, height, m_ratio, m_fill);
    {
        QPainter p(&grown);
        p.drawImage(QPointF(0, 0), m_image);
    }
    m_image = grown;
    restart(&m_image, width, height);
}

QImage ImageSurface::image()
{
    end();
    QImage copy = m_image.copy();
    restart(&m_image, width(), height());
    return copy;
}

bool ImageSurface::save(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    const char *format = ext == QStringLiteral("bmp") ? "BMP" : "PNG";
    // Encoded in memory first: writing straight into the file would cut an
    // earlier picture of that name short on a full disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image().save(&buffer, format) && ReplaceFile(path, bytes, /*durable=*/false);
}

}  // namespace vt27
