#pragma once
// The day-list grid of the Graph, Save and Irr vs Par. tabs: a table view
// over the rows of a day list, so that thousands of rows are shown without
// an item per cell. Column 0 carries the select check box, which shows and
// sets the selection flag of the row's index position.

#include "data/DataIndex.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

namespace vt27 {

class DayListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DayListModel(QObject *parent = nullptr);

    // Shows the rows; the marks read (and the check boxes set) `flags`.
    void setRows(std::vector<DayListRow> rows, SelectionFlags *flags);
    const std::vector<DayListRow> &rows() const { return m_rows; }
    // The flags were changed elsewhere: the check boxes follow.
    void marksChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int positionOf(int row) const;

    std::vector<DayListRow> m_rows;
    std::vector<int> m_positions;   // column 0 read as a number, 0-based
    SelectionFlags *m_flags = nullptr;
    std::array<QString, kDayListColumns> m_headers;
};

class DayListGrid final : public QTableView {
    Q_OBJECT
public:
    explicit DayListGrid(QWidget *parent = nullptr);
    DayListModel *listModel() const { return m_model; }

    int rowCount() const { return m_model->rowCount(); }
    QString text(int row, int column) const;
    Qt::CheckState checkState(int row) const;
    // As a click on the row's check box does.
    void setCheckState(int row, Qt::CheckState state);
    // Widens the columns whose texts need more room than they have (never
    // narrows one), measuring only the longest texts of each column.
    void growColumnsToContents();

private:
    DayListModel *m_model;
};

}  // namespace vt27
