/*
 * Provides a table model over day-list rows whose column-0 check boxes read and write a
 * SelectionFlags object kept elsewhere, together with the view that shows it. setRows resets the
 * model and works out, for each row, a 0-based position from the number in its first cell. All
 * check-state reads and writes go through that position. DayListGrid reads cells and check states
 * through the model and can widen its columns by measuring only the longest texts of each one.
 */
#include "ui/DayListGrid.h"

#include "common/Conventions.h"
#include "data/NumberText.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <algorithm>

namespace vt27 {

DayListModel::DayListModel(QObject *parent) : QAbstractTableModel(parent), m_headers(DayListHeaders()) {}

void DayListModel::setRows(std::vector<DayListRow> rows, SelectionFlags *flags)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The flags are not owned; the pointer stays until the next setRows, and null leaves every box
    // unchecked and not settable.
    m_flags = flags;
    m_positions.resize(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r)
        m_positions[r] = RoundToInt32(QuickNumericValue(m_rows[r][0])) - 1;
    endResetModel();
}

void DayListModel::marksChanged()
{
    // One signal covers all of column 0 and only the check role, so the views repaint the marks
    // without refetching the texts.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::CheckStateRole});
}

int DayListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DayListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kDayListColumns;
}

// Has no bounds check: its callers have already checked the row against m_rows.
int DayListModel::positionOf(int row) const { return m_positions[size_t(row)]; }

QVariant DayListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_rows[size_t(index.row())][size_t(index.column())];
    if (role == Qt::CheckStateRole && index.column() == 0)
        return m_flags && m_flags->isSet(positionOf(index.row())) ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool DayListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0 || !m_flags || index.row() >= int(m_rows.size()))
        return false;
    // Any state other than Checked, including PartiallyChecked, clears the flag.
    m_flags->set(positionOf(index.row()), Qt::CheckState(value.toInt()) == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags DayListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    // Cells are never editable; only column 0 gets a user check box.
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant DayListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kDayListColumns)
        return m_headers[size_t(section)];
    return QAbstractTableModel::headerData(section, orientation, role);
}

DayListGrid::DayListGrid(QWidget *parent) : QTableView(parent), m_model(new DayListModel(this))
{
    setModel(m_model);
}

QString DayListGrid::text(int row, int column) const
{
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

Qt::CheckState DayListGrid::checkState(int row) const
{
    return Qt::CheckState(m_model->data(m_model->index(row, 0), Qt::CheckStateRole).toInt());
}

void DayListGrid::setCheckState(int row, Qt::CheckState state)
{
    m_model->setData(m_model->index(row, 0), state, Qt::CheckStateRole);
}

void DayListGrid::growColumnsToContents()
{
    // The widest text of a column is among its longest ones: a few of those
    // are measured as the view would draw them, instead of every cell.
    constexpr size_t kMeasured = 8;
    const std::vector<DayListRow> &rows = m_model->rows();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int c = 0; c < kDayListColumns; ++c) {
        std::vector<int> longest;
        longest.reserve(kMeasured + 1);
        // Orders longer texts first, so `longest` stays sorted from the longest text to the
        // shortest.
        auto shorter = [&](int a, int b) { return rows[size_t(a)][size_t(c)].size() > rows[size_t(b)][size_t(c)].size(); };
        for (int r = 0; r < int(rows.size()); ++r) {
            // Once eight rows are kept, a row no longer than the shortest of them is skipped
            // without inserting.
            if (longest.size() == kMeasured && rows[size_t(r)][size_t(c)].size() <= rows[size_t(longest.back())][size_t(c)].size())
                continue;
            // upper_bound places a row after kept rows of equal length, so among ties the earlier
            // rows are kept.
            longest.insert(std::upper_bound(longest.begin(), longest.end(), r, shorter), r);
            if (longest.size() > kMeasured)
                longest.pop_back();
        }
        // Starts from the header's hint so the caption also fits.
        int width = horizontalHeader()->sectionSizeHint(c);
        QAbstractItemDelegate *delegate = itemDelegateForColumn(c) ? itemDelegateForColumn(c) : itemDelegate();
        for (int r : longest)
            width = std::max(width, delegate->sizeHint(option, m_model->index(r, c)).width());
        // Adds one pixel for the grid line.
        if (showGrid())
            ++width;
        // Only widens: a column already wider keeps its width.
        setColumnWidth(c, std::max(columnWidth(c), width));
    }
}

}  // namespace vt27
