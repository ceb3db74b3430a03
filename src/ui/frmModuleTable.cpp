/*
 * Edits the module data table in a dialog. load fills the grid from LoadModuleTable with signals
 * blocked, then markRows checks every row with CheckModuleRow and colours the faulty cells and
 * sets tooltips. Any edit raises itemChanged, which reruns markRows over the whole grid; markRows
 * blocks signals itself, so its own colouring does not start it again. Add and Delete change rows
 * only in the grid, and nothing reaches the file until Save, which closes the dialog only when the
 * write succeeds.
 */
#include "ui/frmModuleTable.h"

#include "analysis/AnalysisSummary.h"
#include "analysis/ModuleData.h"
#include "common/UiText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vt27 {

frmModuleTable::frmModuleTable(QWidget *owner, QString programFolder)
    : QDialog(owner), m_home(std::move(programFolder))
{
    setWindowTitle(LocalizedCaption(6777, QStringLiteral("Module Data")));
    Grid = new QTableWidget(this);
    Grid->setColumnCount(kModuleColumnCount);
    Grid->setHorizontalHeaderLabels(ModuleTableHeading());
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    PathLabel = new QLabel(ModuleTablePath(m_home), this);
    PathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AddButton = new QPushButton(LocalizedCaption(6778, QStringLiteral("Add Row")), this);
    DeleteButton = new QPushButton(LocalizedCaption(6779, QStringLiteral("Delete Row")), this);
    SaveButton = new QPushButton(LocalizedCaption(6780, QStringLiteral("Save")), this);
    CancelButton = new QPushButton(LocalizedCaption(32, QStringLiteral("Cancel")), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AddButton);
    buttons->addWidget(DeleteButton);
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid);
    layout->addWidget(PathLabel);
    layout->addLayout(buttons);
    resize(980, 420);

    connect(AddButton, &QPushButton::clicked, this, [this] {
        Grid->insertRow(Grid->rowCount());
        Grid->setCurrentCell(Grid->rowCount() - 1, 0);
    });
    connect(DeleteButton, &QPushButton::clicked, this, [this] {
        // With no current row, currentRow is -1 and nothing is removed.
        if (Grid->currentRow() >= 0)
            Grid->removeRow(Grid->currentRow());
    });
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QTableWidget::itemChanged, this, [this] { markRows(); });
    load();
}

void frmModuleTable::load()
{
    const ModuleTable table = LoadModuleTable(m_home);
    const QSignalBlocker block(Grid);
    Grid->setRowCount(int(table.Rows.size()));
    for (int r = 0; r < int(table.Rows.size()); ++r) {
        const QStringList &cells = table.Rows[size_t(r)].Cells;
        // A row with too many cells keeps the rest in its last column.
        for (int c = 0; c < kModuleColumnCount; ++c) {
            // For example, if the last column is the fifth and a row has seven cells, that column
            // shows cells five to seven joined by commas; missing cells come out empty.
            const QString text = c + 1 == kModuleColumnCount ? cells.mid(c).join(u',') : cells.value(c);
            Grid->setItem(r, c, new QTableWidgetItem(text));
        }
    }
    markRows();
}

void frmModuleTable::markRows()
{
    const QSignalBlocker block(Grid);
    for (int r = 0; r < Grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < kModuleColumnCount; ++c)
            cells << (Grid->item(r, c) ? Grid->item(r, c)->text() : QString());
        // The row number given is r + 2, so grid row 0 is reported as 2.
        const ModuleTableRow row = CheckModuleRow(cells, r + 2);
        const QString reason = ModuleRowProblemText(row);
        for (int c = 0; c < kModuleColumnCount; ++c) {
            // Empty cells get an item so every cell can carry the colour and tooltip.
            if (!Grid->item(r, c))
                Grid->setItem(r, c, new QTableWidgetItem);
            QTableWidgetItem *item = Grid->item(r, c);
            // A problem with Column below 0 marks the whole row; otherwise only that column turns
            // red, though every cell of the row shows the reason.
            const bool bad = row.Problem != ModuleRowProblem::None && (row.Column < 0 || row.Column == c);
            item->setBackground(bad ? QColor(255, 210, 210) : QColor(Qt::white));
            item->setToolTip(reason);
        }
    }
}

bool frmModuleTable::save()
{
    std::vector<QStringList> rows;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        QStringList cells;
        bool empty = true;
        for (int c = 0; c < kModuleColumnCount; ++c) {
            cells << (Grid->item(r, c) ? Grid->item(r, c)->text() : QString());
            // Rows whose cells are all blank after trimming are dropped; the rest are written as
            // typed, untrimmed.
            empty = empty && cells.back().trimmed().isEmpty();
        }
        if (!empty)
            rows.push_back(cells);
    }
    if (SaveModuleTable(m_home, rows))
        return true;
    // On failure the message names the file path and the dialog stays open, since accept runs only
    // on true.
    QMessageBox::critical(this, windowTitle(), UiText(6783).arg(ModuleTablePath(m_home)));
    return false;
}

}  // namespace vt27
