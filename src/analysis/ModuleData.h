#pragma once
// The module data table: data-sheet ratings of PV modules, one module a row,
// in a user-editable CSV file (UTF-8) in the program folder. Rows that cannot
// be used are kept as text and named with the reason, never dropped, so that
// saving the table again loses nothing. The module chosen for a device name
// is remembered in the settings file.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vt27 {

struct ModuleRating {
    QString Name;
    double Pmax = 0.0;        // W at standard test conditions
    double Vmp = 0.0;         // V
    double Imp = 0.0;         // A
    double Voc = 0.0;         // V
    double Isc = 0.0;         // A
    double TcIsc = 0.0;       // %/degC
    double TcVoc = 0.0;       // %/degC
    double TcPmax = 0.0;      // %/degC
    int Cells = 0;            // cells in series
    double ToleranceMinus = 0.0;   // %, as a positive number
    double TolerancePlus = 0.0;    // %
};

enum class ModuleRowProblem {
    None,
    WrongColumnCount,
    EmptyName,
    DuplicateName,
    NotANumber,          // a value that does not read as a number
    OutOfRange,          // a value outside what a module can have
    InconsistentPoints,  // Pmax differs from Vmp x Imp, or Vmp/Imp not below Voc/Isc
};

struct ModuleTableRow {
    int Line = 0;             // line number in the file, from 1
    QStringList Cells;        // as written
    ModuleRowProblem Problem = ModuleRowProblem::None;
    int Column = -1;          // the column at fault, when one is
    std::optional<ModuleRating> Rating;   // set when the row is usable
};

constexpr int kModuleColumnCount = 12;
// The file's name in the program folder and its heading row.
inline constexpr char kModuleTableFileName[] = "Modules.csv";
QStringList ModuleTableHeading();

struct ModuleTable {
    std::vector<ModuleTableRow> Rows;   // every data row, usable or not
    std::vector<ModuleRating> modules() const;
    std::optional<ModuleRating> find(const QString &name) const;
    std::vector<const ModuleTableRow *> badRows() const;
};

// Reads the table from file bytes (UTF-8 with or without a byte-order mark,
// else Shift_JIS). Blank lines and lines starting with # are skipped; the
// first row is the heading when its first cell is not a usable module.
ModuleTable ParseModuleTable(const QByteArray &bytes);
// Checks one row of cells.
ModuleTableRow CheckModuleRow(const QStringList &cells, int line);
// The table as file bytes: byte-order mark, heading and rows, CR LF.
QByteArray ModuleTableBytes(const std::vector<QStringList> &rows);
// One CSV line of cells, quoted where a cell needs it, and back.
QString JoinCsvCells(const QStringList &cells);
QStringList SplitCsvLine(const QString &line);
QStringList ModuleRatingCells(const ModuleRating &rating);

// A few generic modules the program ships with.
std::vector<ModuleRating> ExampleModules();

QString ModuleTablePath(const QString &programFolder);
// Reads the table; a missing file is first written with the example rows.
ModuleTable LoadModuleTable(const QString &programFolder);
bool SaveModuleTable(const QString &programFolder, const std::vector<QStringList> &rows);

// The module remembered for a device name (section "Module" of the settings
// file; the key is the device name without surrounding blanks).
QString RememberedModule(const QString &programFolder, const QString &deviceName);
bool RememberModule(const QString &programFolder, const QString &deviceName, const QString &moduleName);

}  // namespace vt27
