#include "data/DataIndex.h"
namespace vt27 {
const std::array<int, kDayListColumns> kDayListHeaderIds{};
const std::array<int, kDayListColumns> kDayListColumnWidths{};
std::array<QString, kDayListColumns> DayListHeaders() { return {}; }
SelectionFlags::SelectionFlags() : m_flags(kDataIndexCapacity, false) {}
bool SelectionFlags::isSet(int) const { return false; }
void SelectionFlags::set(int, bool) {}
void SelectionFlags::clear() {}
int SelectionFlags::count() const { return 0; }
std::vector<int> SelectionFlags::selectedPositions(int) const { return {}; }
void ScanDataFolder(const QString &, DataIndex &, SelectionFlags &) {}
std::vector<DayListRow> FillDayList(const DataIndex &, const DayListFilter &) { return {}; }
bool IsListed(const DataIndexEntry &, const DayListFilter &) { return false; }
void SetAllSelections(const std::vector<DayListRow> &, bool, SelectionFlags &) {}
void SortListByColumn(std::vector<DayListRow> &, int, int &) {}
}  // namespace vt27
