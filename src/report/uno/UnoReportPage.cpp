// Filling a report's page: the values of the cell map, their date and time
// formats, the template's page setup and the graph picture. Everything that
// is alike for every copy of the page is worked out once per run.

#include "UnoReportBackend.h"
#include "report/CellBlocks.h"

namespace vt27::uno {

namespace {

// The key of a format code in a document's formats, added when missing.
sal_Int32 FormatKey(const Reference<css::util::XNumberFormats> &formats, const QString &code)
{
    // Codes are looked up and added under this one fixed locale, so a code string names the same
    // format in the template and in every report workbook, whatever the office's own language is.
    const css::lang::Locale locale("en", "US", "");
    // A negative key means the document has no such code yet. addNew then adds it and returns the
    // new key. A code the office cannot read throws from addNew, and the caller's Step notes the
    // failure.
    const sal_Int32 key = formats->queryKey(U(code), locale, false);
    return key >= 0 ? key : formats->addNew(U(code), locale);
}

// Whether a cell format already shows a date or a time.
bool IsDateOrTimeFormat(const Reference<css::util::XNumberFormats> &formats, sal_Int32 key)
{
    // If the property does not convert, type stays 0 and the format counts as neither date nor
    // time.
    sal_Int16 type = 0;
    formats->getByKey(key)->getPropertyValue("Type") >>= type;
    // Type is a set of NumberFormat bits. A combined date-and-time format carries both bits, so a
    // test of either bit accepts it.
    return type & (css::util::NumberFormat::DATE | css::util::NumberFormat::TIME);
}

}  // namespace

// Finds the page style by the name the sheet holds in the document's "PageStyles" family. A
// missing interface or an unknown name throws, because every query here throws on failure.
Reference<css::beans::XPropertySet> UnoReportBackend::PageStyleOf(const Reference<css::lang::XComponent> &doc,
                                                                  const Any &sheet)
{
    OUString name;
    Reference<css::beans::XPropertySet>(sheet, UNO_QUERY_THROW)->getPropertyValue("PageStyle") >>= name;
    const Reference<css::container::XNameAccess> pageStyles(
        Reference<css::style::XStyleFamiliesSupplier>(doc, UNO_QUERY_THROW)->getStyleFamilies()->getByName("PageStyles"),
        UNO_QUERY_THROW);
    return Reference<css::beans::XPropertySet>(pageStyles->getByName(name), UNO_QUERY_THROW);
}

void UnoReportBackend::ReadPageSetup(const Reference<css::lang::XComponent> &doc,
                                     const Reference<css::container::XNameAccess> &sheets)
{
    // These are cleared first, so any failure below leaves both sequences empty. ApplyPageSetup
    // reads empty sequences as "keep the workbook's default layout".
    m_pageNames = {};
    m_pageValues = {};
    try {
        const Reference<css::beans::XPropertySet> style = PageStyleOf(doc, sheets->getByName("format"));
        // Zero means unused. A property that does not convert stays 0.
        sal_Int16 toX = 0, toY = 0, toPages = 0;
        style->getPropertyValue("ScaleToPagesX") >>= toX;
        style->getPropertyValue("ScaleToPagesY") >>= toY;
        style->getPropertyValue("ScaleToPages") >>= toPages;
        // Names in ascending order, as setPropertyValues wants them; of the
        // three scaling modes only the one in use.
        std::vector<OUString> names{"BottomMargin", "CenterHorizontally", "CenterVertically", "FooterIsOn",
                                    "HeaderIsOn", "Height", "IsLandscape", "LeftMargin"};
        // Only one scaling mode is copied. With ScaleToPagesX=1 and ScaleToPagesY=1 the X/Y pair
        // goes in, even if ScaleToPages is also set. With only ScaleToPages=2, that one goes in.
        // With all three at 0, the percentage PageScale goes in. Each is pushed where it keeps the
        // list in alphabetical order.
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
        // The values are read in the order of names, so index i of both sequences describes one
        // property.
        std::vector<Any> values;
        for (const OUString &n : names)
            values.push_back(style->getPropertyValue(n));
        // These are kept as members and reused unchanged for every report of the run.
        m_pageNames = Sequence<OUString>(names.data(), static_cast<sal_Int32>(names.size()));
        m_pageValues = Sequence<Any>(values.data(), static_cast<sal_Int32>(values.size()));
    } catch (const css::uno::Exception &) {
        // Without it the report keeps the office's default page layout.
    }
}

void UnoReportBackend::ApplyPageSetup(const Reference<css::lang::XComponent> &book,
                                      const Reference<css::sheet::XSpreadsheet> &page)
{
    if (!m_pageNames.hasElements())
        return;
    // A failure here leaves that report on the default page style but does not stop it.
    Step([&] {
        // Every copy of the page gets the same style name.
        if (m_pageStyleName.isEmpty())
            Reference<css::beans::XPropertySet>(page, UNO_QUERY_THROW)->getPropertyValue("PageStyle") >>=
                m_pageStyleName;
        const Reference<css::container::XNameAccess> pageStyles(
            Reference<css::style::XStyleFamiliesSupplier>(book, UNO_QUERY_THROW)
                ->getStyleFamilies()
                ->getByName("PageStyles"),
            UNO_QUERY_THROW);
        // All the template's values are set in one call on the page style the copied sheet uses in
        // the new workbook.
        Reference<css::beans::XMultiPropertySet>(pageStyles->getByName(m_pageStyleName), UNO_QUERY_THROW)
            ->setPropertyValues(m_pageNames, m_pageValues);
    });
}

// The result is cached per "define" cell, including an empty one. An address that failed to read
// is not asked for again while the cache holds. Surrounding spaces are dropped, so " B4 " becomes
// "B4".
QString UnoReportBackend::MappedAddress(const QString &defineCell)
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

// Notes are read from m_format, the template's page. A copy of the page has its cells at the same
// positions, so the keys hold for every report.
void UnoReportBackend::ReadAnnotatedCells()
{
    m_annotated.clear();
    Step([&] {
        const Reference<css::sheet::XSheetAnnotations> notes =
            Reference<css::sheet::XSheetAnnotationsSupplier>(m_format, UNO_QUERY_THROW)->getAnnotations();
        const sal_Int32 count = notes->getCount();
        for (sal_Int32 i = 0; i < count; ++i) {
            const css::table::CellAddress at =
                Reference<css::sheet::XSheetAnnotation>(notes->getByIndex(i), UNO_QUERY_THROW)->getPosition();
            // CellKey puts the row above bit 20 and the column below it. Column 3, row 10 gives
            // (10 << 20) | 3 = 10485763. Keys are unique while columns stay below 1048576.
            m_annotated.insert(CellKey(at.Column, at.Row));
        }
    });
}

// operator[] creates an Unknown entry on the first call for a "define" cell. Own, or Applied with
// the same code, returns at once with no office call. Failed stays failed for the run. Applied
// with a different code, for example when a later request brings another date code, sets the
// format again.
bool UnoReportBackend::FormatTemplateDateCell(const ReportCellValue &value, const QString &code)
{
    TemplateDateFormat &cell = m_templateDateFormats[value.defineCell];
    if (cell.state == TemplateDateFormat::Own || (cell.state == TemplateDateFormat::Applied && cell.code == code))
        return true;
    if (cell.state == TemplateDateFormat::Failed)
        return false;
    // An empty address means no cell to format. Marking it Own makes later calls return at once.
    const QString address = MappedAddress(value.defineCell);
    if (address.isEmpty()) {
        cell.state = TemplateDateFormat::Own;   // nothing to format
        return true;
    }
    const bool done = Step([&] {
        const Reference<css::beans::XPropertySet> cells(m_format->getCellRangeByName(U(address)), UNO_QUERY_THROW);
        const Reference<css::util::XNumberFormats> formats =
            Reference<css::util::XNumberFormatsSupplier>(m_template, UNO_QUERY_THROW)->getNumberFormats();
        // The template's own format is judged only once. After this run has applied a code, the
        // current format is this run's and says nothing about the template.
        if (cell.state == TemplateDateFormat::Unknown) {
            // The template's own choice, judged before this run changes it.
            sal_Int32 current = 0;
            cells->getPropertyValue("NumberFormat") >>= current;
            if (IsDateOrTimeFormat(formats, current)) {
                cell.state = TemplateDateFormat::Own;
                return;
            }
        }
        const sal_Int32 wanted = FormatKey(formats, code);
        cells->setPropertyValue("NumberFormat", Any(wanted));
        // The office can leave the old format in place without an error, so the value is read
        // back. The -1 start makes a failed read count as a mismatch, and the throw makes Step
        // return false.
        sal_Int32 now = -1;
        cells->getPropertyValue("NumberFormat") >>= now;
        if (now != wanted)
            throw css::uno::RuntimeException("the template keeps its format");
        cell.state = TemplateDateFormat::Applied;
        cell.code = code;
    });
    // Any failure, whether a refused format, an addNew error or a bad address, marks the cell
    // Failed. FormatDateCells then formats it on each page instead.
    if (!done)
        cell.state = TemplateDateFormat::Failed;
    return done;
}

// Only date and time values whose format could not be set on the template reach the per-page path.
// m_needsDateFormat defaults to true for a cell not yet seen, so the first page is inspected. A
// recorded false skips the cell on every later page without an office call.
void UnoReportBackend::FormatDateCells(const Reference<css::lang::XComponent> &book,
                                       const Reference<css::table::XCellRange> &page, const ReportRequest &request)
{
    for (const ReportCellValue &value : request.cells) {
        if (value.kind != ReportCellValue::Kind::Date && value.kind != ReportCellValue::Kind::Time)
            continue;
        const QString code =
            value.kind == ReportCellValue::Kind::Date ? request.dateFormatCode : request.timeFormatCode;
        if (FormatTemplateDateCell(value, code))
            continue;   // every copy of the page has it
        const std::optional<css::table::CellRangeAddress> r = MappedRange(value.defineCell, page);
        // A value with no mapped range has nothing to format.
        if (!r || !m_needsDateFormat.value(value.defineCell, true))
            continue;
        Step([&] {
            const Reference<css::beans::XPropertySet> cells(
                page->getCellRangeByPosition(r->StartColumn, r->StartRow, r->EndColumn, r->EndRow), UNO_QUERY_THROW);
            const Reference<css::util::XNumberFormats> formats =
                Reference<css::util::XNumberFormatsSupplier>(book, UNO_QUERY_THROW)->getNumberFormats();
            // On the first page the current format decides. If it already shows a date or time,
            // false is stored and nothing is written. Otherwise true is stored and later pages go
            // straight to the write.
            if (!m_needsDateFormat.contains(value.defineCell)) {
                sal_Int32 key = 0;
                cells->getPropertyValue("NumberFormat") >>= key;
                m_needsDateFormat.insert(value.defineCell, !IsDateOrTimeFormat(formats, key));
                if (!m_needsDateFormat.value(value.defineCell))
                    return;
            }
            // Format keys belong to one document, so the key is looked up in the report workbook's
            // own formats, not in the template's.
            cells->setPropertyValue("NumberFormat", Any(FormatKey(formats, code)));
        });
    }
}

// The result is cached per "define" cell, including nullopt. nullopt comes from an empty address
// or from a lookup that threw for an address the page cannot resolve. `page` is only used on the
// first lookup; later pages reuse the cached numbers.
std::optional<css::table::CellRangeAddress> UnoReportBackend::MappedRange(const QString &defineCell,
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

// Text goes in as the cell's string. Every other kind goes in as its number.
void UnoReportBackend::WriteCell(const Reference<css::table::XCellRange> &page, sal_Int32 column, sal_Int32 row,
                                 const ReportCellValue &value)
{
    const Reference<css::table::XCell> cell = page->getCellByPosition(column, row);
    if (value.kind == ReportCellValue::Kind::Text)
        Reference<css::text::XTextRange>(cell, UNO_QUERY_THROW)->setString(U(value.text));
    else
        cell->setValue(value.number);   // dates and times are formatted numbers
}

// Each value's range is expanded row by row into single cells. A1:C2 gives six placed cells with
// the same value index. `written` counts per value, so a whole column stops after kMaxMappedCells
// cells from its top rows.
void UnoReportBackend::WriteMappedCells(const Reference<css::table::XCellRange> &page, const ReportRequest &request)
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
    // The predicate admits to block writes only non-text values on cells without a note.
    const CellWritePlan plan = PlanCellWrites(placed, [&](const PlacedValue &cell) {
        return request.cells[static_cast<size_t>(cell.value)].kind != ReportCellValue::Kind::Text &&
               !m_annotated.contains(CellKey(cell.column, cell.row));
    });
    for (const ValueBlock &block : plan.blocks) {
        // block.values is row-major. In a block of 2 rows and 3 columns, row 1 column 2 is entry
        // 1*3+2 = 5, an index into request.cells.
        const auto valueAt = [&](sal_Int32 r, sal_Int32 c) -> const ReportCellValue & {
            return request.cells[static_cast<size_t>(block.values[static_cast<size_t>(r * block.columns + c)])];
        };
        const bool written = Step([&] {
            // One row Sequence per block row, holding plain numbers, so one setDataArray call
            // writes the whole rectangle.
            Sequence<Sequence<Any>> rows(block.rows);
            for (sal_Int32 r = 0; r < block.rows; ++r) {
                Sequence<Any> row(block.columns);
                for (sal_Int32 c = 0; c < block.columns; ++c)
                    row[c] <<= valueAt(r, c).number;
                rows[r] = row;
            }
            // The end is start plus count minus one. A block at column 2, row 5, with 3 columns
            // and 2 rows covers columns 2 to 4 and rows 5 to 6.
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
                    // Each cell gets its own Step, so a refused cell does not stop the cells after
                    // it.
                    WriteCell(page, block.column + c, block.row + r, valueAt(r, c));
                });
    }
    // The remaining cells are written one call each.
    for (const PlacedValue &cell : plan.singles)
        Step([&] { WriteCell(page, cell.column, cell.row, request.cells[static_cast<size_t>(cell.value)]); });
}

void UnoReportBackend::InsertPicture(const Reference<css::lang::XComponent> &book,
                                     const Reference<css::sheet::XSpreadsheet> &page, const ReportRequest &request,
                                     std::future<QByteArray> &picture)
{
    // An invalid future means this report has no picture.
    if (!picture.valid())
        return;
    const QString address = MappedAddress(request.pictureDefineCell);
    if (address.isEmpty())
        return;
    Step([&] {
        // Position and Size of the anchor range come in 1/100 mm on the sheet's draw page. The
        // shape is placed in the same units.
        const Reference<css::beans::XPropertySet> anchor(page->getCellRangeByName(U(address)), UNO_QUERY_THROW);
        css::awt::Point pos;
        css::awt::Size size;
        anchor->getPropertyValue("Position") >>= pos;
        anchor->getPropertyValue("Size") >>= size;

        // Handed over as bytes: by URL the office caches the graphic, and
        // every report of the run would get the first record's picture.
        const QByteArray bytes = picture.get();
        // Empty bytes leave the report without a picture and add no shape.
        if (bytes.isEmpty())
            return;
        const Sequence<sal_Int8> data(reinterpret_cast<const sal_Int8 *>(bytes.constData()),
                                      static_cast<sal_Int32>(bytes.size()));
        const Reference<css::io::XInputStream> stream(
            css::io::SequenceInputStream::createStreamFromSequence(m_office.Context(), data), UNO_QUERY_THROW);
        // The provider is made once, on first use, and kept for later reports.
        if (!m_graphics.is())
            m_graphics = css::graphic::GraphicProvider::create(m_office.Context());
        const Reference<css::graphic::XGraphic> graphic =
            m_graphics->queryGraphic(Props({Prop("InputStream", Any(stream)), Prop("LazyRead", Any(true))}));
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

}  // namespace vt27::uno
