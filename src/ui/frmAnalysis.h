#pragma once
// The analysis window of the records selected on the Graph tab: a tab widget
// whose pages each analyse the same records. It loads the records once when
// it opens; a later change of the selection does not reach an open window.

#include "analysis/AnalysisTable.h"
#include "settings/PvParameters.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTabWidget;

namespace vt27 {

class frmAnalysisStcTab;

class frmAnalysis : public QDialog {
    Q_OBJECT
public:
    // `parameters`: the parameter set in memory, the base of a saved
    // parameter file.
    frmAnalysis(QWidget *owner, std::vector<MeasurementRecord> records, const PvParameters &parameters);

    const std::vector<MeasurementRecord> &Records() const { return m_records; }
    const PvParameters &BaseParameters() const { return m_parameters; }

    QTabWidget *Tabs;
    frmAnalysisStcTab *StcTab;
    QPushButton *CloseButton;

private:
    std::vector<MeasurementRecord> m_records;
    PvParameters m_parameters;
};

// Loads the files and shows the window, not blocking the owner. Files that
// cannot be read are named once; without a readable file no window opens
// (nullptr), as without a file.
frmAnalysis *OpenAnalysisWindow(QWidget *owner, const QStringList &paths, const PvParameters &parameters);

}  // namespace vt27
