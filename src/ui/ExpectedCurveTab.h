#pragma once
// The expected-curve page of the analysis window: the selected records
// against the module chosen for their device, the curve with the expected
// one over it and the irregularities marked, the summary table, and its
// export as CSV and PDF.

#include "analysis/AnalysisSummary.h"

#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace vt27 {

class ExpectedCurveTab : public QWidget {
    Q_OBJECT
public:
    explicit ExpectedCurveTab(QString programFolder, QWidget *parent = nullptr);
    ~ExpectedCurveTab() override;

    // The records to compare (FileName set); `unreadable` names files that
    // could not be loaded, shown under the table.
    void setRecords(std::vector<MeasurementRecord> records, QStringList unreadable = {});
    const std::vector<RecordAnalysis> &analyses() const { return m_analyses; }
    // Shows record `row` in the plot and the module box.
    void selectRecord(int row);
    // The module for the device of the shown record, remembered for its name.
    void chooseModule(const QString &name);
    bool exportCsv(const QString &path);
    bool exportPdf(const QString &path);
    // Reads the module table again (after it was edited).
    void reloadModules();

    QComboBox *ModuleBox;
    QPushButton *ModuleDataButton;
    QDoubleSpinBox *UncertaintyBox;
    QTableWidget *SummaryTable;
    QLabel *Plot;
    QPlainTextEdit *Notes;   // flags of the shown record, unreadable files, bad module rows
    QPushButton *CsvButton;
    QPushButton *PdfButton;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void analyse();
    void fillTable();
    void fillModuleBox();
    void drawPlot();
    void updateNotes();
    void editModules();
    void askAndExport(bool pdf);

    QString m_home;
    std::vector<MeasurementRecord> m_records;
    QStringList m_unreadable;
    std::unique_ptr<ModuleModels> m_models;
    std::vector<RecordAnalysis> m_analyses;
    int m_current = -1;
    bool m_filling = false;
};

}  // namespace vt27
