#pragma once
// The report backend over the office's UNO interface: the template is opened
// once per run in a view-less document; every report is a new view-less
// workbook with the template's page copied in, filled, given the graph and
// stored as .xls. UnoReportBackend.cpp runs the office and the workbooks,
// UnoReportPage.cpp fills the page.

#include "OfficeThread.h"
#include "UnoOffice.h"
#include "UnoUtil.h"
#include "report/ReportBackend.h"

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>
#include <com/sun/star/io/SequenceInputStream.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetAnnotation.hpp>
#include <com/sun/star/sheet/XSheetAnnotations.hpp>
#include <com/sun/star/sheet/XSheetAnnotationsSupplier.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets2.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <functional>
#include <future>
#include <initializer_list>
#include <optional>

namespace vt27::uno {

using rtl::OUString;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// One point in the office's unit (1/100 mm).
inline constexpr sal_Int32 kPoint = 35;
// A mapped range larger than this is written only in its first cells: a
// whole column must not cost a million cell writes.
inline constexpr sal_Int32 kMaxMappedCells = 4096;

// Thrown inside a report when the bridge is gone, so that the record is redone
// on a fresh office.
struct OfficeDied {};

class UnoReportBackend final : public ReportBackend {
public:
    ~UnoReportBackend() override { Close(); }

    bool Open(const QString &templatePath, const ReportBackendOptions &options) override;

    ReportOutcome Create(const ReportRequest &request) override;

    bool Resave(const QString &sourcePath, const QString &targetPath) override;

    void Close() override;

    QString LastError() const override { return m_error; }
    qint64 OfficeProcessId() const override;
    int Restarts() const override { return m_restarts; }

private:
    // Runs `job` on the office thread within `limitMs`; on expiry or a
    // cancel the office is ended (see OfficeThread).
    OfficeThread::End Call(const std::function<void()> &job, int limitMs, bool cancellable = true) const;

    // On the office thread: a live office with the template open, restarted
    // when it died.
    bool EnsureOffice();

    // On the office thread: one try at a report; `died` when the office went.
    ReportOutcome Attempt(const ReportRequest &request, bool &died);

    // A save that failed (or was cut off with the office) must not leave the
    // office's lock file or temporary file beside the workbook.
    static void RemoveSaveLeftovers(const QString &outputPath, const QDateTime &since);

    void OfficeReady();

    // References into the office that one office process serves.
    void ForgetOfficeObjects();

    bool Restart();

    Reference<css::lang::XComponent> NewDocument();

    bool OpenTemplate();

    static Reference<css::beans::XPropertySet> PageStyleOf(const Reference<css::lang::XComponent> &doc,
                                                          const Any &sheet);

    // The template page's paper, margins, headers and scaling: a sheet copied
    // into another workbook takes that workbook's default page style, and
    // the report would lose its one-page layout.
    void ReadPageSetup(const Reference<css::lang::XComponent> &doc,
                       const Reference<css::container::XNameAccess> &sheets);

    void ApplyPageSetup(const Reference<css::lang::XComponent> &book, const Reference<css::sheet::XSpreadsheet> &page);

    // Runs one step of a report; a failing step is noted and the report goes
    // on, but a dead bridge ends the attempt.
    bool Step(const std::function<void()> &fn);

    // The address a cell of "define" holds, as its displayed text.
    QString MappedAddress(const QString &defineCell);

    // Cells of the template's page that carry a note: a block write would
    // clear the note, so these are written one by one.
    void ReadAnnotatedCells();

    static qint64 CellKey(sal_Int32 column, sal_Int32 row) { return (static_cast<qint64>(row) << 20) | column; }

    // Gives the template's date and time cells a date or time format unless
    // they have one. Done once per run on the template, which is never saved:
    // every copy of the page then carries the format, at no cost per report.
    // Returns false for a cell whose format must be set on the page instead.
    bool FormatTemplateDateCell(const ReportCellValue &value, const QString &code);

    // Gives the page's date and time cells a date or time format unless the
    // template already has one there (decided once per run, as every copy of
    // the page is alike). Only for cells the template could not be given it.
    void FormatDateCells(const Reference<css::lang::XComponent> &book, const Reference<css::table::XCellRange> &page,
                         const ReportRequest &request);

    // Where the address of a "define" cell lies on the page, resolved by the
    // office once per run: every copy of the page has the same layout, and a
    // lookup per value and report costs more round trips than the write.
    std::optional<css::table::CellRangeAddress> MappedRange(const QString &defineCell,
                                                            const Reference<css::table::XCellRange> &page);

    void WriteCell(const Reference<css::table::XCellRange> &page, sal_Int32 column, sal_Int32 row,
                   const ReportCellValue &value);

    // Every value into every cell of its mapped range. Numbers go in as few
    // rectangles as the map allows, one call each; text and cells with a note
    // one by one, as a rectangle write would parse nothing but clear notes.
    void WriteMappedCells(const Reference<css::table::XCellRange> &page, const ReportRequest &request);

    // `picture`: the picture file's bytes for the office, made while the
    // office builds the page.
    void InsertPicture(const Reference<css::lang::XComponent> &book, const Reference<css::sheet::XSpreadsheet> &page,
                       const ReportRequest &request, std::future<QByteArray> &picture);

    ReportOutcome Build(const ReportRequest &request);

    void CloseBook(Reference<css::lang::XComponent> &book);

    UnoOffice m_office;
    ReportBackendOptions m_options;
    QString m_templatePath;
    QString m_error;
    int m_restarts = 0;
    Reference<css::lang::XComponent> m_template;
    Reference<css::table::XCellRange> m_define;
    Reference<css::table::XCellRange> m_format;
    Reference<css::drawing::XDrawPages> m_templateDrawPages;
    Reference<css::lang::XMultiComponentFactory> m_factory;
    Reference<css::graphic::XGraphicProvider> m_graphics;
    QSet<qint64> m_annotated;
    struct TemplateDateFormat {
        enum State { Unknown, Own, Applied, Failed } state = Unknown;
        QString code;   // Applied: the format code the template's cells have now
    };
    QHash<QString, TemplateDateFormat> m_templateDateFormats;   // by "define" cell
    OUString m_pageStyleName;
    QHash<QString, QString> m_addresses;
    QHash<QString, std::optional<css::table::CellRangeAddress>> m_ranges;
    QHash<QString, bool> m_needsDateFormat;
    Sequence<OUString> m_pageNames;
    Sequence<Any> m_pageValues;
    // Last: joined before the office state above goes.
    mutable OfficeThread m_thread;
};

}  // namespace vt27::uno
