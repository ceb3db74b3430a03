// The folder index, the day-list rule, selections and the header-click sort.

#include "data/DataFile.h"
#include "data/DataFolderScan.h"
#include "data/DataIndex.h"
#include "common/UiText.h"
#include "support/DataFileFixture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace vt27;
using vt27::test::RecordValues;
using vt27::test::TempDir;

namespace {

// Tests the folder scan that turns data files into a DataIndex, the name order that scan sorts by,
// FillDayList, which picks index entries for the day list, SelectionFlags over entry positions,
// and the header-click sort of list rows. Most tests build entries by hand with the helpers below
// and never touch files. Rows carry a one-based position text in column 0, while SelectionFlags
// works with zero-based positions. The int order passed to SortListByColumn is the list's own
// state: every click on that list reads it and flips it.
QStringList names(const DataIndex &index)
{
    QStringList out;
    // Collects the file names in index order, which is the order the scan left them in.
    for (const auto &e : index.Entries)
        out << e.FileName;
    return out;
}

DataIndexEntry entry(const QString &date, const QString &name, const QString &er, const QString &voc = "40")
{
    DataIndexEntry e;
    // The name only has to be unique among the entries; these list and sort tests never open it.
    e.FileName = date + name + QStringLiteral(".VDF");
    // Number and time are fixed, so entries differ only by date, name, Er and Voc unless a test
    // sets more.
    e.DataNumber = QStringLiteral("001");
    e.Date = date;
    e.Time = QStringLiteral("12:00:00");
    e.Name = name;
    e.Er = er;
    e.Voc = voc;
    return e;
}

QStringList column(const std::vector<DayListRow> &rows, int c)
{
    QStringList out;
    // r[c] is the text in column c: 0 is the one-based position, 4 the name, 5 Er and 6 Voc, as
    // the tests read them.
    for (const auto &r : rows)
        out << r[c];
    return out;
}

}  // namespace

TEST(ScanDataFolder, IndexesDataFilesByHeaderText)
{
    TempDir dir;
    RecordValues v;
    // The default RecordValues give the first file; the later writes reuse v with number 12 and
    // another device name.
    test::WriteDataFileFixture(dir.path(), v, QStringLiteral("20130521143005007.VDF"));
    v.DataNumber = 12;
    v.DeviceName = QStringLiteral("Second");
    // A lower-case extension is still indexed.
    test::WriteDataFileFixture(dir.path(), v, QStringLiteral("20130521150000012.vdf"));
    // The same content under a .csv name is left out: only .VDF names, in any case, are indexed.
    test::WriteDataFileFixture(dir.path(), v, QStringLiteral("notdata.csv"));
    // The first line only contains the expected text and the body is cut short; this file is still
    // indexed.
    dir.write(QStringLiteral("20130521160000013.Vdf"), "copy of VT-27 Data File (old)\r\n1,2,13\r\n1,2,2013/05/21\r\n");
    // A first line without that text is left out.
    dir.write(QStringLiteral("20130521170000014.VDF"), "Some other file\r\n1,2,14\r\n");
    // An empty file is left out.
    dir.write(QStringLiteral("20130521180000015.VDF"), QByteArray());
    QStringList shortLines = QString::fromUtf8(test::MakeDataFileBytes(v)).split(QStringLiteral("\r\n"));
    shortLines.remove(442, 2);   // no "Locate," and "Type," lines
    // The scan indexes this file and still reads Er as 800 from it, but LoadDataFile rejects it.
    dir.write(QStringLiteral("20130521200000017.VDF"), shortLines.join(QStringLiteral("\r\n")).toUtf8());
    QByteArray trailing = test::MakeDataFileBytes(v);
    // The 15-byte header text is replaced by a 16-byte one, so the first line gains a trailing
    // space.
    trailing.replace(0, 15, "VT-27 Data File ");
    dir.write(QStringLiteral("20130521190000016.VDF"), trailing);
    // A directory with a data-file name is not indexed.
    QDir(dir.path()).mkdir(QStringLiteral("folder.VDF"));

    DataIndex index;
    SelectionFlags flags;
    // A selection made before the scan must be cleared by it.
    flags.set(3, true);
    ScanDataFolder(dir.path(), index, flags);
    EXPECT_EQ(flags.count(), 0);
    // Sorting by name puts the trailing-space file (…190000016) before the file with missing lines
    // (…200000017), so they become Entries[3] and Entries[4].
    EXPECT_EQ(names(index), (QStringList{"20130521143005007.VDF", "20130521150000012.vdf", "20130521160000013.Vdf",
                                         "20130521190000016.VDF", "20130521200000017.VDF"}));
    const DataIndexEntry &e = index.Entries[0];
    // Number 7 is listed as three digits.
    EXPECT_EQ(e.DataNumber, QStringLiteral("007"));
    EXPECT_EQ(e.Date, QStringLiteral("2013/05/21"));
    EXPECT_EQ(e.Time, QStringLiteral("14:30:05"));
    EXPECT_EQ(e.Name, QStringLiteral("BATT No1"));
    EXPECT_EQ(e.Isc, QStringLiteral("5.123"));
    EXPECT_EQ(e.Voc, QStringLiteral("40.5"));
    EXPECT_EQ(e.Pm, QStringLiteral("150.25"));
    EXPECT_EQ(e.Ipm, QStringLiteral("4.75"));
    EXPECT_EQ(e.Vpm, QStringLiteral("31.63"));
    EXPECT_EQ(e.Eta, QStringLiteral("14.2"));
    EXPECT_EQ(e.FF, QStringLiteral("0.724"));
    EXPECT_EQ(e.Er, QStringLiteral("800"));
    // A damaged body is indexed with empty texts.
    EXPECT_EQ(index.Entries[2].DataNumber, QStringLiteral("013"));
    EXPECT_EQ(index.Entries[2].Date, QStringLiteral("2013/05/21"));
    EXPECT_EQ(index.Entries[2].Name, QString());
    EXPECT_EQ(index.Entries[2].Er, QString());
    // Indexed, but they cannot be loaded.
    MeasurementRecord r;
    // Entries[3] has the trailing-space header and Entries[4] lacks the two lines; each is listed
    // but cannot be loaded.
    EXPECT_FALSE(LoadDataFile(QDir(dir.path()).filePath(index.Entries[3].FileName), r));
    EXPECT_FALSE(LoadDataFile(QDir(dir.path()).filePath(index.Entries[4].FileName), r));
    EXPECT_EQ(index.Entries[4].Er, QStringLiteral("800"));

    // A missing folder and an empty path each empty the index that held five entries.
    ScanDataFolder(dir.file(QStringLiteral("missing")), index, flags);
    EXPECT_EQ(index.size(), 0);
    ScanDataFolder(QString(), index, flags);
    EXPECT_EQ(index.size(), 0);
}

TEST(ScanDataFolder, RescanMatchesAFreshScan)
{
    // A rescan refills the previous index in place: nothing of the earlier
    // folder may remain.
    TempDir big, small;
    // Three entries with long names, so any text left over from them would show in the refilled
    // entry.
    for (int n : {1, 2, 3}) {
        RecordValues v;
        v.DataNumber = n;
        v.DeviceName = QStringLiteral("A much longer device name %1").arg(n);
        test::WriteDataFileFixture(big.path(), v);
    }
    RecordValues v;
    v.DataNumber = 9;
    v.DeviceName = QStringLiteral("B");
    QStringList lines = test::MakeReplyLines(v);
    // Element 19 of the reply keeps its key but loses its value, so Er must come out empty and not
    // as 800.
    lines[19] = QStringLiteral("19,Er");   // no value
    small.write(test::DataFileNameFor(v), test::DataFileBytesFromLines(lines, "x", "y"));
    // A data-file name without a data header is not indexed, so the small folder yields one entry.
    small.write(QStringLiteral("00000000000000000.VDF"), "not a data file\r\n");

    DataIndex reused, fresh;
    SelectionFlags flags;
    ScanDataFolder(big.path(), reused, flags);
    ASSERT_EQ(reused.size(), 3);
    ScanDataFolder(small.path(), reused, flags);
    ScanDataFolder(small.path(), fresh, flags);
    ASSERT_EQ(reused.size(), 1);
    const DataIndexEntry &a = reused.Entries[0], &b = fresh.Entries[0];
    EXPECT_EQ(a.FileName, b.FileName);
    // Number 9 is padded to three digits.
    EXPECT_EQ(a.DataNumber, QStringLiteral("009"));
    EXPECT_EQ(a.Name, QStringLiteral("B"));
    EXPECT_EQ(a.Er, QString());
    // Pointers to members step through all twelve text fields of the two entries.
    for (auto field : {&DataIndexEntry::DataNumber, &DataIndexEntry::Date, &DataIndexEntry::Time, &DataIndexEntry::Name,
                       &DataIndexEntry::Isc, &DataIndexEntry::Voc, &DataIndexEntry::Pm, &DataIndexEntry::Ipm,
                       &DataIndexEntry::Vpm, &DataIndexEntry::Eta, &DataIndexEntry::FF, &DataIndexEntry::Er})
        EXPECT_EQ(a.*field, b.*field);
}

TEST(ScanDataFolder, IndexesEveryFileWhateverTheirNumber)
{
    // The newest files come last in name order: a limit would hide them.
    TempDir dir;
    // A header line and one body line are enough to be indexed.
    const QByteArray bytes = "VT-27 Data File\r\n0,No,1\r\n";
    // Names are i padded to 17 digits, so name order equals creation order and the last entry must
    // be number 10000.
    for (int i = 0; i < 10001; ++i)
        dir.write(QStringLiteral("%1.VDF").arg(i, 17, 10, QChar(u'0')), bytes);
    DataIndex index;
    SelectionFlags flags;
    ScanDataFolder(dir.path(), index, flags);
    ASSERT_EQ(index.size(), 10001);
    EXPECT_EQ(index.Entries.back().FileName, QStringLiteral("00000000000010000.VDF"));
}

TEST(ScanDataFolder, IndexOrderIsByNameWithoutCase)
{
    // The sort of a listing and the comparison the cache merges by must agree,
    // also past the characters the sort packs into numbers.
    const std::vector<NativeString> expected{
        "1.VDF", "20130521143005007.VDF", "20130521143005007_long_name_a.VDF", "20130521143005007_long_name_B.VDF",
        "20130521143005007_long_name_b.VDF", "A.VDF", "a.VDF", "ab.VDF", "B.vdf", "\xC3\xA9.VDF", "\xE6\xB8\xAC.VDF"};
    // Expected order: case is ignored first ("ab" before "B"), names that differ only in case put
    // upper case first ("A" before "a"), and names with bytes above 0x7F come after all the ASCII
    // ones.
    std::vector<ListedFile> files;
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)
        files.push_back({*it, {}});
    // Reversing the names and swapping two of them gives an input that is neither sorted nor
    // simply reversed.
    std::swap(files[2], files[7]);
    SortIndexOrder(files);
    std::vector<NativeString> sorted;
    for (const ListedFile &f : files)
        sorted.push_back(f.name);
    EXPECT_EQ(sorted, expected);
    // Each neighbouring pair must be less one way and not the other, so IndexOrderLess agrees with
    // SortIndexOrder as a strict order.
    for (size_t k = 1; k < expected.size(); ++k) {
        EXPECT_TRUE(IndexOrderLess(expected[k - 1], expected[k])) << k;
        EXPECT_FALSE(IndexOrderLess(expected[k], expected[k - 1])) << k;
    }
}

TEST(FillDayList, DateSpanIrradianceAndNameRules)
{
    DataIndex index;
    // Six entries at positions 1 to 6; position 1 is the only one dated 2013/05/19.
    index.Entries = {
        entry("2013/05/19", "BATT No1", "500"),
        entry("2013/05/20", "BATT No1", "500"),
        entry("2013/05/21", "Battery 2", "0.0"),
        entry("2013/05/21", "Module", "100"),   // equal to the threshold below
        entry("2013/05/22", "Module", "900"),
        entry("2013/05/20", "batt x", "101"),
    };
    struct Case {
        const char *what;
        int days;
        bool includeLow;
        double threshold;
        const char *name;
        QStringList positions;
    };
    // From 2013/05/20, one day keeps 2 and 6, two days add 3 and 4 from 05/21, and three days add
    // 5 from 05/22. Hiding low Er drops every Er at or below the threshold: 0.0 at threshold 0,
    // and also 100 at threshold 100.
    const Case cases[] = {
        {"one day", 1, true, 0, "", {"2", "6"}},
        {"two days", 2, true, 0, "", {"2", "3", "4", "6"}},
        {"three days", 3, true, 0, "", {"2", "3", "4", "5", "6"}},
        {"low Er hidden, threshold 0 hides 0.0", 2, false, 0, "", {"2", "4", "6"}},
        {"Er equal to the threshold is low", 2, false, 100, "", {"2", "6"}},
        {"name filter without case", 2, true, 0, "batt", {"2", "3", "6"}},
        {"name filter and low rule", 2, false, 0, "BATT", {"2", "6"}},
        {"no match", 2, true, 0, "xyz", {}},
    };
    for (const Case &c : cases) {
        DayListFilter f;
        f.StartDate = QDate(2013, 5, 20);
        f.Days = c.days;
        f.IncludeLow = c.includeLow;
        f.IrradianceThreshold = c.threshold;
        // The name filter matches a part of the name without case: "batt" finds "BATT No1",
        // "Battery 2" and "batt x".
        f.NameFilter = QString::fromLatin1(c.name);
        EXPECT_EQ(column(FillDayList(index, f), 0), c.positions) << c.what;
    }
    // The aggregate fields are, in order: start date, days, include low, threshold and name
    // filter.
    const std::vector<DayListRow> rows = FillDayList(index, {QDate(2013, 5, 21), 1, true, 0, "Module"});
    ASSERT_EQ(rows.size(), 1u);
    // Position 4 is the fourth entry; the last six columns are empty because entry() leaves those
    // fields blank.
    EXPECT_EQ(rows[0], (DayListRow{"4", "001", "2013/05/21", "12:00:00", "Module", "100", "40", "", "", "", "", "", ""}));
}

TEST(FillDayList, UnreadableEntriesAreLeftOutAndLaterOnesListed)
{
    DataIndex index;
    // Position 2 has no date and position 3 an invalid month, so both are always left out;
    // position 4 has an Er that is not a number.
    index.Entries = {
        entry("2013/05/20", "A", "500"),
        entry("", "damaged", ""),
        entry("2013/13/20", "bad date", "500"),
        entry("2013/05/20", "bad Er", "n/a"),
        entry("2013/05/20", "B", "600"),
    };
    DayListFilter f{QDate(2013, 5, 20), 1, false, 0, {}};
    // Column 4 is the name.
    EXPECT_EQ(column(FillDayList(index, f), 4), (QStringList{"A", "B"}));
    // Er is only read when low irradiance is excluded.
    f.IncludeLow = true;
    EXPECT_EQ(column(FillDayList(index, f), 4), (QStringList{"A", "bad Er", "B"}));
}

TEST(SelectionFlags, SetAllTouchesOnlyListedRows)
{
    DataIndex index;
    index.Entries = {entry("2013/05/20", "BATT No1", "1"), entry("2013/05/20", "Other", "1"),
                     entry("2013/05/20", "Battery 2", "1")};
    SelectionFlags flags;
    // Position 1 ("Other") is selected by hand and does not pass the filter below.
    flags.set(1, true);
    const auto rows = FillDayList(index, {QDate(2013, 5, 20), 1, true, 0, "batt"});
    // Selects 0 and 2, the zero-based positions of the two listed rows, and keeps 1.
    SetAllSelections(rows, true, flags);
    EXPECT_EQ(flags.selectedPositions(), (std::vector<int>{0, 1, 2}));
    // Clearing the listed rows leaves the unlisted position 1 alone.
    SetAllSelections(rows, false, flags);
    EXPECT_EQ(flags.selectedPositions(), (std::vector<int>{1}));
    // A refill (new date, filter, ...) clears every selection.
    EXPECT_EQ(RefillDayList(index, {QDate(2013, 5, 20), 1, true, 0, {}}, flags).size(), 3u);
    EXPECT_EQ(flags.count(), 0);
    flags.set(1, true);
    // selectedPositions(n) returns only positions below n, so a limit of 1 excludes position 1.
    EXPECT_EQ(flags.selectedPositions(1), std::vector<int>{});
    // A negative position is ignored and does not add to the count.
    flags.set(-1, true);
    EXPECT_FALSE(flags.isSet(-1));
    EXPECT_EQ(flags.count(), 1);
    // Any position of a large index can be selected and is walked in order.
    flags.set(25000, true);
    flags.set(10000, true);
    // Clearing a position that was never set changes nothing.
    flags.set(30000, false);
    EXPECT_TRUE(flags.isSet(25000));
    EXPECT_FALSE(flags.isSet(30000));
    EXPECT_EQ(flags.selectedPositions(), (std::vector<int>{1, 10000, 25000}));
    // The limit is exclusive: 25000 itself is left out.
    EXPECT_EQ(flags.selectedPositions(25000), (std::vector<int>{1, 10000}));
    flags.clear();
    EXPECT_EQ(flags.count(), 0);
    EXPECT_FALSE(flags.isSet(25000));
}

TEST(SortListByColumn, DirectionBelongsToTheList)
{
    DataIndex index;
    index.Entries = {entry("2013/05/20", "a", "1", "40.5"), entry("2013/05/20", "b", "1", "9.5"),
                     entry("2013/05/20", "c", "1", "100"), entry("2013/05/20", "d", "1", "9.5")};
    index.Entries[0].Time = QStringLiteral("10:00:00");
    index.Entries[1].Time = QStringLiteral("08:00:00");
    index.Entries[2].Time = QStringLiteral("09:00:00");
    index.Entries[3].Time = QStringLiteral("11:00:00");
    // Only b and d tie on Voc, at 9.5, and their Ipm values differ.
    index.Entries[1].Ipm = QStringLiteral("2");
    index.Entries[3].Ipm = QStringLiteral("3");
    std::vector<DayListRow> rows = FillDayList(index, {QDate(2013, 5, 20), 1, true, 0, {}});
    // Starting from kSortNone, the first click sorts descending and each later click on this list
    // flips the direction.
    int order = kSortNone;

    // Descending: c at 100 and a at 40.5, then d and b stay tied through the empty columns 7 to 11
    // until Ipm 3 beats 2.
    SortListByColumn(rows, 6, order);   // Voc, numerically: descending first
    EXPECT_EQ(order, kSortDescending);
    EXPECT_EQ(column(rows, 4), (QStringList{"c", "a", "d", "b"}));   // tie broken by Ipm (column 12)
    // Ascending puts b before d, because Ipm 2 is below 3.
    SortListByColumn(rows, 6, order);
    EXPECT_EQ(order, kSortAscending);
    EXPECT_EQ(column(rows, 4), (QStringList{"b", "d", "a", "c"}));
    // Times in descending order: d 11:00, a 10:00, c 09:00, b 08:00.
    SortListByColumn(rows, 3, order);   // another column continues the toggle
    EXPECT_EQ(order, kSortDescending);
    EXPECT_EQ(column(rows, 4), (QStringList{"d", "a", "c", "b"}));

    // A fresh list starts descending again. The name column is numeric in
    // this rule: names tie and the later columns decide.
    int other = kSortNone;
    // Er is 1 in every row, so Voc decides (c, a), and then Ipm breaks the d and b tie.
    SortListByColumn(rows, 4, other);
    EXPECT_EQ(other, kSortDescending);
    EXPECT_EQ(column(rows, 4), (QStringList{"c", "a", "d", "b"}));

    // Selections belong to positions, so they follow their rows.
    SelectionFlags flags;
    flags.set(1, true);
    // Sorting reorders rows and never touches the flags, so position 1 stays selected.
    SortListByColumn(rows, 6, order);
    EXPECT_EQ(flags.selectedPositions(), std::vector<int>{1});
}

TEST(SortListByColumn, TextColumnsWithoutCaseOthersNumerically)
{
    // Only columns 0, 2 and 5 are filled; the empty columns tie.
    std::vector<DayListRow> rows(3);
    rows[0][0] = "1"; rows[0][2] = "beta";  rows[0][5] = "10";
    rows[1][0] = "2"; rows[1][2] = "Alpha"; rows[1][5] = "9";
    rows[2][0] = "10"; rows[2][2] = "Gamma"; rows[2][5] = "100";
    int order = kSortDescending;   // next click sorts ascending
    // Er is compared as numbers, giving 9, 10, 100, where text order would give 10, 100, 9.
    SortListByColumn(rows, 5, order);
    EXPECT_EQ(column(rows, 5), (QStringList{"9", "10", "100"}));
    // Position and dates are text columns: "10" sorts before "2".
    order = kSortDescending;
    SortListByColumn(rows, 0, order);
    EXPECT_EQ(column(rows, 0), (QStringList{"1", "10", "2"}));
    // The order is reset before each call, so every sort here runs ascending.
    order = kSortDescending;
    // The comparison ignores case: Alpha, beta, Gamma, where byte order would put Gamma before
    // beta.
    SortListByColumn(rows, 2, order);
    EXPECT_EQ(column(rows, 2), (QStringList{"Alpha", "beta", "Gamma"}));
}

TEST(DayListHeaders, FollowTheLanguage)
{
    // English is the default language.
    EXPECT_EQ(DayListHeaders()[0], QStringLiteral("Select"));
    EXPECT_EQ(DayListHeaders()[12], QStringLiteral("Ipm"));
    SetLanguageOffset(kJapaneseOffset);
    EXPECT_EQ(DayListHeaders()[4], QStringLiteral("太陽電池名"));
    // Restores English so later tests in this process see English headers.
    SetLanguageOffset(kEnglishOffset);
}
