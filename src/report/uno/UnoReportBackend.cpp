// The report backend over the office's UNO interface: the template is opened
// once per run in a view-less document; every report is a new view-less
// workbook with the template's page copied in, filled, given the graph and
// stored as .xls.

#include "PngEncode.h"
#include "UnoOffice.h"
#include "UnoUtil.h"
#include "report/CellBlocks.h"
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

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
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
        m_templateDateFormats.clear();
        m_pageStyleName.clear();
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
        ForgetOfficeObjects();
        m_office.Stop(m_options.stopTimeoutMs);
    }

    QString LastError() const override { return m_error; }
    qint64 OfficeProcessId() const override { return m_office.ProcessId(); }
    int Restarts() const override { return m_restarts; }

private:
    // References into the office that one office process serves.
    void ForgetOfficeObjects()
    {
        m_template.clear();
        m_define.clear();
        m_format.clear();
        m_templateDrawPages.clear();
        m_factory.clear();
        m_graphics.clear();
        m_annotated.clear();
        m_templateDateFormats.clear();
    }

    bool Restart()
    {
        ForgetOfficeObjects();
        m_office.Stop(2000);
        ++m_restarts;
        return m_office.Start(m_options.officeProgram, m_options.startTimeoutMs, &m_error) && OpenTemplate();
    }

    Reference<css::lang::XComponent> NewDocument()
    {
        const Reference<css::uno::XComponentContext> ctx = m_office.Context();
        if (!m_factory.is())
            m_factory = ctx->getServiceManager();
        Reference<css::lang::XComponent> doc(
            m_factory->createInstanceWithContext("com.sun.star.sheet.SpreadsheetDocument", ctx), UNO_QUERY_THROW);
        return doc;
    }

    bool OpenTemplate()
    {
        try {
            Reference<css::lang::XComponent> doc = NewDocument();
            Reference<css::frame::XLoadable> loadable(doc, UNO_QUERY_THROW);
            // From memory: the office neither locks the file nor could ever
            // write it, and the copy it keeps can be prepared once per run
            // (a document loaded read-only from its file ignores changes).
            QFile file(m_templatePath);
            if (!file.open(QIODevice::ReadOnly)) {
                m_error = QStringLiteral("the template cannot be read: ") + file.errorString();
                return false;
            }
            const QByteArray bytes = file.readAll();
            const Sequence<sal_Int8> data(reinterpret_cast<const sal_Int8 *>(bytes.constData()),
                                          static_cast<sal_Int32>(bytes.size()));
            loadable->load(Props({Prop("URL", Any(OUString("private:stream"))),
                                  Prop("InputStream", Any(css::io::SequenceInputStream::createStreamFromSequence(
                                                          m_office.Context(), data))),
                                  Prop("FilterName", Any(OUString("MS Excel 97")))}));
            m_template = doc;
            const Reference<css::container::XNameAccess> sheets(
                Reference<css::sheet::XSpreadsheetDocument>(doc, UNO_QUERY_THROW)->getSheets(), UNO_QUERY_THROW);
            if (!sheets->hasByName("format") || !sheets->hasByName("define")) {
                m_error = QStringLiteral("the template lacks the sheet \"format\" or \"define\"");
                return false;
            }
            m_define.set(sheets->getByName("define"), UNO_QUERY_THROW);
            m_format.set(sheets->getByName("format"), UNO_QUERY_THROW);
            ReadPageSetup(doc, sheets);
            ReadAnnotatedCells();
            // Without touching the draw pages the copy drops the template's pictures.
            m_templateDrawPages = Reference<css::drawing::XDrawPagesSupplier>(doc, UNO_QUERY_THROW)->getDrawPages();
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
            // Every copy of the page gets the same style name.
            if (m_pageStyleName.isEmpty())
                Reference<css::beans::XPropertySet>(page, UNO_QUERY_THROW)->getPropertyValue("PageStyle") >>= m_pageStyleName;
            const Reference<css::container::XNameAccess> pageStyles(
                Reference<css::style::XStyleFamiliesSupplier>(book, UNO_QUERY_THROW)->getStyleFamilies()->getByName("PageStyles"),
                UNO_QUERY_THROW);
            Reference<css::beans::XMultiPropertySet>(pageStyles->getByName(m_pageStyleName), UNO_QUERY_THROW)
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

    // Cells of the template's page that carry a note: a block write would
    // clear the note, so these are written one by one.
    void ReadAnnotatedCells()
    {
        m_annotated.clear();
        Step([&] {
            const Reference<css::sheet::XSheetAnnotations> notes =
                Reference<css::sheet::XSheetAnnotationsSupplier>(m_format, UNO_QUERY_THROW)->getAnnotations();
            const sal_Int32 count = notes->getCount();
            for (sal_Int32 i = 0; i < count; ++i) {
                const css::table::CellAddress at =
                    Reference<css::sheet::XSheetAnnotation>(notes->getByIndex(i), UNO_QUERY_THROW)->getPosition();
                m_annotated.insert(CellKey(at.Column, at.Row));
            }
        });
    }

    static qint64 CellKey(sal_Int32 column, sal_Int32 row) { return (static_cast<qint64>(row) << 20) | column; }

    // Gives the template's date and time cells a date or time format unless
    // they have one. Done once per run on the template, which is never saved:
    // every copy of the page then carries the format, at no cost per report.
    // Returns false for a cell whose format must be set on the page instead.
    bool FormatTemplateDateCell(const ReportCellValue &value, const QString &code)
    {
        const QString key = value.defineCell + u'|' + code;
        const auto known = m_templateDateFormats.constFind(key);
        if (known != m_templateDateFormats.constEnd())
            return *known;
        const QString address = MappedAddress(value.defineCell);
        bool done = address.isEmpty();   // nothing to format
        if (!done) {
            done = Step([&] {
                const Reference<css::beans::XPropertySet> cells(m_format->getCellRangeByName(U(address)), UNO_QUERY_THROW);
                const Reference<css::util::XNumberFormats> formats =
                    Reference<css::util::XNumberFormatsSupplier>(m_template, UNO_QUERY_THROW)->getNumberFormats();
                sal_Int32 current = 0;
                cells->getPropertyValue("NumberFormat") >>= current;
                sal_Int16 type = 0;
                formats->getByKey(current)->getPropertyValue("Type") >>= type;
                if (type & (css::util::NumberFormat::DATE | css::util::NumberFormat::TIME))
                    return;
                const css::lang::Locale locale("en", "US", "");
                sal_Int32 wanted = formats->queryKey(U(code), locale, false);
                if (wanted < 0)
                    wanted = formats->addNew(U(code), locale);
                cells->setPropertyValue("NumberFormat", Any(wanted));
                sal_Int32 now = -1;
                cells->getPropertyValue("NumberFormat") >>= now;
                if (now != wanted)
                    throw css::uno::RuntimeException("the template keeps its format");
            });
        }
        m_templateDateFormats.insert(key, done);
        return done;
    }

    // Gives the page's date and time cells a date or time format unless the
    // template already has one there (decided once per run, as every copy of
    // the page is alike). Only for cells the template could not be given it.
    void FormatDateCells(const Reference<css::lang::XComponent> &book, const Reference<css::table::XCellRange> &page,
                         const ReportRequest &request)
    {
        for (const ReportCellValue &value : request.cells) {
            if (value.kind != ReportCellValue::Kind::Date && value.kind != ReportCellValue::Kind::Time)
                continue;
            const QString code =
                value.kind == ReportCellValue::Kind::Date ? request.dateFormatCode : request.timeFormatCode;
            if (m_templateDateFormats.value(value.defineCell + u'|' + code, false))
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

    void WriteCell(const Reference<css::table::XCellRange> &page, sal_Int32 column, sal_Int32 row,
                   const ReportCellValue &value)
    {
        const Reference<css::table::XCell> cell = page->getCellByPosition(column, row);
        if (value.kind == ReportCellValue::Kind::Text)
            Reference<css::text::XTextRange>(cell, UNO_QUERY_THROW)->setString(U(value.text));
        else
            cell->setValue(value.number);   // dates and times are formatted numbers
    }

    // Every value into every cell of its mapped range. Numbers go in as few
    // rectangles as the map allows, one call each; text and cells with a note
    // one by one, as a rectangle write would parse nothing but clear notes.
    void WriteMappedCells(const Reference<css::table::XCellRange> &page, const ReportRequest &request)
    {
        std::vector<PlacedValue> placed;
        for (size_t i = 0; i < request.cells.size(); ++i) {
            const std::optional<css::table::CellRangeAddress> r = MappedRange(request.cells[i].defineCell, page);
            if (!r)
                continue;   // an empty or invalid address leaves the value out
            sal_Int32 written = 0;
            for (sal_Int32 row = r->StartRow; row <= r->EndRow && written < kMaxMappedCells; ++row)
                for (sal_Int32 col = r->StartColumn; col <= r->EndColumn && written < kMaxMappedCells; ++col, ++written)
                    placed.push_back({col, row, static_cast<int>(i)});
        }
        const CellWritePlan plan = PlanCellWrites(placed, [&](const PlacedValue &cell) {
            return request.cells[static_cast<size_t>(cell.value)].kind != ReportCellValue::Kind::Text &&
                   !m_annotated.contains(CellKey(cell.column, cell.row));
        });
        for (const ValueBlock &block : plan.blocks) {
            const bool written = Step([&] {
                Sequence<Sequence<Any>> rows(block.rows);
                for (sal_Int32 r = 0; r < block.rows; ++r) {
                    Sequence<Any> row(block.columns);
                    for (sal_Int32 c = 0; c < block.columns; ++c)
                        row[c] <<= request.cells[static_cast<size_t>(block.values[static_cast<size_t>(r * block.columns + c)])].number;
                    rows[r] = row;
                }
                Reference<css::sheet::XCellRangeData>(
                    page->getCellRangeByPosition(block.column, block.row, block.column + block.columns - 1,
                                                 block.row + block.rows - 1),
                    UNO_QUERY_THROW)
                    ->setDataArray(rows);
            });
            if (written)
                continue;
            // A block the office refuses (a protected cell in it) is written
            // cell by cell, so that the others still get their values.
            for (sal_Int32 r = 0; r < block.rows; ++r)
                for (sal_Int32 c = 0; c < block.columns; ++c)
                    Step([&] {
                        WriteCell(page, block.column + c, block.row + r,
                                  request.cells[static_cast<size_t>(block.values[static_cast<size_t>(r * block.columns + c)])]);
                    });
        }
        for (const PlacedValue &cell : plan.singles)
            Step([&] { WriteCell(page, cell.column, cell.row, request.cells[static_cast<size_t>(cell.value)]); });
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
            const QByteArray bytes = PictureBytesForOffice(request.picturePath);
            if (bytes.isEmpty())
                return;
            const Sequence<sal_Int8> data(reinterpret_cast<const sal_Int8 *>(bytes.constData()),
                                          static_cast<sal_Int32>(bytes.size()));
            const Reference<css::io::XInputStream> stream(
                css::io::SequenceInputStream::createStreamFromSequence(m_office.Context(), data), UNO_QUERY_THROW);
            if (!m_graphics.is())
                m_graphics = css::graphic::GraphicProvider::create(m_office.Context());
            const Reference<css::graphic::XGraphic> graphic =
                m_graphics->queryGraphic(Props({Prop("InputStream", Any(stream))}));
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
        for (const ReportCellValue &value : request.cells) {
            if (value.kind == ReportCellValue::Kind::Date)
                FormatTemplateDateCell(value, request.dateFormatCode);
            else if (value.kind == ReportCellValue::Kind::Time)
                FormatTemplateDateCell(value, request.timeFormatCode);
        }

        Reference<css::lang::XComponent> book;
        Reference<css::sheet::XSpreadsheetDocument> bookSheets;
        QStringList defaultSheets;
        if (!Step([&] {
                book = NewDocument();
                Reference<css::frame::XLoadable>(book, UNO_QUERY_THROW)->initNew();
                bookSheets.set(book, UNO_QUERY_THROW);
                // Default sheet names are localised: take them before the copy.
                const Sequence<OUString> names = bookSheets->getSheets()->getElementNames();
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
                m_templateDrawPages->getCount();
                const Reference<css::sheet::XSpreadsheets2> sheets(bookSheets->getSheets(), UNO_QUERY_THROW);
                index = sheets->importSheet(Reference<css::sheet::XSpreadsheetDocument>(m_template, UNO_QUERY_THROW),
                                            "format", 0);
            });
            Reference<css::sheet::XSpreadsheet> page;
            if (index >= 0) {
                Step([&] {
                    const Reference<css::container::XIndexAccess> sheets(bookSheets->getSheets(), UNO_QUERY_THROW);
                    page.set(sheets->getByIndex(index), UNO_QUERY_THROW);
                });
            }
            Reference<css::table::XCellRange> cells;
            if (page.is())
                Step([&] { cells.set(page, UNO_QUERY_THROW); });
            if (cells.is()) {
                Step([&] { Reference<css::container::XNamed>(page, UNO_QUERY_THROW)->setName(U(request.sheetName)); });
                WriteMappedCells(cells, request);
                FormatDateCells(book, cells, request);
                ApplyPageSetup(book, page);
                InsertPicture(book, page, request);
            }
            cells.clear();
            page.clear();
            Step([&] {
                const Reference<css::container::XNameContainer> sheets(bookSheets->getSheets(), UNO_QUERY_THROW);
                qsizetype left = defaultSheets.size() + (index >= 0 ? 1 : 0);
                for (const QString &name : defaultSheets) {
                    if (name == request.sheetName || left <= 1)
                        continue;
                    // One missing sheet must not keep the others.
                    if (Step([&] { sheets->removeByName(U(name)); }))
                        --left;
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
            bookSheets.clear();
            book.clear();
            throw;
        }
        bookSheets.clear();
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
    Reference<css::table::XCellRange> m_format;
    Reference<css::drawing::XDrawPages> m_templateDrawPages;
    Reference<css::lang::XMultiComponentFactory> m_factory;
    Reference<css::graphic::XGraphicProvider> m_graphics;
    QSet<qint64> m_annotated;
    QHash<QString, bool> m_templateDateFormats;   // defineCell|code -> the template has it
    OUString m_pageStyleName;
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
