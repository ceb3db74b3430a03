#include "data/DataIndex.h"

#include "common/Conventions.h"
#include "data/DataFile.h"
#include "data/NumberText.h"
#include "common/UiText.h"

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <system_error>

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

// Copies into the string's own buffer: a rescan (every switch to a list tab)
// then reuses the memory of the previous index instead of allocating anew.
void assign(QString &target, QStringView value)
{
    if (target.isDetached() && target.capacity() >= value.size()) {
        target.resize(value.size());
        std::copy(value.begin(), value.end(), target.data());
    } else {
        target = value.toString();
    }
}

void assignDataNumber(QString &target, double value)
{
    const long long n = RoundToInt32(value);
    if (n < 0 || n > 999) {
        target = FormatZeroPadded(n, 3);
        return;
    }
    const char16_t digits[3] = {char16_t(u'0' + n / 100), char16_t(u'0' + n / 10 % 10), char16_t(u'0' + n % 10)};
    assign(target, QStringView(digits, 3));
}

}  // namespace

bool ReadIndexEntry(DataLineReader &reader, DataIndexEntry &entry)
{
    QStringView line;
    if (!reader.readLine(line) || !line.contains(QLatin1String(kDataFileHeader)))
        return false;
    assignDataNumber(entry.DataNumber, QuickNumericValue(ReadHeaderValueView(reader)));
    assign(entry.Date, ReadHeaderValueView(reader));
    assign(entry.Time, ReadHeaderValueView(reader));
    assign(entry.Name, ReadHeaderValueView(reader));
    for (int skip = 6; skip <= 13; ++skip)
        SkipLine(reader);
    for (QString *field : {&entry.Isc, &entry.Voc, &entry.Pm, &entry.Ipm, &entry.Vpm, &entry.Eta, &entry.FF, &entry.Er})
        assign(*field, ReadHeaderValueView(reader));
    return true;
}

namespace {

bool readEntry(DataLineReader &reader, const std::filesystem::path::string_type &path, DataIndexEntry &entry)
{
    return reader.openHead(path.c_str(), kIndexHeadLines) && ReadIndexEntry(reader, entry);
}

// The names of the folder's data files: extension VDF in any letter case,
// regular files, hidden ones (a leading period) left out as the desktop
// listing leaves them out. Sorted by name without regard to case, as the
// desktop file systems list such folders, so that the day lists come out in
// time order on every platform.
using NativeString = std::filesystem::path::string_type;
using NativeChar = NativeString::value_type;

NativeChar upperAscii(NativeChar c) { return c >= 'a' && c <= 'z' ? NativeChar(c - 'a' + 'A') : c; }

// Data file names are digits and ".VDF": ASCII capitals are enough for the order.
bool lessWithoutCase(const NativeString &a, const NativeString &b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const NativeChar x = upperAscii(a[i]), y = upperAscii(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

bool hasDataFileExtension(const NativeString &name)
{
    static constexpr char kExtension[] = ".VDF";
    if (name.size() <= 4 || name[0] == '.')   // hidden files are not listed
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (upperAscii(name[name.size() - 4 + i]) != NativeChar(kExtension[i]))
            return false;
    return true;
}

NativeString nativeFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    return folder.toStdWString();
#else
    return QFile::encodeName(folder).toStdString();
#endif
}

QString fromNative(const NativeString &name)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(name);
#else
    return QFile::decodeName(QByteArray::fromStdString(name));
#endif
}

// The names of the folder's data files: extension VDF in any letter case,
// regular files, hidden ones (a leading period) left out as the desktop
// listing leaves them out. Sorted by name without regard to case, as the
// desktop file systems list such folders, so that the day lists come out in
// time order on every platform.
std::vector<NativeString> dataFileNames(const NativeString &folder)
{
    std::vector<NativeString> names;
    std::error_code error;
    std::filesystem::directory_iterator it(std::filesystem::path(folder), error), end;
    for (; !error && it != end; it.increment(error)) {
        const NativeString &full = it->path().native();
#ifdef Q_OS_WIN
        const size_t cut = full.find_last_of(L"\\/");
#else
        const size_t cut = full.find_last_of('/');
#endif
        NativeString name = cut == NativeString::npos ? full : full.substr(cut + 1);
        std::error_code typeError;
        if (hasDataFileExtension(name) && it->is_regular_file(typeError))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), lessWithoutCase);
    return names;
}

}  // namespace

void ScanDataFolder(const QString &dataFolder, DataIndex &index, SelectionFlags &flags)
{
    flags.clear();
    // Entries are refilled in place and the rest dropped at the end.
    int filled = 0;
    if (!dataFolder.isEmpty()) {
        NativeString path = nativeFolder(dataFolder);
        if (!path.empty() && path.back() != NativeChar('/') && path.back() != NativeChar('\\'))
            path += NativeChar('/');
        const size_t folderLength = path.size();
        const std::vector<NativeString> names = dataFileNames(path);
        index.Entries.reserve(std::min<size_t>(names.size(), kMaxIndexedFiles));
        DataLineReader reader;
        for (const NativeString &name : names) {
            if (filled >= kMaxIndexedFiles)
                break;
            if (filled == index.size())
                index.Entries.emplace_back();
            DataIndexEntry &entry = index.Entries[filled];
            path.resize(folderLength);
            path += name;
            if (!readEntry(reader, path, entry))
                continue;
            entry.FileName = fromNative(name);
            ++filled;
        }
    }
    index.Entries.resize(filled);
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

std::vector<DayListRow> RefillDayList(const DataIndex &index, const DayListFilter &filter, SelectionFlags &flags)
{
    flags.clear();
    return FillDayList(index, filter);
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

    // One comparison kind for all keys, chosen by the clicked column. Numbers
    // are read once per cell, not once per comparison.
    const bool asText = column <= 3;
    const int keyCount = kDayListColumns - column;
    std::vector<double> numbers;
    if (!asText) {
        numbers.resize(rows.size() * size_t(keyCount));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int k = 0; k < keyCount; ++k)
                numbers[r * keyCount + k] = QuickNumericValue(rows[r][column + k]);
    }
    std::vector<size_t> order(rows.size());
    for (size_t r = 0; r < order.size(); ++r)
        order[r] = r;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        for (int k = 0; k < keyCount; ++k) {
            int cmp;
            if (asText) {
                cmp = rows[x][column + k].compare(rows[y][column + k], Qt::CaseInsensitive);
            } else {
                const double a = numbers[x * keyCount + k], b = numbers[y * keyCount + k];
                cmp = a < b ? -1 : (a > b ? 1 : 0);
            }
            if (cmp != 0)
                return descending ? cmp > 0 : cmp < 0;
        }
        return false;
    });
    std::vector<DayListRow> sorted;
    sorted.reserve(rows.size());
    for (size_t r : order)
        sorted.push_back(std::move(rows[r]));
    rows = std::move(sorted);
}

}  // namespace vt27
