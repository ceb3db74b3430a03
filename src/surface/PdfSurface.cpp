#include "surface/PdfSurface.h"

#include <QPageLayout>
#include <QPdfWriter>

namespace vt27 {

namespace {
std::unique_ptr<QPdfWriter> MakeWriter(const QString &path, QPageSize::PageSizeId page, int resolution)
{
    auto writer = std::make_unique<QPdfWriter>(path);
    writer->setResolution(resolution);
    writer->setPageLayout(QPageLayout(QPageSize(page), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    writer->setCreator(QStringLiteral("VT-27"));
    return writer;
}
}  // namespace

PdfSurface::PdfSurface(const QString &path, QPageSize::PageSizeId page, int resolution)
    : PainterSurface(nullptr, 0, 0, kTwipsPerInch / resolution), m_writer(MakeWriter(path, page, resolution))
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
    return end();
}

}  // namespace vt27
