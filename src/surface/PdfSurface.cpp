#include "surface/PdfSurface.h"

#include "common/FileReplace.h"

#include <QPageLayout>
#include <QPdfWriter>

namespace vt27 {

namespace {
std::unique_ptr<QPdfWriter> MakeWriter(QBuffer &buffer, QPageSize::PageSizeId page, int resolution)
{
    buffer.open(QIODevice::WriteOnly);
    auto writer = std::make_unique<QPdfWriter>(&buffer);
    writer->setResolution(resolution);
    writer->setPageLayout(QPageLayout(QPageSize(page), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    writer->setCreator(QStringLiteral("VT-27"));
    return writer;
}
}  // namespace

PdfSurface::PdfSurface(const QString &path, QPageSize::PageSizeId page, int resolution)
    : PainterSurface(nullptr, 0, 0, kTwipsPerInch / resolution), m_path(path),
      m_writer(MakeWriter(m_buffer, page, resolution))
{
    const QRectF rect = m_writer->pageLayout().paintRect(QPageLayout::Inch);
    restart(m_writer.get(), rect.width() * kTwipsPerInch, rect.height() * kTwipsPerInch);
}

PdfSurface::~PdfSurface()
{
    finish();
}

void PdfSurface::setColourMode(bool colour)
{
    setMonochrome(!colour);
}

bool PdfSurface::finish()
{
    if (m_finished)
        return true;
    m_finished = true;
    // The document is made in memory and then replaces the file whole, so a
    // full disk never leaves an earlier file of that name cut short.
    return end() && ReplaceFile(m_path, m_buffer.data(), /*durable=*/false);
}

}  // namespace vt27
