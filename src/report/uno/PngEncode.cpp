/*
 * Turns a picture into PNG bytes with libpng, writing into memory rather than to a file.
 * EncodePngFast converts the image to a byte-ordered RGB or RGBA format and has WritePng stream
 * its rows through an append callback into a QByteArray. PictureBytesForOffice reads a file and
 * tries that encoding, falling back to the file's own bytes when it is no decodable image.
 */
#include "PngEncode.h"

#include <QFile>
#include <QImage>

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace vt27::uno {
namespace {

// libpng's write callback: every chunk it produces is appended to the QByteArray that
// png_set_write_fn registered as the I/O pointer.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<QByteArray *>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length));
}

// The output is a QByteArray in memory, so there is nothing to flush.
void NoFlush(png_structp) {}

// libpng reports errors by longjmp; nothing with a destructor may live in
// the frame that setjmp marks, hence the plain pointers here.
bool WritePng(const QImage &rows, bool alpha, QByteArray *out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when libpng jumps back on an error raised by any later call, so this
    // branch also ends every failed write.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    // Level 1 with run-length deflate trades file size for speed.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width()), static_cast<png_uint_32>(rows.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(rows.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

QByteArray EncodePngFast(const QImage &image)
{
    if (image.isNull())
        return {};
    const bool alpha = image.hasAlphaChannel();
    // Byte-ordered formats: the rows go to libpng as they are.
    const QImage rows = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QByteArray out;
    // A rough guess of an eighth of the raw rows plus 1024. An 800×600 RGB image has 1,440,000
    // bytes, so 181,024 bytes are reserved.
    out.reserve(static_cast<qsizetype>(rows.sizeInBytes() / 8) + 1024);
    if (!WritePng(rows, alpha, &out))
        return {};
    return out;
}

QByteArray PictureBytesForOffice(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const QByteArray png = EncodePngFast(QImage::fromData(bytes));
    // An unreadable or unknown format gives a null QImage and so an empty PNG, and the original
    // bytes are returned instead.
    return png.isEmpty() ? bytes : png;
}

}  // namespace vt27::uno
