/*
 * Reads, checks and writes the module data table as CSV, and stores the module chosen per device
 * in the settings file. ParseModuleTable strips a byte-order mark, decodes and splits the text
 * into lines, splits each line with SplitCsvLine, and validates it with CheckModuleRow. Rows that
 * fail keep their cells with a problem and column, and duplicate names are flagged after checking.
 * Writing goes through ModuleRatingCells, JoinCsvCells and ModuleTableBytes, which lets
 * LoadModuleTable create a missing file from ExampleModules. RememberedModule and RememberModule
 * use ProfileFile under the "Module" section with keys escaped by DeviceKey.
 */
#include "analysis/ModuleData.h"

#include "common/FileReplace.h"
#include "common/ProgramFolder.h"
#include "settings/ProfileFile.h"
#include "settings/Settings.h"
#include "settings/TextEncoding.h"

#include <QFile>
#include <QLocale>
#include <cmath>
#include <set>

namespace vt27 {

namespace {

const QString kModuleSection = QStringLiteral("Module");

enum Column { Name, Pmax, Vmp, Imp, Voc, Isc, TcIsc, TcVoc, TcPmax, Cells, TolMinus, TolPlus };

std::optional<double> ReadNumber(const QString &cell)
{
    bool ok = false;
    // The C locale fixes '.' as the decimal mark whatever the user's locale is; infinities and NaN
    // are rejected as not a number.
    const double v = QLocale::c().toDouble(cell.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString FormatNumber(double v)
{
    // Ten significant digits keep the data-sheet figures as written when the table is saved again.
    return QLocale::c().toString(v, 'g', 10);
}

// Keys of the settings file end at "=", and a line starting with "[" or ";"
// is a section or a comment: such characters of a device name are escaped.
QString DeviceKey(const QString &deviceName)
{
    QString key;
    const QString name = deviceName.trimmed();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // '%' is escaped too, so an escaped character and a literal "%xx" in a name cannot give
        // the same key. For example, "A=B" becomes "A%3DB". '[' and ';' matter only as the first
        // character.
        if (c == u'=' || c == u'%' || (i == 0 && (c == u'[' || c == u';')))
            key += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            key += c;
    }
    return key;
}

}  // namespace

QStringList ModuleTableHeading()
{
    return {QStringLiteral("Name"),        QStringLiteral("Pmax[W]"),        QStringLiteral("Vmp[V]"),
            QStringLiteral("Imp[A]"),      QStringLiteral("Voc[V]"),         QStringLiteral("Isc[A]"),
            QStringLiteral("TcIsc[%/C]"),  QStringLiteral("TcVoc[%/C]"),     QStringLiteral("TcPmax[%/C]"),
            QStringLiteral("Cells"),       QStringLiteral("Tolerance-[%]"), QStringLiteral("Tolerance+[%]")};
}

std::vector<ModuleRating> ModuleTable::modules() const
{
    std::vector<ModuleRating> out;
    // Only usable rows are returned, in file order.
    for (const ModuleTableRow &row : Rows)
        if (row.Rating)
            out.push_back(*row.Rating);
    return out;
}

std::optional<ModuleRating> ModuleTable::find(const QString &name) const
{
    for (const ModuleTableRow &row : Rows)
        if (row.Rating && row.Rating->Name == name.trimmed())
            return row.Rating;
    return std::nullopt;
}

std::vector<const ModuleTableRow *> ModuleTable::badRows() const
{
    std::vector<const ModuleTableRow *> out;
    for (const ModuleTableRow &row : Rows)
        if (row.Problem != ModuleRowProblem::None)
            out.push_back(&row);
    return out;
}

QStringList SplitCsvLine(const QString &line)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    // A doubled quote inside quotes is one literal quote, and a quote may open anywhere in a cell.
    // Cells are not trimmed, and an unclosed quote runs to the end of the line. A line without
    // commas gives one cell.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            cells << cell;
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells << cell;
    return cells;
}

QString JoinCsvCells(const QStringList &cells)
{
    QStringList out;
    for (const QString &cell : cells) {
        // Cells with leading or trailing blanks are quoted too, so the blanks survive a round trip
        // through SplitCsvLine.
        if (cell.contains(u',') || cell.contains(u'"') || cell != cell.trimmed())
            out << u'"' + QString(cell).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        else
            out << cell;
    }
    return out.join(u',');
}

ModuleTableRow CheckModuleRow(const QStringList &cells, int line)
{
    ModuleTableRow row;
    row.Line = line;
    row.Cells = cells;
    // Returns a copy of the row with the problem set and Rating left empty.
    const auto fail = [&row](ModuleRowProblem problem, int column) {
        row.Problem = problem;
        row.Column = column;
        return row;
    };
    // Column -1 means no single column is at fault.
    if (cells.size() != kModuleColumnCount)
        return fail(ModuleRowProblem::WrongColumnCount, -1);
    ModuleRating r;
    r.Name = cells[Name].trimmed();
    if (r.Name.isEmpty())
        return fail(ModuleRowProblem::EmptyName, Name);
    double values[kModuleColumnCount] = {};
    // Every column after the name, including Cells, must read as a number; the first one that does
    // not is named.
    for (int c = Pmax; c < kModuleColumnCount; ++c) {
        const auto v = ReadNumber(cells[c]);
        if (!v)
            return fail(ModuleRowProblem::NotANumber, c);
        values[c] = *v;
    }
    r.Pmax = values[Pmax];
    r.Vmp = values[Vmp];
    r.Imp = values[Imp];
    r.Voc = values[Voc];
    r.Isc = values[Isc];
    r.TcIsc = values[TcIsc];
    r.TcVoc = values[TcVoc];
    r.TcPmax = values[TcPmax];
    // A minus tolerance written as "-3" or "3" both mean 3 %.
    r.ToleranceMinus = std::abs(values[TolMinus]);
    r.TolerancePlus = values[TolPlus];
    // What a PV module can have: positive ratings, Voc falling and Isc rising
    // with temperature within physical bounds, a cell voltage of crystalline
    // or thin-film cells.
    const struct { int column; bool ok; } checks[] = {
        {Pmax, r.Pmax > 0}, {Vmp, r.Vmp > 0}, {Imp, r.Imp > 0}, {Voc, r.Voc > 0}, {Isc, r.Isc > 0},
        {TcIsc, r.TcIsc > -0.2 && r.TcIsc < 0.5}, {TcVoc, r.TcVoc < 0 && r.TcVoc > -1.0},
        {TcPmax, r.TcPmax < 0 && r.TcPmax > -1.5},
        {Cells, values[Cells] >= 1 && values[Cells] <= 10000 && values[Cells] == std::floor(values[Cells])},
        {TolMinus, r.ToleranceMinus < 50}, {TolPlus, r.TolerancePlus >= 0 && r.TolerancePlus < 50},
    };
    // Checks run in the order listed, and the first failing one names the column.
    for (const auto &check : checks)
        if (!check.ok)
            return fail(ModuleRowProblem::OutOfRange, check.column);
    r.Cells = int(values[Cells]);
    // The volts per cell must be plausible. For example, 39.8 V over 60 cells is 0.66 V, which
    // passes.
    const double cellVoltage = r.Voc / r.Cells;
    if (cellVoltage < 0.2 || cellVoltage > 3.0)
        return fail(ModuleRowProblem::OutOfRange, Cells);
    if (r.Vmp >= r.Voc)
        return fail(ModuleRowProblem::InconsistentPoints, Vmp);
    if (r.Imp >= r.Isc)
        return fail(ModuleRowProblem::InconsistentPoints, Imp);
    // Pmax must be within 3 % of Vmp x Imp. For example, 32.5 x 9.23 = 299.98 against 300 passes.
    if (std::abs(r.Vmp * r.Imp / r.Pmax - 1.0) > 0.03)
        return fail(ModuleRowProblem::InconsistentPoints, Pmax);
    row.Rating = r;
    return row;
}

ModuleTable ParseModuleTable(const QByteArray &bytes)
{
    QByteArray body = bytes;
    // The mark is removed before decoding, so it never ends up in the first cell.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const QString text = DecodeFileText(body);
    ModuleTable table;
    std::set<QString> names;
    const QStringList lines = text.split(u'\n');
    bool first = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        // The number counts blank and comment lines as well, so it matches the line in the file.
        ModuleTableRow row = CheckModuleRow(SplitCsvLine(line), int(i + 1));
        // Only the first non-blank, non-comment line may be a heading; if it is a usable module,
        // it is kept as data.
        if (first) {
            first = false;
            if (!row.Rating)
                continue;   // the heading
        }
        // Names are compared exactly after trimming; the first row with a name keeps it and later
        // ones are flagged.
        if (row.Rating && !names.insert(row.Rating->Name).second) {
            row.Rating.reset();
            row.Problem = ModuleRowProblem::DuplicateName;
            row.Column = Name;
        }
        table.Rows.push_back(row);
    }
    return table;
}

QStringList ModuleRatingCells(const ModuleRating &r)
{
    // Cells follow the heading's column order, which matches the Column enum used when reading
    // back.
    return {r.Name,
            FormatNumber(r.Pmax),
            FormatNumber(r.Vmp),
            FormatNumber(r.Imp),
            FormatNumber(r.Voc),
            FormatNumber(r.Isc),
            FormatNumber(r.TcIsc),
            FormatNumber(r.TcVoc),
            FormatNumber(r.TcPmax),
            QString::number(r.Cells),
            FormatNumber(r.ToleranceMinus),
            FormatNumber(r.TolerancePlus)};
}

QByteArray ModuleTableBytes(const std::vector<QStringList> &rows)
{
    QString text = JoinCsvCells(ModuleTableHeading()) + QStringLiteral("\r\n");
    for (const QStringList &row : rows)
        text += JoinCsvCells(row) + QStringLiteral("\r\n");
    // The byte-order mark makes ParseModuleTable read the file back as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

std::vector<ModuleRating> ExampleModules()
{
    // Generic data-sheet figures of common module classes, and the module of
    // the instrument simulator.
    return {
        {QStringLiteral("Generic 60-cell 300W"), 300, 32.5, 9.23, 39.8, 9.75, 0.05, -0.30, -0.39, 60, 0, 3},
        {QStringLiteral("Generic 72-cell 400W"), 400, 41.0, 9.76, 49.5, 10.3, 0.048, -0.29, -0.37, 72, 0, 5},
        {QStringLiteral("Generic 108-half-cell 410W"), 410, 31.0, 13.23, 37.3, 13.95, 0.045, -0.27, -0.35, 54, 0, 5},
        {QStringLiteral("Generic thin-film 120W"), 120, 70.0, 1.71, 88.0, 1.85, 0.04, -0.28, -0.32, 104, 0, 5},
        {QStringLiteral("VT-27 simulator module"), 248.0, 29.8, 8.324, 37.8, 8.99, 0.05, -0.3307, -0.428, 60, 0, 3},
    };
}

QString ModuleTablePath(const QString &programFolder)
{
    return JoinPath(programFolder, QString::fromLatin1(kModuleTableFileName));
}

ModuleTable LoadModuleTable(const QString &programFolder)
{
    const QString path = ModuleTablePath(programFolder);
    // A missing file is written with the example rows.
    if (!QFile::exists(path)) {
        std::vector<QStringList> rows;
        for (const ModuleRating &m : ExampleModules())
            rows.push_back(ModuleRatingCells(m));
        const QByteArray bytes = ModuleTableBytes(rows);
        // A folder that cannot be written still gets the examples to choose from.
        if (!ReplaceFile(path, bytes, false))
            return ParseModuleTable(bytes);
    }
    QFile file(path);
    // An existing file that cannot be opened gives an empty table.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseModuleTable(file.readAll());
}

bool SaveModuleTable(const QString &programFolder, const std::vector<QStringList> &rows)
{
    // Rows are raw cells, so rows that failed their checks are written back exactly as they were
    // read.
    return ReplaceFile(ModuleTablePath(programFolder), ModuleTableBytes(rows), false);
}

QString RememberedModule(const QString &programFolder, const QString &deviceName)
{
    // A blank device name gives an empty key and no lookup.
    if (DeviceKey(deviceName).isEmpty())
        return {};
    ProfileFile file;
    if (file.load(SettingsFilePath(programFolder)) != ProfileFile::LoadResult::Loaded)
        return {};
    return file.value(kModuleSection, DeviceKey(deviceName)).value_or(QString());
}

bool RememberModule(const QString &programFolder, const QString &deviceName, const QString &moduleName)
{
    if (DeviceKey(deviceName).isEmpty())
        return false;
    const QString path = SettingsFilePath(programFolder);
    ProfileFile file;
    // Any load result other than Unreadable still lets the value be set and the file saved.
    if (file.load(path) == ProfileFile::LoadResult::Unreadable)
        return false;
    file.setValue(kModuleSection, DeviceKey(deviceName), moduleName);
    return file.save(path);
}

}  // namespace vt27
