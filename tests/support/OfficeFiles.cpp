/*
 * Reads and writes spreadsheets by running an office program headless in a throw-away profile. To
 * read, OfficeConvert turns the workbooks into flat XML (.fods) or zipped .ods, and ParseFods
 * walks the XML into cell texts, notes, column and row edges in points, and embedded pictures. CSV
 * files are imported the same way with fixed filter options. To write, WriteTextWorkbook builds a
 * flat XML workbook of string cells, notes and pictures, and converts it to .xls. Cells are
 * addressed in A1 form through CellPosition and ColumnName.
 */
#include "support/OfficeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

namespace vt27::test {
namespace {

QString OfficeProgram()
{
    const QString env = qEnvironmentVariable("VT27_OFFICE");
    // VT27_OFFICE, when set, replaces the default program path.
    return env.isEmpty() ? QStringLiteral("/usr/lib/libreoffice/program/soffice") : env;
}

// A number with an optional unit, converted to points: "1in" and "2.54cm" both give 72, "0.25in"
// gives 18, a bare number or "pt" is taken as is, and text that does not match gives 0.
double ToPoints(const QString &length)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(-?[0-9.]+)\s*(in|cm|mm|pt|pc)?\s*$)"));
    const QRegularExpressionMatch m = re.match(length);
    if (!m.hasMatch())
        return 0;
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit == u"in")
        return v * 72.0;
    if (unit == u"cm")
        return v * 72.0 / 2.54;
    if (unit == u"mm")
        return v * 72.0 / 25.4;
    if (unit == u"pc")
        return v * 12.0;
    return v;
}

// Zero-based column to letters: 0 gives A, 25 gives Z, 26 gives AA (c = 27 yields A, then c = 1
// yields another A), 27 gives AB.
QString ColumnName(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

QString Escape(QString text)
{
    // The ampersand is replaced first, so the entities added for < and > are not escaped again.
    return text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
}

struct ParsedSheet {
    SheetCells cells;
    SheetLayout layout;
};

// Walks the flat XML of a spreadsheet: values, column widths, row heights
// (to the first 200 rows and 60 columns, enough for any template) and frames.
std::vector<ParsedSheet> ParseFods(const QByteArray &xml)
{
    // Style name to column width and row height in points, filled from the properties that follow
    // each style:style element.
    QHash<QString, double> columnWidth;   // style -> points
    QHash<QString, double> rowHeight;
    std::vector<ParsedSheet> sheets;
    QXmlStreamReader r(xml);
    QString currentStyle;
    // Index of the current row in the sheet's cells, or -1 before the first row of a sheet, so
    // notes met outside rows are dropped.
    int rowIndex = -1;
    int colIndex = 0;
    // Further copies of the current row, appended when its end element is reached.
    int extraRows = 0;
    ParsedSheet *sheet = nullptr;
    PictureFrame *frame = nullptr;
    int cellColumn = 0;
    // The paragraphs of a note, read to its end; the note belongs to the
    // cell being read.
    const auto readNote = [&] {
        QStringList paragraphs;
        int depth = 1;
        bool inParagraph = false;
        while (depth > 0 && !r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                ++depth;
                if (r.qualifiedName() == u"text:p") {
                    inParagraph = true;
                    paragraphs << QString();
                }
            } else if (r.isEndElement()) {
                --depth;
                if (r.qualifiedName() == u"text:p")
                    inParagraph = false;
            } else if (r.isCharacters() && inParagraph) {
                paragraphs.last() += r.text();
            }
        }
        if (sheet && rowIndex >= 0)
            sheet->cells.notes[ColumnName(cellColumn) + QString::number(rowIndex + 1)] = paragraphs.join(u'\n');
    };
    constexpr int kMaxRows = 200, kMaxCols = 60;

    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto n = r.qualifiedName();
            const auto a = r.attributes();
            // The style name is remembered so that the column or row properties inside it attach
            // to that name.
            if (n == u"style:style") {
                currentStyle = a.value(QStringLiteral("style:name")).toString();
            } else if (n == u"style:table-column-properties") {
                columnWidth[currentStyle] = ToPoints(a.value(QStringLiteral("style:column-width")).toString());
            } else if (n == u"style:table-row-properties") {
                rowHeight[currentStyle] = ToPoints(a.value(QStringLiteral("style:row-height")).toString());
            } else if (n == u"table:table") {
                sheets.emplace_back();
                sheet = &sheets.back();
                sheet->cells.name = sheet->layout.name = a.value(QStringLiteral("table:name")).toString();
                // Both edge lists start at 0, so entry k is the left or top edge of column or row
                // k, and each pushed entry is the next edge.
                sheet->layout.columnLeft = {0.0};
                sheet->layout.rowTop = {0.0};
                rowIndex = -1;
            } else if (n == u"table:table-column" && sheet) {
                const int rep = qMax(1, a.value(QStringLiteral("table:number-columns-repeated")).toInt());
                const double w = columnWidth.value(a.value(QStringLiteral("table:style-name")).toString());
                // Repeated columns each add their width; 12 columns of 72 pt give edges 0, 72, …
                // 864. Pushing stops at 61 edges, one more than the 60 columns.
                for (int i = 0; i < rep && static_cast<int>(sheet->layout.columnLeft.size()) <= kMaxCols; ++i)
                    sheet->layout.columnLeft.push_back(sheet->layout.columnLeft.back() + w);
            } else if (n == u"table:table-row" && sheet) {
                const int rep = qMax(1, a.value(QStringLiteral("table:number-rows-repeated")).toInt());
                const double h = rowHeight.value(a.value(QStringLiteral("table:style-name")).toString());
                for (int i = 0; i < rep && static_cast<int>(sheet->layout.rowTop.size()) <= kMaxRows; ++i)
                    sheet->layout.rowTop.push_back(sheet->layout.rowTop.back() + h);
                colIndex = 0;
                // A new empty row is appended for each row element, and rowIndex points at it.
                rowIndex = static_cast<int>(sheet->cells.rows.size());
                sheet->cells.rows.append(QStringList());
                extraRows = rep - 1;
            } else if (n == u"office:annotation" && sheet) {
                readNote();
            } else if ((n == u"table:table-cell" || n == u"table:covered-table-cell") && sheet) {
                // Kept so that a note read inside this cell is filed under its column.
                cellColumn = colIndex;
                const int rep = qMax(1, a.value(QStringLiteral("table:number-columns-repeated")).toInt());
                QString value;
                const QString type = a.value(QStringLiteral("office:value-type")).toString();
                // Typed cells take their stored value from the attributes, so numbers, dates and
                // times come back in their stored form rather than as displayed.
                if (type == u"float" || type == u"percentage" || type == u"currency")
                    value = a.value(QStringLiteral("office:value")).toString();
                else if (type == u"date")
                    value = a.value(QStringLiteral("office:date-value")).toString();
                else if (type == u"time")
                    value = a.value(QStringLiteral("office:time-value")).toString();
                else if (type == u"string")
                    value = a.value(QStringLiteral("office:string-value")).toString();
                // Only string cells without a string-value attribute have their text read from the
                // paragraphs; cells without a value type stay empty and their end element is left
                // to the outer loop.
                const bool isString = type == u"string" && value.isEmpty();
                if (isString) {
                    // The text of its paragraphs.
                    QStringList parts;
                    int depth = 1;
                    int inParagraph = 0;
                    // This loop consumes everything through the cell's end element: nested notes
                    // go to readNote, each text:s adds c spaces (at least one), and separate
                    // paragraphs are joined with newlines.
                    while (depth > 0 && !r.atEnd()) {
                        r.readNext();
                        if (r.isStartElement() && r.qualifiedName() == u"office:annotation") {
                            readNote();
                        } else if (r.isStartElement()) {
                            ++depth;
                            if (r.qualifiedName() == u"text:p") {
                                ++inParagraph;
                                parts << QString();
                            } else if (r.qualifiedName() == u"text:s") {
                                if (inParagraph)
                                    parts.last() += QString(qMax(1, r.attributes().value(QStringLiteral("text:c")).toInt()), u' ');
                            }
                        } else if (r.isEndElement()) {
                            --depth;
                            if (r.qualifiedName() == u"text:p")
                                --inParagraph;
                        } else if (r.isCharacters() && inParagraph) {
                            parts.last() += r.text();
                        }
                    }
                    value = parts.join(u'\n');
                }
                // Repeated cells are copied into the row, and columns past 60 or rows past 200 are
                // dropped.
                if (rowIndex >= 0 && rowIndex < kMaxRows && !sheet->cells.rows.isEmpty()) {
                    QStringList &row = sheet->cells.rows.last();
                    for (int i = 0; i < rep && colIndex < kMaxCols; ++i, ++colIndex)
                        row.append(value);
                }
                if (isString)
                    continue;   // the end element was consumed
            } else if (n == u"draw:frame" && sheet) {
                // Frame position and size in points; the picture bytes follow in a nested
                // binary-data element.
                sheet->layout.pictures.emplace_back();
                frame = &sheet->layout.pictures.back();
                frame->x = ToPoints(a.value(QStringLiteral("svg:x")).toString());
                frame->y = ToPoints(a.value(QStringLiteral("svg:y")).toString());
                frame->width = ToPoints(a.value(QStringLiteral("svg:width")).toString());
                frame->height = ToPoints(a.value(QStringLiteral("svg:height")).toString());
            } else if (n == u"office:binary-data" && frame) {
                // The base64 text is decoded into the open frame; frame is reset at the end of
                // draw:frame, so binary data outside a frame is ignored.
                frame->imageData = QByteArray::fromBase64(r.readElementText().toLatin1());
            }
        } else if (r.isEndElement()) {
            if (r.qualifiedName() == u"draw:frame") {
                frame = nullptr;
            } else if (r.qualifiedName() == u"table:table-row" && sheet) {
                // Repeated rows are copies of the first (capped: a sheet ends in a million empty ones).
                for (int i = 0; i < extraRows && sheet->cells.rows.size() < kMaxRows; ++i)
                    sheet->cells.rows.append(sheet->cells.rows.last());
                // The copies are made at the row's end, so they include all the cells just read.
                extraRows = 0;
            }
            else if (r.qualifiedName() == u"table:table")
                sheet = nullptr;
        }
    }
    // Trailing empty cells and rows carry nothing.
    for (ParsedSheet &s : sheets) {
        for (QStringList &row : s.cells.rows)
            while (!row.isEmpty() && row.last().isEmpty())
                row.removeLast();
        while (!s.cells.rows.isEmpty() && s.cells.rows.last().isEmpty())
            s.cells.rows.removeLast();
    }
    return sheets;
}

std::vector<std::vector<ParsedSheet>> ReadFodsMany(const QStringList &workbookPaths)
{
    // One entry per input, at the same position; an entry stays empty when its converted file is
    // missing. All inputs go through a single office run into a temporary folder, and each output
    // is found by the input's base name plus ".fods".
    std::vector<std::vector<ParsedSheet>> result(static_cast<size_t>(workbookPaths.size()));
    QTemporaryDir out;
    OfficeConvert(workbookPaths, QStringLiteral("fods"), out.path());
    for (qsizetype i = 0; i < workbookPaths.size(); ++i) {
        QFile f(out.filePath(QFileInfo(workbookPaths[i]).completeBaseName() + QStringLiteral(".fods")));
        if (f.open(QIODevice::ReadOnly))
            result[static_cast<size_t>(i)] = ParseFods(f.readAll());
    }
    return result;
}

}  // namespace

bool OfficeInstalled()
{
    // True when the configured program path exists and is executable.
    return QFileInfo(OfficeProgram()).isExecutable();
}

bool OfficeConvert(const QStringList &inputs, const QString &format, const QString &outDir, const QString &inputFilter)
{
    QStringList files;
    for (const QString &input : inputs)
        files << QFileInfo(input).absoluteFilePath();
    // A new profile folder for each run; it is removed when the function returns.
    QTemporaryDir profile;
    QProcess p;
    p.setProgram(OfficeProgram());
    p.setArguments(QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                    QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                    QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir}
                   + (inputFilter.isEmpty() ? QStringList() : QStringList{QStringLiteral("--infilter=") + inputFilter})
                   + files);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    // After two minutes the process is killed and the conversion counts as failed.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // Success needs both a normal exit and exit code 0.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString SheetCells::cell(const QString &a1) const
{
    // For example "B3" reads rows[2][1]; an invalid address or a cell outside the parsed rows
    // gives an empty string.
    const auto [col, row] = CellPosition(a1);
    if (row < 0 || row >= rows.size() || col < 0 || col >= rows[row].size())
        return {};
    return rows[row][col];
}

QPair<int, int> CellPosition(const QString &a1)
{
    // Letters are case-insensitive and $ signs are allowed, so "$AA$10" gives column 26 (1 × 26 +
    // 1, minus 1) and row 9; text that does not match gives {-1, -1}.
    static const QRegularExpression re(QStringLiteral(R"(^\$?([A-Za-z]+)\$?([0-9]+)$)"));
    const QRegularExpressionMatch m = re.match(a1.trimmed());
    if (!m.hasMatch())
        return {-1, -1};
    int col = 0;
    for (QChar c : m.captured(1).toUpper())
        col = col * 26 + (c.unicode() - u'A' + 1);
    return {col - 1, m.captured(2).toInt() - 1};
}

// One WorkbookContent per input, in input order; sheets and layouts are parallel lists in sheet
// order, and an unreadable workbook yields an empty content.
std::vector<WorkbookContent> ReadWorkbooks(const QStringList &workbookPaths)
{
    std::vector<WorkbookContent> result;
    for (std::vector<ParsedSheet> &sheets : ReadFodsMany(workbookPaths)) {
        WorkbookContent content;
        for (ParsedSheet &s : sheets) {
            content.sheets.push_back(std::move(s.cells));
            content.layouts.push_back(std::move(s.layout));
        }
        result.push_back(std::move(content));
    }
    return result;
}

// Converts to zipped .ods and has unzip print content.xml to standard output, which ParseFods
// reads with the same element names. A workbook whose unzip does not finish within a minute keeps
// an empty entry.
std::vector<std::vector<SheetCells>> ReadWorkbookNotes(const QStringList &workbookPaths)
{
    std::vector<std::vector<SheetCells>> result(static_cast<size_t>(workbookPaths.size()));
    QTemporaryDir out;
    OfficeConvert(workbookPaths, QStringLiteral("ods"), out.path());
    for (qsizetype i = 0; i < workbookPaths.size(); ++i) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), out.filePath(QFileInfo(workbookPaths[i]).completeBaseName() + QStringLiteral(".ods")),
                     QStringLiteral("content.xml")});
        if (!unzip.waitForFinished(60000))
            continue;
        for (ParsedSheet &s : ParseFods(unzip.readAllStandardOutput()))
            result[static_cast<size_t>(i)].push_back(std::move(s.cells));
    }
    return result;
}

SheetCells ReadCsvThroughOffice(const QString &csvPath)
{
    // Separator 44 (comma), text delimiter 34 (quote), character set 76
    // (UTF-8), from line 1.
    QTemporaryDir out;
    OfficeConvert({csvPath}, QStringLiteral("fods"), out.path(),
                  QStringLiteral("CSV Text - txt - csv (StarCalc):44,34,76,1"));
    QFile f(out.filePath(QFileInfo(csvPath).completeBaseName() + QStringLiteral(".fods")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<ParsedSheet> sheets = ParseFods(f.readAll());
    // Only the first sheet is returned, and an empty SheetCells when the converted file is
    // missing.
    return sheets.empty() ? SheetCells{} : std::move(sheets.front().cells);
}

// Each sheet maps A1 addresses to texts; extras are looked up by sheet name and supply pictures
// and notes.
bool WriteTextWorkbook(const QString &xlsPath, const QList<QPair<QString, QMap<QString, QString>>> &sheets,
                       const QMap<QString, SheetExtras> &extras)
{
    QString body;
    for (const auto &[name, cells] : sheets) {
        const SheetExtras extra = extras.value(name);
        // The size covers the highest address used; for example a sheet whose last cell is "P70"
        // gets 16 columns and 70 rows.
        int rows = 0, cols = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const auto [c, r] = CellPosition(it.key());
            rows = qMax(rows, r + 1);
            cols = qMax(cols, c + 1);
        }
        // Explicit sizes that survive the .xls and read back exactly: the
        // office's default row height prints rounded.
        rows = qMax(rows, 60);
        cols = qMax(cols, 12);
        body += QStringLiteral("<table:table table:name=\"%1\">").arg(Escape(name));
        // Pictures go inside table:shapes with point coordinates and base64 PNG data, the form
        // that ParseFods reads back.
        if (!extra.pictures.empty()) {
            body += QStringLiteral("<table:shapes>");
            for (const SheetExtras::Picture &p : extra.pictures)
                body += QStringLiteral("<draw:frame svg:x=\"%1pt\" svg:y=\"%2pt\" svg:width=\"%3pt\" svg:height=\"%4pt\">"
                                       "<draw:image><office:binary-data>%5</office:binary-data></draw:image></draw:frame>")
                            .arg(p.x).arg(p.y).arg(p.width).arg(p.height)
                            .arg(QString::fromLatin1(p.png.toBase64()));
            body += QStringLiteral("</table:shapes>");
        }
        // Every column uses style co1 (1 in) and every row ro1 (0.25 in), both defined in the
        // document below, so the edges read back 72 pt and 18 pt apart.
        body += QStringLiteral("<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"%1\"/>")
                    .arg(cols);
        for (int r = 0; r < rows; ++r) {
            body += QStringLiteral("<table:table-row table:style-name=\"ro1\">");
            for (int c = 0; c < cols; ++c) {
                const QString cell = ColumnName(c) + QString::number(r + 1);
                const QString text = cells.value(cell);
                QString note;
                if (extra.notes.contains(cell))
                    note = QStringLiteral("<office:annotation><text:p>%1</text:p></office:annotation>")
                               .arg(Escape(extra.notes.value(cell)));
                // Three cell forms: empty, note only, or a string cell with the note placed before
                // its text paragraph.
                if (text.isEmpty() && note.isEmpty())
                    body += QStringLiteral("<table:table-cell/>");
                else if (text.isEmpty())
                    body += QStringLiteral("<table:table-cell>%1</table:table-cell>").arg(note);
                else
                    body += QStringLiteral("<table:table-cell office:value-type=\"string\">%1<text:p>%2</text:p></table:table-cell>")
                                .arg(note, Escape(text));
            }
            body += QStringLiteral("</table:table-row>");
        }
        body += QStringLiteral("</table:table>");
    }
    const QString doc = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.3\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
        "<office:automatic-styles>"
        "<style:style style:name=\"co1\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"1in\"/></style:style>"
        "<style:style style:name=\"ro1\" style:family=\"table-row\"><style:table-row-properties style:row-height=\"0.25in\" style:use-optimal-row-height=\"false\"/></style:style>"
        "</office:automatic-styles>"
        "<office:body><office:spreadsheet>%1</office:spreadsheet></office:body></office:document>\n").arg(body);
    QTemporaryDir work;
    // The flat file takes the target's base name, so the converted .xls carries the name looked
    // for below.
    const QString fods = work.filePath(QFileInfo(xlsPath).completeBaseName() + QStringLiteral(".fods"));
    QFile f(fods);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(doc.toUtf8());
    f.close();
    if (!OfficeConvert({fods}, QStringLiteral("xls:MS Excel 97"), work.path()))
        return false;
    const QString produced = work.filePath(QFileInfo(xlsPath).completeBaseName() + QStringLiteral(".xls"));
    // The old target is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(xlsPath);
    return QFile::copy(produced, xlsPath);
}

}  // namespace vt27::test
