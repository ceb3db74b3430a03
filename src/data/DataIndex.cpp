/*
 * Builds the index of the data folder and the day lists drawn from it. A scan lists the folder's
 * data files, sorts them case-blind by name, and reads each file's head into an entry; with a
 * DataIndexCache the work is handed over. DataFolderHandle keeps the folder open (not on Windows),
 * so each file is opened relative to it. Rows put position + 1 in column 0, which SetAllSelections
 * turns back into the SelectionFlags position. Entries and their strings are reused in place
 * across rescans.
 */
#include "data/DataIndex.h"

#include "common/Conventions.h"
#include "data/DataFile.h"
#include "data/DataFolderScan.h"
#include "data/DataIndexCache.h"
#include "data/NumberText.h"
#include "common/UiText.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <chrono>
#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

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

bool SelectionFlags::isSet(int position) const
{
    // A position past the end of the vector reads as clear, so flags never grown report false.
    return position >= 0 && size_t(position) < m_flags.size() && m_flags[size_t(position)];
}

void SelectionFlags::set(int position, bool value)
{
    if (position < 0)
        return;
    // The vector grows only to store a true value; clearing a position past the end changes
    // nothing.
    if (size_t(position) >= m_flags.size()) {
        if (!value)
            return;
        m_flags.resize(size_t(position) + 1, false);
    }
    m_flags[size_t(position)] = value;
}

void SelectionFlags::clear() { m_flags.clear(); }

int SelectionFlags::count() const { return static_cast<int>(std::count(m_flags.begin(), m_flags.end(), true)); }

std::vector<int> SelectionFlags::selectedPositions(int limit) const
{
    std::vector<int> positions;
    // A negative limit clamps to 0 and gives an empty result; a limit past the vector clamps to
    // its size.
    const size_t end = std::min(m_flags.size(), size_t(std::max(limit, 0)));
    for (size_t k = 0; k < end; ++k)
        if (m_flags[k])
            positions.push_back(int(k));
    return positions;
}

// ---------------------------------------------------------------------------
// Folder scan

namespace {

// Copies into the string's own buffer: a rescan (every switch to a list tab)
// then reuses the memory of the previous index instead of allocating anew.
void assign(QString &target, QStringView value)
{
    // Writing through data() is allowed only on a detached string, so other QString copies that
    // share the buffer keep their text. The buffer must also already be large enough.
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
    // Negative numbers and numbers above 999 go through FormatZeroPadded. Numbers in 0..999 are
    // written as three digits into the reused buffer.
    if (n < 0 || n > 999) {
        target = FormatZeroPadded(n, 3);
        return;
    }
    // Example: n = 45 gives 45/100 = 0, 45/10%10 = 4, 45%10 = 5, so the text is "045".
    const char16_t digits[3] = {char16_t(u'0' + n / 100), char16_t(u'0' + n / 10 % 10), char16_t(u'0' + n % 10)};
    assign(target, QStringView(digits, 3));
}

using NativeChar = NativeString::value_type;
using UnsignedChar = std::make_unsigned_t<NativeChar>;

// Only ASCII letters are raised to capitals, so any other code unit compares by its raw value on
// every platform.
NativeChar upperAscii(NativeChar c) { return c >= 'a' && c <= 'z' ? NativeChar(c - 'a' + 'A') : c; }

bool hasDataFileExtension(const NativeString &name)
{
    static constexpr char kExtension[] = ".VDF";
    // The name must be longer than the four-character extension, so ".VDF" alone is rejected.
    // "1.vdf" passes because its last four units, in capitals, match.
    if (name.size() <= 4 || name[0] == '.')   // hidden files are not listed
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (upperAscii(name[name.size() - 4 + i]) != NativeChar(kExtension[i]))
            return false;
    return true;
}

#ifndef Q_OS_WIN
// Only a regular file has a stamp: anything else never takes an entry.
FileStamp stampFrom(const struct stat &st)
{
    // A default stamp has size -1, which marks the file as not a regular file.
    if (!S_ISREG(st.st_mode))
        return {};
#ifdef __APPLE__
    const timespec &modified = st.st_mtimespec;
#else
    const timespec &modified = st.st_mtim;
#endif
    // Example: 1 s and 500 ns give 1'000'000'500.
    return {std::int64_t(st.st_size), std::int64_t(modified.tv_sec) * 1000000000 + modified.tv_nsec};
}
#endif

}  // namespace

DataFolderHandle::DataFolderHandle(NativeString folder) : m_path(std::move(folder))
{
#ifndef Q_OS_WIN
    // An empty folder string means the current directory. If opening fails, m_fd stays -1 and
    // openHead joins the folder path and the name instead.
    m_fd = ::open(m_path.empty() ? "." : m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

DataFolderHandle::~DataFolderHandle()
{
#ifndef Q_OS_WIN
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

bool DataFolderHandle::openHead(DataLineReader &reader, const NativeString &name, int maxLines, FileStamp *stamp)
{
#ifndef Q_OS_WIN
    if (m_fd >= 0) {
        if (!stamp)
            return reader.openHeadAt(m_fd, name.c_str(), maxLines);
        // The stamp from the descriptor about to be read: no second walk to
        // the file, and it describes the very file read.
        const int fd = ::openat(m_fd, name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st;
        *stamp = ::fstat(fd, &st) == 0 ? stampFrom(st) : FileStamp{};
        const bool ok = reader.readHeadFrom(fd, maxLines);
        ::close(fd);
        return ok;
    }
#endif
    if (stamp)
        *stamp = stampOf(name);
    // The name is appended to m_path for this one open, then cut off again, so m_path is the
    // folder again for the next file. This relies on the separator that NativeFolder adds.
    const size_t folderLength = m_path.size();
    m_path += name;
    const bool ok = reader.openHead(m_path.c_str(), maxLines);
    m_path.resize(folderLength);
    return ok;
}

FileStamp DataFolderHandle::stampOf(const NativeString &name) const
{
#ifndef Q_OS_WIN
    struct stat st;
    // Flag 0 follows symbolic links, so a link to a regular file gets its target's stamp.
    if (m_fd >= 0)
        return ::fstatat(m_fd, name.c_str(), &st, 0) == 0 ? stampFrom(st) : FileStamp{};
#endif
    std::error_code error;
    const std::filesystem::path path(m_path + name);
    // A missing path or a path that is not a regular file gives size -1.
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    FileStamp stamp;
    stamp.size = std::int64_t(std::filesystem::file_size(path, error));
    stamp.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::filesystem::last_write_time(path, error).time_since_epoch()).count();
    return error ? FileStamp{} : stamp;
}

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

EntryRead ReadIndexEntry(DataLineReader &reader, DataFolderHandle &folder, const NativeString &name,
                         DataIndexEntry &entry, FileStamp *stamp)
{
    if (!folder.openHead(reader, name, kIndexHeadLines, stamp))
        return EntryRead::Unreadable;
    // Unreadable means openHead failed; NotDataFile means the head was read but the header test
    // failed.
    return ReadIndexEntry(reader, entry) ? EntryRead::Indexed : EntryRead::NotDataFile;
}

// Data file names are digits and ".VDF": ASCII capitals are enough for the
// order, which is the one desktop file systems list such folders in, so that
// the day lists come out in time order on every platform.
// Characters compare as unsigned numbers, as the names' own comparison does:
// a name beyond ASCII sorts after the digits and letters, in the listing and
// in the cache alike.
bool IndexOrderLess(const NativeString &a, const NativeString &b)
{
    // Code units are compared as unsigned numbers after raising them to capitals. If one name is a
    // prefix of the other, the shorter one sorts first.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = UnsignedChar(upperAscii(a[i])), y = UnsignedChar(upperAscii(b[i]));
        if (x != y)
            return x < y;
    }
    // Names that differ only in case fall back to an exact comparison, so two distinct names never
    // compare equal. Example: "A.VDF" (0x41) sorts before "a.VDF" (0x61).
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

NativeString NativeFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    NativeString path = folder.toStdWString();
#else
    NativeString path = QFile::encodeName(folder).toStdString();
#endif
    // A '/' is added unless the path already ends in '/' or '\'. An empty folder stays empty,
    // which callers read as the current directory.
    if (!path.empty() && path.back() != NativeChar('/') && path.back() != NativeChar('\\'))
        path += NativeChar('/');
    return path;
}

QString FromNative(const NativeString &name)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(name);
#else
    return QFile::decodeName(QByteArray::fromStdString(name));
#endif
}

std::vector<ListedFile> ListDataFiles(const NativeString &folder, bool withStamps)
{
    std::vector<ListedFile> files;
#ifdef Q_OS_WIN
    // The listing itself carries the type, the size and the time.
    std::error_code error;
    std::filesystem::directory_iterator it(std::filesystem::path(folder), error), end;
    // An error while iterating ends the loop, and the files found so far are returned.
    for (; !error && it != end; it.increment(error)) {
        NativeString name = it->path().filename().native();
        std::error_code statError;
        if (!hasDataFileExtension(name) || !it->is_regular_file(statError))
            continue;
        ListedFile file{std::move(name), {}};
        if (withStamps) {
            file.stamp.size = std::int64_t(it->file_size(statError));
            file.stamp.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      it->last_write_time(statError).time_since_epoch()).count();
            // Any error reading the size or time leaves a default stamp (size -1), but the file
            // stays in the list.
            if (statError)
                file.stamp = {};
        }
        files.push_back(std::move(file));
    }
#else
    // One status call per file at most: the type usually comes with the
    // listing, and the size and time with the status.
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    // A folder that cannot be opened gives an empty list.
    if (!dir)
        return files;
    const int dirFd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        NativeString name(e->d_name);
        if (!hasDataFileExtension(name))
            continue;
        ListedFile file{std::move(name), {}};
        // A status call is made when stamps are wanted or when d_type cannot tell the type
        // (unknown type, or a symbolic link whose target decides). A failed call or a non-regular
        // target drops the file. Otherwise d_type alone decides, and the stamp keeps size -1.
        if (withStamps || e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            if (::fstatat(dirFd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
            file.stamp = stampFrom(st);
        } else if (e->d_type != DT_REG) {
            continue;
        }
        files.push_back(std::move(file));
    }
    ::closedir(dir);
#endif
    return files;
}

void SortIndexOrder(std::vector<ListedFile> &files)
{
    // The first characters in capitals packed into integers (a name's end
    // packs as 0, before any character), compared as numbers: a folder of a
    // hundred thousand names sorts without a string compared or copied, in
    // the order of IndexOrderLess, which settles names alike that far.
    constexpr int kBits = 8 * int(sizeof(NativeChar));
    // With 8-bit chars a word holds 8 characters and the key 24; with 16-bit wchar_t a word holds
    // 4 and the key 12. kBits % 64 keeps the shift below the word's width.
    constexpr size_t kPerWord = 64 / size_t(kBits);
    struct Keyed {
        std::array<std::uint64_t, 3> key;
        std::uint32_t at;
    };
    std::vector<Keyed> keyed(files.size());
    for (size_t k = 0; k < files.size(); ++k) {
        const NativeString &name = files[k].name;
        Keyed &e = keyed[k];
        e.at = std::uint32_t(k);
        for (size_t w = 0; w < e.key.size(); ++w) {
            std::uint64_t word = 0;
            for (size_t i = w * kPerWord; i < (w + 1) * kPerWord; ++i)
                word = (word << (kBits % 64)) | (i < name.size() ? UnsignedChar(upperAscii(name[i])) : 0u);
            e.key[w] = word;
        }
    }
    std::sort(keyed.begin(), keyed.end(), [&files](const Keyed &a, const Keyed &b) {
        if (a.key != b.key)
            return a.key < b.key;
        // Keys are equal only when the names agree, in capitals, as far as the key reaches;
        // IndexOrderLess then decides.
        return IndexOrderLess(files[a.at].name, files[b.at].name);
    });
    std::vector<ListedFile> sorted;
    sorted.reserve(files.size());
    for (const Keyed &k : keyed)
        sorted.push_back(std::move(files[k.at]));
    files = std::move(sorted);
}

void ScanDataFolder(const QString &dataFolder, DataIndex &index, SelectionFlags &flags, DataIndexCache *cache)
{
    // The flags are cleared on both paths, with or without a cache.
    flags.clear();
    if (cache) {
        cache->Scan(dataFolder, index);
        return;
    }
    // Entries are refilled in place and the rest dropped at the end.
    int filled = 0;
    if (!dataFolder.isEmpty()) {
        const NativeString path = NativeFolder(dataFolder);
        std::vector<ListedFile> files = ListDataFiles(path, false);
        SortIndexOrder(files);
        index.Entries.reserve(files.size());
        DataLineReader reader;
        DataFolderHandle folder(path);
        for (const ListedFile &file : files) {
            // A new slot is added only after every existing entry has been refilled. Earlier slots
            // are reused, so assign can keep their string buffers.
            if (filled == index.size())
                index.Entries.emplace_back();
            DataIndexEntry &entry = index.Entries[filled];
            if (ReadIndexEntry(reader, folder, file.name, entry) != EntryRead::Indexed)
                continue;
            entry.FileName = FromNative(file.name);
            ++filled;
        }
    }
    // This drops the slots beyond the last filled one, including those left from a longer earlier
    // index.
    index.Entries.resize(filled);
}

// ---------------------------------------------------------------------------
// Day lists

bool IsListed(const DataIndexEntry &entry, const DayListFilter &filter)
{
    const QDate date = ParseDate(entry.Date);
    // An invalid entry date or an invalid StartDate leaves the entry out. Example: StartDate on
    // the 1st with Days = 3 lists the 1st to the 3rd.
    if (!date.isValid() || !filter.StartDate.isValid())
        return false;
    const qint64 offset = filter.StartDate.daysTo(date);
    if (offset < 0 || offset >= filter.Days)
        return false;
    if (!filter.IncludeLow) {
        // When low readings are excluded, Er must be numeric and strictly above the threshold.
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
        // The walk stops at the first entry with no file name, so no later entry is listed.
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
    // A column out of range leaves both the rows and listSortOrder unchanged.
    if (column < 0 || column >= kDayListColumns)
        return;
    constexpr int last = kDayListColumns - 1;
    // The later sort is stable, so this order survives among rows whose keys tie: numbers that
    // read the same but differ in text, or texts that differ only in case.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DayListRow &x, const DayListRow &y) { return x[last].compare(y[last]) > 0; });

    // Any value other than 2 becomes 2, so the first click on a list sorts it descending.
    listSortOrder = listSortOrder == kSortDescending ? kSortAscending : kSortDescending;
    const bool descending = listSortOrder == kSortDescending;

    // One comparison kind for all keys, chosen by the clicked column. Numbers
    // are read once per cell, not once per comparison.
    const bool asText = column <= 3;
    // Columns 0 to 3 compare as text. Example: column 10 gives three numeric keys, from columns
    // 10, 11 and 12. Column 0 compares the positions as text too, so "10" sorts before "9".
    const int keyCount = kDayListColumns - column;
    std::vector<double> numbers;
    if (!asText) {
        // The numbers are stored row-major, keyCount per row, and read as row r, key k at r *
        // keyCount + k.
        numbers.resize(rows.size() * size_t(keyCount));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int k = 0; k < keyCount; ++k)
                numbers[r * keyCount + k] = QuickNumericValue(rows[r][column + k]);
    }
    // Indices are sorted rather than rows, and the rows are moved into place once afterwards.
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
        // Rows equal on every key compare as not less, so the stable sort keeps the order set by
        // the first sort.
        return false;
    });
    std::vector<DayListRow> sorted;
    sorted.reserve(rows.size());
    for (size_t r : order)
        sorted.push_back(std::move(rows[r]));
    rows = std::move(sorted);
}

}  // namespace vt27
