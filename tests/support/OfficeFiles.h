#pragma once
// Reading spreadsheet workbooks independently of the code that writes them:
// the installed office converts them (in a private profile) to CSV, one file
// per sheet, or to flat XML, which is parsed here for the sheet layout and
// the pictures. Also writes small template workbooks from cell texts.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace vt27::test {

// True when the office program is installed (tests that need it skip otherwise).
bool OfficeInstalled();

// Converts the inputs to `format` ("fods", "pdf", "xls:MS Excel 97", ...)
// into outDir, in one office start.
// `inputFilter`: the office's import filter and its options, empty for the
// one it picks.
bool OfficeConvert(const QStringList &inputs, const QString &format, const QString &outDir,
                   const QString &inputFilter = {});

struct SheetCells {
    QString name;
    QList<QStringList> rows;
    QMap<QString, QString> notes;   // A1 cell -> the text of its note (ReadWorkbookNotes)
    // The text of an A1-style cell ("C3"); empty when outside the data.
    QString cell(const QString &a1) const;
};

// Layout of one sheet in points: column left edges, row top edges, pictures.
struct PictureFrame {
    double x = 0, y = 0, width = 0, height = 0;   // points
    QByteArray imageData;                         // the embedded image file
};
struct SheetLayout {
    QString name;
    std::vector<double> columnLeft;   // index 0 = column A; one more than columns read
    std::vector<double> rowTop;       // index 0 = row 1
    std::vector<PictureFrame> pictures;
    // Left/top edges of an A1 cell; the right/bottom edge of a cell is the
    // left/top of the next one.
    double left(int column) const { return columnLeft.at(static_cast<size_t>(column)); }
    double top(int row) const { return rowTop.at(static_cast<size_t>(row)); }
};

// The sheets of several workbooks, in order, with raw (unformatted) values
// and their layout, in one office start (nothing for a workbook the office
// could not read).
struct WorkbookContent {
    std::vector<SheetCells> sheets;
    std::vector<SheetLayout> layouts;
};
std::vector<WorkbookContent> ReadWorkbooks(const QStringList &workbookPaths);

// The sheets of several workbooks with their cell notes, read through the
// office's zipped format (its flat XML leaves notes out) and `unzip`.
std::vector<std::vector<SheetCells>> ReadWorkbookNotes(const QStringList &workbookPaths);

// A CSV file as the office opens it (UTF-8, comma separated, quotes as text
// delimiters), raw values.
SheetCells ReadCsvThroughOffice(const QString &csvPath);

// What a written sheet holds beside its texts.
struct SheetExtras {
    QMap<QString, QString> notes;   // A1 cell -> note text
    struct Picture {
        QByteArray png;
        double x = 0, y = 0, width = 0, height = 0;   // points
    };
    std::vector<Picture> pictures;
};

// Writes an .xls workbook whose sheets hold the given texts (cell -> text),
// in sheet order, through the office; `extras` by sheet name.
bool WriteTextWorkbook(const QString &xlsPath, const QList<QPair<QString, QMap<QString, QString>>> &sheets,
                       const QMap<QString, SheetExtras> &extras = {});

// Column (0-based) and row (0-based) of an A1 cell name.
QPair<int, int> CellPosition(const QString &a1);

}  // namespace vt27::test
