#pragma once
// The module data table as a grid: every row of the file, rows that cannot
// be used marked with their reason; saved back whole, so nothing typed is lost.

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace vt27 {

class frmModuleTable : public QDialog {
    Q_OBJECT
public:
    frmModuleTable(QWidget *owner, QString programFolder);

    QTableWidget *Grid;
    QLabel *PathLabel;
    QPushButton *AddButton;
    QPushButton *DeleteButton;
    QPushButton *SaveButton;
    QPushButton *CancelButton;

    // Writes the grid to the table file; false (with a message) when it
    // could not be written.
    bool save();

private:
    void load();
    void markRows();

    QString m_home;
};

}  // namespace vt27
