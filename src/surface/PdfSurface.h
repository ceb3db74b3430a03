#pragma once
// One landscape page written as a PDF file: the printer page of the graphs
// without a printer. Coordinates start at the printable area's corner.

#include "surface/PainterSurface.h"

#include <QBuffer>
#include <QPageSize>
#include <memory>

class QPdfWriter;

namespace vt27 {

class PdfSurface : public PainterSurface {
public:
    // resolution: dots per inch of the page; pen widths are dots, as on a
    // printer of that resolution.
    explicit PdfSurface(const QString &path, QPageSize::PageSizeId page = QPageSize::A4,
                        int resolution = 600);
    ~PdfSurface() override;

    // Colour (true) or monochrome output.
    void setColourMode(bool colour);
    // Finishes the page and the file; false when it could not be written.
    bool finish();

private:
    QString m_path;
    QBuffer m_buffer;   // before the writer, which writes into it
    std::unique_ptr<QPdfWriter> m_writer;
    bool m_finished = false;
};

}  // namespace vt27
