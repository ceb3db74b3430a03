// The report backend over the office's UNO interface: the template is opened
// once per run in a view-less document; every report is a new view-less
// workbook with the template's page copied in, filled, given the graph and
// stored as .xls.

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
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets2.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <functional>
#include <initializer_list>
#include <optional>

namespace vt27::uno {
namespace {

using rtl::OUString;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// One point in the office's unit (1/100 mm).
constexpr sal_Int32 kPoint = 35;
// A mapped range larger than this is written only in its first cells: a
// whole column must not cost a million cell writes.
constexpr sal_Int32 kMaxMappedCells = 4096;

// Thrown inside a report when the bridge is gone, so that the record is redone
// on a fresh office.
struct OfficeDied {};

class UnoReportBackend final : public ReportBackend {
public:
    ~UnoReportBackend() override { Close(); }

    bool Open(const QString &templatePath, const ReportBackendOptions &options) override
    {
        Close();
        m_templatePath = templatePath;
        m_options = options;
        m_restarts = 0;
        m_addresses.clear();
        m_ranges.clear();
        m_needsDateFormat.clear();
        if (!QFileInfo(templatePath).isFile()) {
            m_error = QStringLiteral("no template at %1").arg(templatePath);
            return false;
        }
        if (!m_office.Start(m_options.officeProgram, m_options.startTimeoutMs, &m_error))
            return false;
        if (!OpenTemplate()) {
            Close();
            return false;
        }
        return true;
    }

    ReportOutcome Create(const ReportRequest &request) override
    {
        // A dead office is restarted and the record redone; a third death in
        // a row means something in this record or machine kills it.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!m_template.is() || !m_office.Alive()) {
                if (!Restart())
                    return ReportOutcome::OfficeLost;
            }
            try {
                return Build(request);
            } catch (const OfficeDied &) {
                m_error = QStringLiteral("the office died while writing %1").arg(request.outputPath);
                m_template.clear();
            } catch (...) {
                // Nothing may cross the plugin boundary; a live office means
                // this record failed, a dead one that it is redone.
                if (m_office.Alive())
                    return ReportOutcome::SaveFailed;
                m_template.clear();
            }
        }
        return ReportOutcome::OfficeLost;
    }

    bool Resave(const QString &sourcePath, const QString &targetPath) override
    {
        if (!m_office.Alive())
            return false;
        Reference<css::lang::XComponent> book;
        bool saved = false;
        try {
            saved = Step([&] {
                book = NewDocument();
                Reference<css::frame::XLoadable>(book, UNO_QUERY_THROW)
                    ->load(Props({Prop("URL", Any(FileUrl(sourcePath))),
                                  Prop("FilterName", Any(OUString("MS Excel 97")))}));
                Reference<css::frame::XStorable>(book, UNO_QUERY_THROW)
                    ->storeToURL(FileUrl(targetPath),
                                 Props({Prop("FilterName", Any(OUString("MS Excel 97"))), Prop("Overwrite", Any(true))}));
            });
            CloseBook(book);
        } catch (const OfficeDied &) {
            return false;
        }
        return saved;
    }

    void Close() override
    {
        if (m_template.is()) {
            try {
                Reference<css::util::XCloseable>(m_template, UNO_QUERY_THROW)->close(true);
            } catch (...) {
            }
        }
        m_template.clear();
        m_define.clear();
        m_office.Stop(m_options.stopTimeoutMs);
    }

    QString LastError() const override { return m_error; }
    qint64 OfficeProcessId() const override { return m_office.ProcessId(); }
    int Restarts() const override { return m_restarts; }

private:
    bool Restart()
    {
        m_template.clear();
        m_define.clear();
        m_office.Stop(2000);
        ++m_restarts;
        return m_office.Start(m_options.officeProgram, m_options.startTimeoutMs, &m_error) && OpenTemplate();
    }

    Reference<css::lang::XComponent> NewDocument()
    {
        const Reference<css::uno::XComponentContext> ctx = m_office.Context();
        Reference<css::lang::XComponent> doc(
            ctx->getServiceManager()->createInstanceWithContext("com.sun.star.sheet.SpreadsheetDocument", ctx),
            UNO_QUERY_THROW);
        return doc;
    }

    bool OpenTemplate()
    {
        try {
            Reference<css::lang::XComponent> doc = NewDocument();
            Reference<css::frame::XLoadable> loadable(doc, UNO_QUERY_THROW);
            loadable->load(Props({Prop("URL", Any(FileUrl(m_templatePath))),
                            Prop("FilterName", Any(OUString("MS Excel 97"))),
                            Prop("ReadOnly", Any(true))}));
            m_template = doc;
            const Reference<css::container::XNameAccess> sheets(
                Reference<css::sheet::XSpreadsheetDocument>(doc, UNO_QUERY_THROW)->getSheets(), UNO_QUERY_THROW);
            if (!sheets->hasByName("format") || !sheets->hasByName("define")) {
                m_error = QStringLiteral("the template lacks the sheet \"format\" or \"define\"");
                return false;
            }
            m_define.set(sheets->getByName("define"), UNO_QUERY_THROW);
            ReadPageSetup(doc, sheets);
            return true;
        } catch (const css::uno::Exception &e) {
            m_error = QStringLiteral("the template cannot be read: ") + Q(e.Message);
        } catch (...) {
            m_error = QStringLiteral("the template cannot be read");
        }
        return false;
    }

    static Reference<css::beans::XPropertySet> PageStyleOf(const Reference<css::lang::XComponent> &doc,
                                                          const Any &sheet)
    {
        OUString name;
        Reference<css::beans::XPropertySet>(sheet, UNO_QUERY_THROW)->getPropertyValue("PageStyle") >>= name;
        const Reference<css::container::XNameAccess> pageStyles(
            Reference<css::style::XStyleFamiliesSupplier>(doc, UNO_QUERY_THROW)->getStyleFamilies()->getByName("PageStyles"),
            UNO_QUERY_THROW);
        return Reference<css::beans::XPropertySet>(pageStyles->getByName(name), UNO_QUERY_THROW);
    }

    // The template page's paper, margins, headers and scaling: a sheet copied
    // into another workbook takes that workbook's default page style, and
    // the report would lose its one-page layout.
    void ReadPageSetup(const Reference<css::lang::XComponent> &doc,
                       const Reference<css::container::XNameAccess> &sheets)
    {
        m_pageNames = {};
        m_pageValues = {};
        try {
            const Reference<css::beans::XPropertySet> style = PageStyleOf(doc, sheets->getByName("format"));
            sal_Int16 toX = 0, toY = 0, toPages = 0;
            style->getPropertyValue("ScaleToPagesX") >>= toX;
            style->getPropertyValue("ScaleToPagesY") >>= toY;
            style->getPropertyValue("ScaleToPages") >>= toPages;
            // Names in ascending order, as setPropertyValues wants them; of the
            // three scaling modes only the one in use.
            std::vector<OUString> names{"BottomMargin", "CenterHorizontally", "CenterVertically", "FooterIsOn",
                                        "HeaderIsOn", "Height", "IsLandscape", "LeftMargin"};
            if (toX == 0 && toY == 0 && toPages == 0)
                names.push_back("PageScale");
            names.insert(names.end(), {"PrintGrid", "PrintHeaders", "RightMargin"});
            if (toX == 0 && toY == 0 && toPages > 0)
                names.push_back("ScaleToPages");
            if (toX > 0 || toY > 0) {
                names.push_back("ScaleToPagesX");
                names.push_back("ScaleToPagesY");
            }
            names.insert(names.end(), {"TopMargin", "Width"});
            std::vector<Any> values;
            for (const OUString &n : names)
                values.push_back(style->getPropertyValue(n));
            m_pageNames = Sequence<OUString>(names.data(), static_cast<sal_Int32>(names.size()));
            m_pageValues = Sequence<Any>(values.data(), static_cast<sal_Int32>(values.size()));
        } catch (const css::uno::Exception &) {
            // Without it the report keeps the office's default page layout.
        }
    }

    void ApplyPageSetup(const Reference<css::lang::XComponent> &book, const Reference<css::sheet::XSpreadsheet> &page)
    {
        if (!m_pageNames.hasElements())
            return;
        Step([&] {
            Reference<css::beans::XMultiPropertySet>(PageStyleOf(book, Any(page)), UNO_QUERY_THROW)
                ->setPropertyValues(m_pageNames, m_pageValues);
        });
    }

    // Runs one step of a report; a failing step is noted and the report goes
    // on, but a dead bridge ends the attempt.
    bool Step(const std::function<void()> &fn)
    {
        try {
            fn();
            return true;
        } catch (const css::lang::DisposedException &) {
            throw OfficeDied{};
        } catch (const css::uno::Exception &e) {
            if (!m_office.Alive())
                throw OfficeDied{};
            m_error = Q(e.Message);
        } catch (const OfficeDied &) {
            throw;
        } catch (...) {
            if (!m_office.Alive())
                throw OfficeDied{};
            m_error = QStringLiteral("unexpected failure");
        }
        return false;
    }

    // The address a cell of "define" holds, as its displayed text.
    QString MappedAddress(const QString &defineCell)
    {
        const auto cached = m_addresses.constFind(defineCell);
        if (cached != m_addresses.constEnd())
            return *cached;
        QString address;
        Step([&] {
            const Reference<css::text::XTextRange> cell(m_define->getCellRangeByName(U(defineCell)), UNO_QUERY_THROW);
            address = Q(cell->getString()).trimmed();
        });
        m_addresses.insert(defineCell, address);
        return address;
    }

    // Gives the page's date and time cells a date or time format unless the
    // template already has one there (decided once per run, as every copy of
    // the page is alike).
    void FormatDateCells(const Reference<css::lang::XComponent> &book, const Reference<css::table::XCellRange> &page,
                         const ReportRequest &request)
    {
        for (const ReportCellValue &value : request.cells) {
            if (value.kind != ReportCellValue::Kind::Date && value.kind != ReportCellValue::Kind::Time)
                continue;
            const std::optional<css::table::CellRangeAddress> r = MappedRange(value.defineCell, page);
            if (!r || !m_needsDateFormat.value(value.defineCell, true))
                continue;
            Step([&] {
                const Reference<css::beans::XPropertySet> cells(
                    page->getCellRangeByPosition(r->StartColumn, r->StartRow, r->EndColumn, r->EndRow), UNO_QUERY_THROW);
                const Reference<css::util::XNumberFormats> formats =
                    Reference<css::util::XNumberFormatsSupplier>(book, UNO_QUERY_THROW)->getNumberFormats();
                if (!m_needsDateFormat.contains(value.defineCell)) {
                    sal_Int32 key = 0;
                    cells->getPropertyValue("NumberFormat") >>= key;
                    sal_Int16 type = 0;
                    formats->getByKey(key)->getPropertyValue("Type") >>= type;
                    m_needsDateFormat.insert(value.defineCell,
                                             !(type & (css::util::NumberFormat::DATE | css::util::NumberFormat::TIME)));
                    if (!m_needsDateFormat.value(value.defineCell))
                        return;
                }
                const QString code =
                    value.kind == ReportCellValue::Kind::Date ? request.dateFormatCode : request.timeFormatCode;
                const css::lang::Locale locale("en", "US", "");
                sal_Int32 wanted = formats->queryKey(U(code), locale, false);
                if (wanted < 0)
                    wanted = formats->addNew(U(code), locale);
                cells->setPropertyValue("NumberFormat", Any(wanted));
            });
        }
    }

    // Where the address of a "define" cell lies on the page, resolved by the
    // office once per run: every copy of the page has the same layout, and a
    // lookup per value and report costs more round trips than the write.
    std::optional<css::table::CellRangeAddress> MappedRange(const QString &defineCell,
                                                            const Reference<css::table::XCellRange> &page)
    {
        const auto cached = m_ranges.constFind(defineCell);
        if (cached != m_ranges.constEnd())
            return *cached;
        std::optional<css::table::CellRangeAddress> range;
        const QString address = MappedAddress(defineCell);
        if (!address.isEmpty()) {
            Step([&] {
                range = Reference<css::sheet::XCellRangeAddressable>(page->getCellRangeByName(U(address)),
                                                                     UNO_QUERY_THROW)
                            ->getRangeAddress();
            });
        }
        m_ranges.insert(defineCell, range);
        return range;
    }

    void WriteMappedCell(const Reference<css::table::XCellRange> &page, const ReportCellValue &value)
    {
        const std::optional<css::table::CellRangeAddress> r = MappedRange(value.defineCell, page);
        if (!r)
            return;   // an empty or invalid address leaves the value out
        Step([&] {
            sal_Int32 written = 0;
            for (sal_Int32 row = r->StartRow; row <= r->EndRow && written < kMaxMappedCells; ++row) {
                for (sal_Int32 col = r->StartColumn; col <= r->EndColumn && written < kMaxMappedCells; ++col, ++written) {
                    const Reference<css::table::XCell> cell = page->getCellByPosition(col, row);
                    switch (value.kind) {
                    case ReportCellValue::Kind::Text:
                        Reference<css::text::XTextRange>(cell, UNO_QUERY_THROW)->setString(U(value.text));
                        break;
                    case ReportCellValue::Kind::Number:
                    case ReportCellValue::Kind::Date:   // formatted below
                    case ReportCellValue::Kind::Time:
                        cell->setValue(value.number);
                        break;
                    }
                }
            }
        });
    }

    void InsertPicture(const Reference<css::lang::XComponent> &book, const Reference<css::sheet::XSpreadsheet> &page,
                       const ReportRequest &request)
    {
        if (request.picturePath.isEmpty() || !QFileInfo(request.picturePath).isFile())
            return;
        const QString address = MappedAddress(request.pictureDefineCell);
        if (address.isEmpty())
            return;
        Step([&] {
            const Reference<css::beans::XPropertySet> anchor(page->getCellRangeByName(U(address)), UNO_QUERY_THROW);
            css::awt::Point pos;
            css::awt::Size size;
            anchor->getPropertyValue("Position") >>= pos;
            anchor->getPropertyValue("Size") >>= size;

            // Handed over as bytes: by URL the office caches the graphic, and
            // every report of the run would get the first record's picture.
            QFile file(request.picturePath);
            if (!file.open(QIODevice::ReadOnly))
                return;
            const QByteArray bytes = file.readAll();
            const Sequence<sal_Int8> data(reinterpret_cast<const sal_Int8 *>(bytes.constData()),
                                          static_cast<sal_Int32>(bytes.size()));
            const Reference<css::io::XInputStream> stream(
                css::io::SequenceInputStream::createStreamFromSequence(m_office.Context(), data), UNO_QUERY_THROW);
            const Reference<css::graphic::XGraphicProvider> provider =
                css::graphic::GraphicProvider::create(m_office.Context());
            const Reference<css::graphic::XGraphic> graphic =
                provider->queryGraphic(Props({Prop("InputStream", Any(stream))}));
            const Reference<css::drawing::XShape> shape(
                Reference<css::lang::XMultiServiceFactory>(book, UNO_QUERY_THROW)
                    ->createInstance("com.sun.star.drawing.GraphicObjectShape"),
                UNO_QUERY_THROW);
            Reference<css::beans::XPropertySet>(shape, UNO_QUERY_THROW)->setPropertyValue("Graphic", Any(graphic));
            const Reference<css::drawing::XDrawPage> drawPage =
                Reference<css::drawing::XDrawPageSupplier>(page, UNO_QUERY_THROW)->getDrawPage();
            drawPage->add(shape);
            // One point inside the range and one point smaller.
            shape->setSize(css::awt::Size(std::max<sal_Int32>(size.Width - kPoint, 1),
                                          std::max<sal_Int32>(size.Height - kPoint, 1)));
            shape->setPosition(css::awt::Point(pos.X + kPoint, pos.Y + kPoint));
        });
    }

    ReportOutcome Build(const ReportRequest &request)
    {
        Reference<css::lang::XComponent> book;
        QStringList defaultSheets;
        if (!Step([&] {
                book = NewDocument();
                Reference<css::frame::XLoadable>(book, UNO_QUERY_THROW)->initNew();
                // Default sheet names are localised: take them before the copy.
                const Sequence<OUString> names =
                    Reference<css::sheet::XSpreadsheetDocument>(book, UNO_QUERY_THROW)->getSheets()->getElementNames();
                for (const OUString &n : names)
                    defaultSheets << Q(n);
            })) {
            CloseBook(book);
            return ReportOutcome::SaveFailed;
        }

        ReportOutcome outcome = ReportOutcome::SaveFailed;
        try {
            sal_Int32 index = -1;
            Step([&] {
                // Without touching the draw pages the copy drops the template's pictures.
                Reference<css::drawing::XDrawPagesSupplier>(m_template, UNO_QUERY_THROW)->getDrawPages()->getCount();
                const Reference<css::sheet::XSpreadsheets2> sheets(
                    Reference<css::sheet::XSpreadsheetDocument>(book, UNO_QUERY_THROW)->getSheets(), UNO_QUERY_THROW);
                index = sheets->importSheet(Reference<css::sheet::XSpreadsheetDocument>(m_template, UNO_QUERY_THROW),
                                            "format", 0);
            });
            Reference<css::sheet::XSpreadsheet> page;
            if (index >= 0) {
                Step([&] {
                    const Reference<css::container::XIndexAccess> sheets(
                        Reference<css::sheet::XSpreadsheetDocument>(book, UNO_QUERY_THROW)->getSheets(),
                        UNO_QUERY_THROW);
                    page.set(sheets->getByIndex(index), UNO_QUERY_THROW);
                });
            }
            Reference<css::table::XCellRange> cells;
            if (page.is())
                Step([&] { cells.set(page, UNO_QUERY_THROW); });
            if (cells.is()) {
                Step([&] { Reference<css::container::XNamed>(page, UNO_QUERY_THROW)->setName(U(request.sheetName)); });
                for (const ReportCellValue &value : request.cells)
                    WriteMappedCell(cells, value);
                FormatDateCells(book, cells, request);
                ApplyPageSetup(book, page);
                InsertPicture(book, page, request);
            }
            cells.clear();
            page.clear();
            Step([&] {
                const Reference<css::container::XNameContainer> sheets(
                    Reference<css::sheet::XSpreadsheetDocument>(book, UNO_QUERY_THROW)->getSheets(), UNO_QUERY_THROW);
                for (const QString &name : defaultSheets) {
                    if (name != request.sheetName && sheets->hasByName(U(name)) && sheets->getElementNames().getLength() > 1)
                        sheets->removeByName(U(name));
                }
            });
            // The office would create a missing folder; a report folder that
            // is not there is a failed save, as the user is to be told.
            if (!QFileInfo(QFileInfo(request.outputPath).absolutePath()).isDir())
                m_error = QStringLiteral("no folder for %1").arg(request.outputPath);
            else if (Step([&] {
                    Reference<css::frame::XStorable>(book, UNO_QUERY_THROW)
                        ->storeToURL(FileUrl(request.outputPath),
                                     Props({Prop("FilterName", Any(OUString("MS Excel 97"))), Prop("Overwrite", Any(true))}));
                }))
                outcome = ReportOutcome::Saved;
        } catch (const OfficeDied &) {
            book.clear();
            throw;
        }
        CloseBook(book);
        return outcome;
    }

    void CloseBook(Reference<css::lang::XComponent> &book)
    {
        if (!book.is())
            return;
        Step([&] { Reference<css::util::XCloseable>(book, UNO_QUERY_THROW)->close(true); });
        book.clear();
    }

    UnoOffice m_office;
    ReportBackendOptions m_options;
    QString m_templatePath;
    QString m_error;
    int m_restarts = 0;
    Reference<css::lang::XComponent> m_template;
    Reference<css::table::XCellRange> m_define;
    QHash<QString, QString> m_addresses;
    QHash<QString, std::optional<css::table::CellRangeAddress>> m_ranges;
    QHash<QString, bool> m_needsDateFormat;
    Sequence<OUString> m_pageNames;
    Sequence<Any> m_pageValues;
};

}  // namespace
}  // namespace vt27::uno

extern "C" __attribute__((visibility("default"))) vt27::ReportBackend *vt27_create_report_backend(int interfaceVersion)
{
    if (interfaceVersion != vt27::kReportBackendInterfaceVersion)
        return nullptr;
    return new vt27::uno::UnoReportBackend();
}
