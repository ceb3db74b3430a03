#include "data/DataIndex.h"

#include "common/Conventions.h"
#include "data/DataFile.h"
#include "data/NumberText.h"
#include "shell/UiText.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace vt27 {

const std::array<int, kDayListColumns> kDayListHeaderIds{800, 801, 802, 803, 804, 805, 806,
                                                         807, 808, 809, 810, 811, 812};
const std::array<int, kDayListColumns> kDayListColumnWidths{700,  1200, 1100, 800,  1400, 1200, 1200,
                                                            1200, 1200, 1200, 1200, 1200, 1200};

std::array<QString, kDayListColumns> DayListHeaders()
{
    std::array<QString, kDayListColumns> headers;
    for (int c = 0; c < kDayListColumns; ++c)
        headers[c] = UiText(kDayListHeaderIds[c]);
    return headers;
}

// ---------------------------------------------------------------------------
// Selection flags

SelectionFlags::SelectionFlags() : m_flags(kDataIndexCapacity, false) {}

bool SelectionFlags::isSet(int position) const
{
    return position >= 0 && position < kDataIndexCapacity && m_flags[position];
}

void SelectionFlags::set(int position, bool value)
{
    if (position >= 0 && position < kDataIndexCapacity)
        m_flags[position] = value;
}

void SelectionFlags::clear() { std::fill(m_flags.begin(), m_flags.end(), false); }

int SelectionFlags::count() const { return static_cast<int>(std::count(m_flags.begin(), m_flags.end(), true)); }

std::vector<int> SelectionFlags::selectedPositions(int limit) const
{
    std::vector<int> positions;
    limit = std::clamp(limit, 0, kDataIndexCapacity);
    for (int k = 0; k < limit; ++k)
        if (m_flags[k])
            positions.push_back(k);
    return positions;
}

// ---------------------------------------------------------------------------
// Folder scan

namespace {

constexpr int kHeadLines = 21;

bool readEntry(const QString &path, DataIndexEntry &entry)
{
    DataLineReader reader;
    if (!reader.openHead(path, kHeadLines))
        return false;
    QStringView line;
    if (!reader.readLine(line) || !line.contains(QLatin1String(kDataFileHeader)))
        return false;
    entry.DataNumber = FormatZeroPadded(static_cast<long long>(RoundToInt32(QuickNumericValue(ReadHeaderValue(reader)))), 3);
    entry.Date = ReadHeaderValue(reader);
    entry.Time = ReadHeaderValue(reader);
    entry.Name = ReadHeaderValue(reader);
    for (int skip = 6; skip <= 13; ++skip)
        SkipLine(reader);
    for (QString *field : {&entry.Isc, &entry.Voc, &entry.Pm, &entry.Ipm, &entry.Vpm, &entry.Eta, &entry.FF, &entry.Er})
        *field = ReadHeaderValue(reader);
    return true;
}

}  // namespace

void ScanDataFolder(const QString &dataFolder, DataIndex &index, SelectionFlags &flags)
{
    index.Entries.clear();
    flags.clear();
    if (dataFolder.isEmpty())
        return;
    // Listed by name, as the desktop file systems list such folders, so that
    // the day lists come out in time order on every platform.
    QDir dir(dataFolder);
    const QStringList names = dir.entryList({QStringLiteral("*.") + QLatin1String(kDataFileExtension)},
                                            QDir::Files,
                                            QDir::Name | QDir::IgnoreCase);
    index.Entries.reserve(std::min<qsizetype>(names.size(), kMaxIndexedFiles));
    DataIndexEntry entry;
    for (const QString &name : names) {
        if (index.size() >= kMaxIndexedFiles)
            break;
        entry = DataIndexEntry{};
        if (!readEntry(dir.filePath(name), entry))
            continue;
        entry.FileName = name;
        index.Entries.push_back(std::move(entry));
    }
}

// ---------------------------------------------------------------------------
// Day lists

bool IsListed(const DataIndexEntry &entry, const DayListFilter &filter)
{
    const QDate date = ParseDate(entry.Date);
    if (!date.isValid() || !filter.StartDate.isValid())
        return false;
    const qint64 offset = filter.StartDate.daysTo(date);
    if (offset < 0 || offset >= filter.Days)
        return false;
    if (!filter.IncludeLow) {
        if (!IsNumeric(entry.Er) || NumericValue(entry.Er) <= filter.IrradianceThreshold)
            return false;
    }
    return filter.NameFilter.isEmpty() || entry.Name.contains(filter.NameFilter, Qt::CaseInsensitive);
}

DayListRow DayListRowFor(const DataIndexEntry &entry, int position)
{
    return DayListRow{QString::number(position + 1), entry.DataNumber, entry.Date, entry.Time, entry.Name,
                      entry.Er, entry.Voc, entry.Isc, entry.Pm, entry.FF, entry.Eta, entry.Vpm, entry.Ipm};
}

std::vector<DayListRow> FillDayList(const DataIndex &index, const DayListFilter &filter)
{
    std::vector<DayListRow> rows;
    for (int k = 0; k < index.size(); ++k) {
        const DataIndexEntry &entry = index.Entries[k];
        if (entry.FileName.isEmpty())
            break;
        if (IsListed(entry, filter))
            rows.push_back(DayListRowFor(entry, k));
    }
    return rows;
}

void SetAllSelections(const std::vector<DayListRow> &rows, bool value, SelectionFlags &flags)
{
    for (const DayListRow &row : rows)
        flags.set(RoundToInt32(NumericValue(row[0])) - 1, value);
}

void SortListByColumn(std::vector<DayListRow> &rows, int column, int &listSortOrder)
{
    if (column < 0 || column >= kDayListColumns)
        return;
    constexpr int last = kDayListColumns - 1;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DayListRow &x, const DayListRow &y) { return x[last].compare(y[last]) > 0; });

    listSortOrder = listSortOrder == kSortDescending ? kSortAscending : kSortDescending;
    const bool descending = listSortOrder == kSortDescending;

    // One comparison kind for all keys, chosen by the clicked column.
    const bool asText = column <= 3;
    auto compareCell = [asText](const QString &x, const QString &y) -> int {
        if (asText)
            return x.compare(y, Qt::CaseInsensitive);
        const double a = NumericValue(x);
        const double b = NumericValue(y);
        return a < b ? -1 : (a > b ? 1 : 0);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const DayListRow &x, const DayListRow &y) {
        for (int c = column; c <= last; ++c) {
            const int cmp = compareCell(x[c], y[c]);
            if (cmp != 0)
                return descending ? cmp > 0 : cmp < 0;
        }
        return false;
    });
}

}  // namespace vt27
