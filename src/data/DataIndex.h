#pragma once
// The index of the data folder (one entry per data file, from the first 21
// lines of each), the selection flags shared by the day lists, and the rules
// that fill, select and sort a day list. Plain data and functions: the
// windows only display them.

#include <QDate>
#include <QString>
#include <array>
#include <climits>
#include <vector>

namespace vt27 {

class DataIndexCache;

// Texts as they stand in the data file, except the data number ("000").
struct DataIndexEntry {
    QString FileName;     // without folder, e.g. 20130521143005007.VDF
    QString DataNumber;   // line 2, formatted "000"
    QString Date;         // line 3
    QString Time;         // line 4
    QString Name;         // line 5
    QString Isc;          // line 14
    QString Voc;          // line 15
    QString Pm;           // line 16
    QString Ipm;          // line 17
    QString Vpm;          // line 18
    QString Eta;          // line 19
    QString FF;           // line 20
    QString Er;           // line 21
};

// Filled entries in folder-listing order; position k (0-based) is entry k.
// Every data file of the folder takes an entry, however many there are.
struct DataIndex {
    std::vector<DataIndexEntry> Entries;
    int size() const { return static_cast<int>(Entries.size()); }
};

// One flag per DataIndex position, shared by the three day lists; positions
// never set read as clear.
class SelectionFlags {
public:
    bool isSet(int position) const;            // false for a negative position
    void set(int position, bool value);        // ignored for a negative position
    void clear();
    int count() const;
    // Set positions below `limit`, in position order (the walk of Convert,
    // the graphs and the upload).
    std::vector<int> selectedPositions(int limit = INT_MAX) const;

private:
    std::vector<bool> m_flags;
};

class DataLineReader;

// Lines of a data file the index reads.
constexpr int kIndexHeadLines = 21;
// Fills the entry's texts (not FileName) from a reader holding the head of a
// data file. False when line 1 does not contain the header text.
bool ReadIndexEntry(DataLineReader &reader, DataIndexEntry &entry);

// Rebuilds the index from the folder's *.VDF files (any letter case, hidden
// files left out) in name order without regard to case, reading the first 21
// lines of each, and clears every selection flag. A file whose line 1 does
// not contain the header text takes no entry; one that ends early is indexed
// with empty texts. A missing folder gives an empty index. The index's
// earlier entries are refilled in place (rescans are frequent). With a cache
// only new and changed files are read; the index is the same.
void ScanDataFolder(const QString &dataFolder, DataIndex &index, SelectionFlags &flags,
                    DataIndexCache *cache = nullptr);

// Day list grid: 13 columns; column 0 holds the 1-based index position.
constexpr int kDayListColumns = 13;
using DayListRow = std::array<QString, kDayListColumns>;
// Header text ids 800..812 and widths in twips.
extern const std::array<int, kDayListColumns> kDayListHeaderIds;
extern const std::array<int, kDayListColumns> kDayListColumnWidths;
std::array<QString, kDayListColumns> DayListHeaders();

struct DayListFilter {
    QDate StartDate;
    int Days = 1;                  // listed: 0 <= date - StartDate < Days
    bool IncludeLow = true;        // else only Er > IrradianceThreshold
    double IrradianceThreshold = 0.0;
    QString NameFilter;            // case-insensitive substring; empty lists all
};

// The rows of a day list in index order. An entry whose date (or, when low
// irradiance is excluded, Er) cannot be read is left out; later entries are
// still listed.
std::vector<DayListRow> FillDayList(const DataIndex &index, const DayListFilter &filter);
// What the list handlers do on a change of date, span, filter or check box:
// every selection flag is cleared, then the list is filled.
std::vector<DayListRow> RefillDayList(const DataIndex &index, const DayListFilter &filter, SelectionFlags &flags);
bool IsListed(const DataIndexEntry &entry, const DayListFilter &filter);
// The row of the entry at `position` (0-based): position + 1, then the texts.
DayListRow DayListRowFor(const DataIndexEntry &entry, int position);

// Sets the flag of every listed row's position to `value`; rows hidden by the
// filters are not touched.
void SetAllSelections(const std::vector<DayListRow> &rows, bool value, SelectionFlags &flags);

// ListSortOrder values.
constexpr int kSortNone = 0;
constexpr int kSortAscending = 1;
constexpr int kSortDescending = 2;

// The header click on `column`: sort by column 12 as text descending, toggle
// listSortOrder (2 -> 1, anything else -> 2), then a stable sort keyed on the
// columns from `column` to the last, columns 0..3 as text without case,
// the others numerically, in listSortOrder's direction.
void SortListByColumn(std::vector<DayListRow> &rows, int column, int &listSortOrder);

}  // namespace vt27
