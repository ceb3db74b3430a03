#pragma once
// The analysis window's STC page: the correction procedure and its
// parameters (prefilled from the records), Estimate, the table of the
// records' maximum power at standard test conditions with their own and with
// these parameters, the plot of both against irradiance, and the exports.

#include "analysis/AnalysisTable.h"
#include "analysis/StcEstimation.h"
#include "settings/PvParameters.h"

#include <QImage>
#include <QWidget>
#include <optional>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace vt27 {

class frmAnalysisStcTab : public QWidget {
    Q_OBJECT
public:
    frmAnalysisStcTab(QWidget *parent, const std::vector<MeasurementRecord> &records, const PvParameters &base);

    // The procedure and parameters as the fields hold them.
    ProcedureParameters Parameters() const;
    void SetParameters(const ProcedureParameters &parameters);
    const AnalysisTable &CurrentTable() const { return m_table; }
    const std::optional<EstimationResult> &LastEstimate() const { return m_estimate; }
    QImage PlotPicture() const { return m_plot; }

    // The commands (also behind the buttons, which ask for the file first).
    void Estimate();
    bool SaveCsv(const QString &path) const;
    bool SaveGraph(const QString &path) const;   // .png or .pdf
    bool SaveParameters(const QString &path) const;

    QComboBox *ProcedureBox;
    QLineEdit *AlphaBox, *BetaBox, *AlphaRelBox, *BetaRelBox, *RsBox, *KappaBox, *VocFactorBox, *BandGapBox,
        *CellsBox, *SeriesBox, *ParallelBox;
    QPushButton *EstimateButton, *SaveCsvButton, *SaveGraphButton, *SaveParameterButton;
    QLabel *SpreadLabel, *PlotLabel;
    QPlainTextEdit *EstimateText;    // the outcome of the last Estimate
    QTableWidget *Grid;

private:
    void procedureChanged();
    void refresh();
    void showEstimate();

    const std::vector<MeasurementRecord> &m_records;
    PvParameters m_base;
    QFormLayout *m_form = nullptr;
    AnalysisTable m_table;
    std::optional<EstimationResult> m_estimate;
    QImage m_plot;
};

}  // namespace vt27
