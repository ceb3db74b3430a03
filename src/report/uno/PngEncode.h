#pragma once
// The report picture as PNG before it goes to the office. The workbook keeps
// a picture as PNG either way; an office handed a bitmap converts it while
// saving, at its slowest compression, for every report.

#include <QByteArray>
#include <QString>

class QImage;

namespace vt27::uno {

// Lossless PNG (8-bit RGB, or RGBA when the image has alpha) tuned for speed:
// no row filters and run-length deflate, which suits graphs on a plain
// background. Empty on failure.
QByteArray EncodePngFast(const QImage &image);

// The bytes to hand to the office for a picture file: the file as PNG when
// it is a readable image, else the file as it stands (the office may still
// read it). Empty when the file cannot be read.
QByteArray PictureBytesForOffice(const QString &path);

}  // namespace vt27::uno
